/*
 * Supplies the real clock and its timers: CLOCK_MONOTONIC for spans, UTC for the time of day, and
 * a QTimer behind the Wecker interface. `einmalig` builds on any clock's timer, so it follows a
 * replaced clock as well.
 */
#include "grund/Uhr.h"

#include <QTimer>

#include <time.h>

namespace {

class SystemWecker final : public Wecker {
public:
    SystemWecker()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Wecker::abgelaufen);
    }

    void starten(std::chrono::milliseconds intervall, bool wiederholen) override
    {
        // Set on each start, so one timer can be used first for repeating and then for a single
        // shot.
        m_timer.setSingleShot(!wiederholen);
        m_timer.start(intervall);
    }
    void anhalten() override { m_timer.stop(); }
    bool laeuft() const override { return m_timer.isActive(); }

private:
    QTimer m_timer{this};
};

class SystemUhr final : public Uhr {
public:
    std::chrono::nanoseconds monoton() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        // Seconds and the rest are added up in nanoseconds: 3 s and 500 ns give 3000000500.
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    }
    QDateTime jetzt() const override { return QDateTime::currentDateTimeUtc(); }
    std::unique_ptr<Wecker> wecker() override { return std::make_unique<SystemWecker>(); }
};

} // namespace

Uhr& Uhr::system()
{
    static SystemUhr uhr;
    return uhr;
}

void einmalig(Uhr& uhr, QObject* kontext, std::chrono::milliseconds nach, std::function<void()> aktion)
{
    // The timer is parented to the context, so it dies with it; once fired it deletes itself.
    Wecker* w = uhr.wecker().release();
    w->setParent(kontext);
    QObject::connect(w, &Wecker::abgelaufen, kontext, [w, aktion = std::move(aktion)] {
        aktion();
        // deleteLater and not delete, because this runs inside a signal of `w` itself.
        w->deleteLater();
    });
    w->starten(nach, false);
}

#include "moc_Uhr.cpp"
