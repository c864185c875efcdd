/*
 * Turns each value that PortalEinstellungen reports into a colour scheme: ausWert unwraps and maps
 * it, and uebernehmen stores the result and signals only when it differs from the stored one.
 */
#include "erscheinung/linux/PortalFarbschema.h"

#include "erscheinung/linux/PortalEinstellungen.h"

PortalFarbschema::PortalFarbschema(QDBusConnection bus, QObject* parent)
    : FarbschemaQuelle(parent)
{
    auto* portal = new PortalEinstellungen(
        std::move(bus), {{QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme")}}, this);
    connect(portal, &PortalEinstellungen::wert, this,
            [this](const QString&, const QString&, const QVariant& wert, bool geaendert) {
                // A change signal that came first is newer than the first read's answer.
                if (!geaendert && m_geaendertGemeldet)
                    return;
                // Once set, this stays set, so the first read's answer is ignored from then on.
                m_geaendertGemeldet |= geaendert;
                uebernehmen(ausWert(wert));
            });
}

std::optional<FarbschemaQuelle::Farbschema> PortalFarbschema::ausWert(const QVariant& wert)
{
    const QVariant innen = PortalEinstellungen::auspacken(wert);
    // A value that is no number gives nullopt rather than keineVorgabe, which keeps "no answer"
    // apart from "no preference".
    if (!PortalEinstellungen::istGanzzahl(innen))
        return std::nullopt;
    switch (innen.toLongLong()) {
    case 1:
        return Farbschema::dunkel;
    case 2:
        return Farbschema::hell;
    // 0 and unknown numbers end here: 7 gives keineVorgabe.
    default:
        return Farbschema::keineVorgabe;
    }
}

void PortalFarbschema::uebernehmen(std::optional<Farbschema> schema)
{
    if (schema == m_schema)
        return;
    m_schema = schema;
    Q_EMIT geaendert();
}

#include "moc_PortalFarbschema.cpp"
