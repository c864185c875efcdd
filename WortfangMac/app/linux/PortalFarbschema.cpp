/*
 * Follows the desktop's light or dark preference over D-Bus. The constructor subscribes to changes
 * and then asks for the current value without waiting. Both paths decode the value with ausWert
 * and end in uebernehmen, which emits only when the result differs from the stored one. Without a
 * connected bus neither path is set up.
 */
#include "app/linux/PortalFarbschema.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString dienst = QStringLiteral("org.freedesktop.portal.Desktop");
const QString pfad = QStringLiteral("/org/freedesktop/portal/desktop");
const QString schnittstelle = QStringLiteral("org.freedesktop.portal.Settings");
const QString bereichName = QStringLiteral("org.freedesktop.appearance");
const QString schluesselName = QStringLiteral("color-scheme");

// Read answers a variant inside a variant (older portals) or a plain variant (ReadOne and newer).
QVariant auspacken(QVariant wert)
{
    // At most four layers are peeled off, which bounds the loop; a value still wrapped after that
    // fails the type check in ausWert.
    for (int tiefe = 0; tiefe < 4 && wert.metaType() == QMetaType::fromType<QDBusVariant>(); ++tiefe)
        wert = qvariant_cast<QDBusVariant>(wert).variant();
    return wert;
}

} // namespace

PortalFarbschema::PortalFarbschema(QDBusConnection bus, QObject* parent)
    : FarbschemaQuelle(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the question is sent, so a change that happens in between is not missed.
    m_bus.connect(dienst, pfad, schnittstelle, QStringLiteral("SettingChanged"), this,
                  SLOT(einstellungGeaendert(QString, QString, QDBusVariant)));

    // Asynchronous: a portal that is started on demand must not hold up the start of the application.
    QDBusMessage anfrage = QDBusMessage::createMethodCall(dienst, pfad, schnittstelle, QStringLiteral("Read"));
    anfrage << bereichName << schluesselName;
    auto* beobachter = new QDBusPendingCallWatcher(m_bus.asyncCall(anfrage), this);
    connect(beobachter, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> antwort = *w;
        // A change signal that came first is newer than this answer.
        if (antwort.isError() || m_geaendertGemeldet)
            return;
        uebernehmen(ausWert(antwort.argumentAt(0)));
    });
}

std::optional<FarbschemaQuelle::Farbschema> PortalFarbschema::ausWert(const QVariant& wert)
{
    const QVariant innen = auspacken(wert);
    // Only whole numbers count. The number 1 gives dunkel and 7 gives keineVorgabe, but the text
    // "1", which toLongLong would convert, gives none.
    switch (innen.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    switch (innen.toLongLong()) {
    case 1:
        return Farbschema::dunkel;
    case 2:
        return Farbschema::hell;
    default:
        return Farbschema::keineVorgabe;
    }
}

void PortalFarbschema::einstellungGeaendert(const QString& bereich, const QString& schluessel, const QDBusVariant& wert)
{
    if (bereich != bereichName || schluessel != schluesselName)
        return;
    // Set even when the value turns out unreadable: the pending answer to Read is older in any
    // case and must not replace it.
    m_geaendertGemeldet = true;
    uebernehmen(ausWert(QVariant::fromValue(wert)));
}

void PortalFarbschema::uebernehmen(std::optional<Farbschema> schema)
{
    if (schema == m_schema)
        return;
    m_schema = schema;
    Q_EMIT geaendert();
}
