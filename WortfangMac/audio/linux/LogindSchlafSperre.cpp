// logind's idle inhibitor as SchlafSperre::system(): the lock is a file descriptor that logind
// hands out; holding it keeps the session from idling into sleep, closing it ends the lock.
#include "audio/SchlafSperre.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QPointer>

namespace {

class LogindAktivitaet final : public QObject, public SchlafSperre::Aktivitaet {
public:
    void setzen(const QDBusUnixFileDescriptor& fd) { m_fd = fd; }

private:
    QDBusUnixFileDescriptor m_fd; // closed with the object
};

class LogindSchlafSperre final : public SchlafSperre {
public:
    std::unique_ptr<Aktivitaet> beginnen(const QString& grund) override
    {
        auto aktivitaet = std::make_unique<LogindAktivitaet>();
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return aktivitaet; // no logind: nothing to keep awake
        QDBusMessage aufruf = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        aufruf << QStringLiteral("idle") << QStringLiteral("Wortfang") << grund << QStringLiteral("block");
        auto* beobachter = new QDBusPendingCallWatcher(bus.asyncCall(aufruf, 5000), aktivitaet.get());
        QPointer<LogindAktivitaet> ziel(aktivitaet.get());
        QObject::connect(beobachter, &QDBusPendingCallWatcher::finished, aktivitaet.get(),
                         [ziel](QDBusPendingCallWatcher* w) {
                             QDBusPendingReply<QDBusUnixFileDescriptor> antwort = *w;
                             w->deleteLater();
                             if (ziel && antwort.isValid())
                                 ziel->setzen(antwort.value());
                         });
        return aktivitaet;
    }
};

} // namespace

SchlafSperre& SchlafSperre::system()
{
    static LogindSchlafSperre sperre;
    return sperre;
}
