#pragma once

#include "overlay/Mitteilungen.h"

#include <QObject>

// Notifications through org.freedesktop.Notifications on the session bus: summary "Wortfang", the
// text as body, the application's icon and desktop entry, a button when the server has actions.
// A new notification replaces the last one this object showed. Without a notification server the
// call is dropped with one log line. Main thread.
class DesktopMitteilung final : public QObject, public Mitteilungen {
    Q_OBJECT
public:
    explicit DesktopMitteilung(QObject* eltern = nullptr);

    void zeigen(const Mitteilung& mitteilung) override;

    static QString dienst() { return QStringLiteral("org.freedesktop.Notifications"); }

private Q_SLOTS:
    void aktionAusgeloest(uint kennung, const QString& schluessel);
    void geschlossen(uint kennung, uint grund);

private:
    uint m_letzte = 0;
    // The action of the notification shown now, and its id once the server gave it.
    std::function<void()> m_aktion;
    bool m_ohneServerGemeldet = false;
};
