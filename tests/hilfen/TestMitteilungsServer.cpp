/*
 * Answers notification calls on the session bus and keeps what they carried in `empfangen`. After
 * starten() the slots are called through the event loop of the thread the object lives in, so a
 * waiting test has to keep that loop running. Button presses and closings go the other way, as
 * signals from the same path.
 */
#include "TestMitteilungsServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

const QString name = QStringLiteral("org.freedesktop.Notifications");
const QString pfad = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

TestMitteilungsServer::TestMitteilungsServer(QObject* eltern)
    : QObject(eltern)
{}

TestMitteilungsServer::~TestMitteilungsServer()
{
    if (!m_registriert)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(pfad);
    bus.unregisterService(name);
}

bool TestMitteilungsServer::starten()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(pfad, this, QDBusConnection::ExportAllSlots))
        return false;
    // The name comes after the object, so a program that sees the name already finds the slots.
    m_registriert = bus.registerService(name);
    return m_registriert;
}

void TestMitteilungsServer::knopfDruecken(uint kennung, const QString& schluessel)
{
    QDBusMessage signal = QDBusMessage::createSignal(pfad, name, QStringLiteral("ActionInvoked"));
    signal << kennung << schluessel;
    QDBusConnection::sessionBus().send(signal);
}

QStringList TestMitteilungsServer::texte() const
{
    QStringList t;
    for (const Empfangen& e : empfangen)
        t.append(e.text);
    return t;
}

uint TestMitteilungsServer::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                   const QString& summary, const QString& body, const QStringList& actions,
                                   const QVariantMap& hints, int expire_timeout)
{
    // Replacing keeps the id: two new notifications get 1 and 2, a third that replaces 1 returns
    // 1, and the next new one gets 3. Since 0 means nothing is replaced, ids start at 1.
    const uint kennung = replaces_id != 0 ? replaces_id : m_naechste++;
    empfangen.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, kennung});
    return kennung;
}

QStringList TestMitteilungsServer::GetCapabilities()
{
    return {QStringLiteral("body"), QStringLiteral("actions")};
}

void TestMitteilungsServer::CloseNotification(uint id)
{
    QDBusMessage signal = QDBusMessage::createSignal(pfad, name, QStringLiteral("NotificationClosed"));
    // The cast makes the argument a D-Bus uint32; a plain int would give the signal another
    // signature.
    signal << id << uint(3);
    QDBusConnection::sessionBus().send(signal);
}

QString TestMitteilungsServer::GetServerInformation(QString& vendor, QString& version, QString& spec_version)
{
    vendor = QStringLiteral("Wortfang-Test");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("wortfang-test");
}
