#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// Values of the desktop portal's settings (org.freedesktop.portal.Settings): each one asked for is
// read once without blocking (a portal started on demand must not hold anything up) and then
// followed through the portal's change signal. Without a session bus or portal nothing arrives.
// Main thread.
class PortalEinstellungen : public QObject {
    Q_OBJECT
public:
    struct Schluessel {
        QString bereich;
        QString name;
    };

    PortalEinstellungen(QDBusConnection bus, QList<Schluessel> schluessel, QObject* parent = nullptr);

    // A value as the portal sends it: a variant inside a variant (older portals) or a plain one.
    static QVariant auspacken(QVariant wert);
    // An unpacked value of one of D-Bus's integer types (y, n, q, i, u, x, t).
    static bool istGanzzahl(const QVariant& wert);

Q_SIGNALS:
    // A value, unpacked; `geaendert` when it came with the change signal, which is newer than an
    // answer to the first read still on its way.
    void wert(const QString& bereich, const QString& name, const QVariant& wert, bool geaendert);

private Q_SLOTS:
    void einstellungGeaendert(const QString& bereich, const QString& name, const QDBusVariant& wert);

private:
    bool gefragt(const QString& bereich, const QString& name) const;

    QList<Schluessel> m_schluessel;
};
