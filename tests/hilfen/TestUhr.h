#pragma once

#include "grund/Uhr.h"

#include <QList>
#include <QPointer>
#include <QTimeZone>

// A clock that stands still until the test moves it. Timers made by it fire, in the order of
// their due time, only inside `vorspulen`.
class TestUhr final : public Uhr {
public:
    explicit TestUhr(QDateTime start = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC));

    std::chrono::nanoseconds monoton() const override { return m_monoton; }
    QDateTime jetzt() const override
    {
        return m_start.addMSecs(std::chrono::duration_cast<std::chrono::milliseconds>(m_monoton).count());
    }
    std::unique_ptr<Wecker> wecker() override;

    // Moves time forward and fires every timer that becomes due on the way.
    void vorspulen(std::chrono::milliseconds dauer);
    // Timers currently running.
    int laufendeWecker() const;

private:
    friend class TestWecker;
    std::chrono::nanoseconds m_monoton{std::chrono::hours(100)};
    QDateTime m_start;
    QList<QPointer<Wecker>> m_wecker;
};
