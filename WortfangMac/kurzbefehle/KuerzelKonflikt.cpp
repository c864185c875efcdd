#include "kurzbefehle/KuerzelKonflikt.h"

#include "grund/Format.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/TastenGreifer.h"

KuerzelKonflikt::KuerzelKonflikt(Kurzbefehle& kurzbefehle, QObject* parent)
    : QObject(parent)
    , m_kurzbefehle(kurzbefehle)
{}

KuerzelKonflikt& KuerzelKonflikt::shared()
{
    static KuerzelKonflikt* instanz = new KuerzelKonflikt(Kurzbefehle::shared());
    return *instanz;
}

void KuerzelKonflikt::setzeDiktatBelegt(bool belegt)
{
    m_diktatBelegt = belegt;
    Q_EMIT diktatBelegtGeaendert(belegt);
}

void KuerzelKonflikt::setzeNachbar(std::optional<KuerzelNachbarn::Treffer> nachbar)
{
    m_nachbar = std::move(nachbar);
    Q_EMIT nachbarGeaendert();
}

std::optional<QString> KuerzelKonflikt::hinweisText() const
{
    const std::optional<QKeyCombination> kuerzel = m_kurzbefehle.kuerzel(QStringLiteral("diktat"));
    if (!kuerzel)
        return std::nullopt;
    const QString beschreibung = Kurzbefehle::beschreibung(*kuerzel);
    if (m_diktatBelegt)
        return formatiert(
            QStringLiteral(
                "%1$@ ist schon belegt, z. B. vom Fensterverwalter oder von KRunner — wähle ein anderes Kürzel."),
            {beschreibung});
    if (m_nachbar) {
        if (m_nachbar->sicher)
            return formatiert(QStringLiteral("%1$@ nutzt %2$@ ebenfalls — wähl hier ein anderes Kürzel."),
                              {m_nachbar->name, beschreibung});
        return formatiert(
            QStringLiteral("%1$@ nutzt ab Werk auch %2$@ — geht beim Drücken %1$@ auf, wähl hier ein anderes Kürzel."),
            {m_nachbar->name, beschreibung});
    }
    return std::nullopt;
}

bool KuerzelKonflikt::belegt(QKeyCombination kombination) const
{
    TastenGreifer& greifer = m_kurzbefehle.greifer();
    switch (greifer.greifen(kombination)) {
    case TastenGreifer::Ergebnis::gegriffen:
        greifer.loslassen(kombination);
        return false;
    case TastenGreifer::Ergebnis::belegt:
        return true;
    case TastenGreifer::Ergebnis::nichtMoeglich:
    case TastenGreifer::Ergebnis::ohneAnzeige:
        return false;
    }
    return false;
}

#include "moc_KuerzelKonflikt.cpp"
