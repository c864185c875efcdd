#include "politur/linux/SchluesselbundWache.h"

#include <QDBusConnection>

namespace {

const QString dienst = QStringLiteral("org.freedesktop.secrets");

} // namespace

SchluesselbundWache::SchluesselbundWache(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // GNOME Keyring tells a lock change as a changed property of the collection, KeePassXC and
    // others as a changed collection of the service; any path: the default collection's differs.
    bus.connect(dienst, QString(), QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"), this, SLOT(gemeldet()));
    bus.connect(dienst, QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
                QStringLiteral("CollectionChanged"), this, SLOT(gemeldet()));
}

void SchluesselbundWache::gemeldet()
{
    Q_EMIT veraendert();
}

#include "moc_SchluesselbundWache.cpp"
