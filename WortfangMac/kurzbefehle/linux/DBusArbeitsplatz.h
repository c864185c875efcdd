#pragma once

#include "kurzbefehle/Arbeitsplatz.h"

#include <QDBusConnection>
#include <QSet>

class QDBusServiceWatcher;

// Running programs as the names they own on the session bus (KRunner: "org.kde.krunner"). Only the
// watched names are followed, through the bus's owner changes; no polling. Main thread.
class DBusArbeitsplatz final : public Arbeitsplatz {
    Q_OBJECT
public:
    explicit DBusArbeitsplatz(const QSet<QString>& beobachtet, QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject* parent = nullptr);

    QStringList laufendeKennungen() const override;

private:
    QDBusConnection m_bus;
    QDBusServiceWatcher* m_waechter = nullptr;
};
