/*
 * Reads logind's lid property with one blocking D-Bus call per query; a missing bus, an error
 * reply, a timeout or an unexpected type all end as false.
 */
#include "audio/linux/LogindDeckel.h"

#include <QDBusMessage>
#include <QDBusVariant>

LogindDeckel::LogindDeckel()
    : LogindDeckel(QDBusConnection::systemBus())
{}

LogindDeckel::LogindDeckel(const QDBusConnection& bus)
    : m_bus(bus)
{}

bool LogindDeckel::geschlossen()
{
    if (!m_bus.isConnected())
        return false;
    QDBusMessage frage = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    frage << QStringLiteral("org.freedesktop.login1.Manager") << QStringLiteral("LidClosed");
    const QDBusMessage antwort = m_bus.call(frage, QDBus::Block, fristMs);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return false;
    // Properties.Get wraps its result in a variant, hence the two unpacking steps; a reply of
    // another shape leaves an invalid value that fails the type check below.
    const QVariant wert = antwort.arguments().constFirst().value<QDBusVariant>().variant();
    return wert.typeId() == QMetaType::Bool && wert.toBool();
}
