/*
 * Keeps the findings of the conflict check and turns them into the one hint shown to the user. The
 * setters only store a value and announce it; hinweisText reads the stored shortcut afresh on each
 * call and words the first finding that applies. pruefen asks the key grabber and records nothing,
 * so its answer reaches the hint only once a caller hands it to the setters.
 */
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

void KuerzelKonflikt::setzeDiktatNichtHaltbar(bool nichtHaltbar)
{
    m_diktatNichtHaltbar = nichtHaltbar;
    Q_EMIT diktatNichtHaltbarGeaendert(nichtHaltbar);
}

void KuerzelKonflikt::setzeNachbar(std::optional<KuerzelNachbarn::Treffer> nachbar)
{
    m_nachbar = std::move(nachbar);
    Q_EMIT nachbarGeaendert();
}

// The order of the tests is the order of precedence: taken, not holdable, neighbour known from its
// own settings, neighbour by factory default. If Alt+Space is taken while KRunner runs, only the
// first text appears.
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
    // Nothing answers the keys at all: before any neighbour that would share them.
    if (m_diktatNichtHaltbar)
        return formatiert(QStringLiteral("%1$@ lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."),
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

KuerzelKonflikt::Befund KuerzelKonflikt::pruefen(QKeyCombination kombination) const
{
    // Without a display there is nothing to hold the keys against, so ohneAnzeige counts as free
    // and raises no warning.
    switch (m_kurzbefehle.greifer().probieren(kombination)) {
    case TastenGreifer::Ergebnis::gegriffen:
        return Befund::frei;
    case TastenGreifer::Ergebnis::belegt:
        return Befund::belegt;
    case TastenGreifer::Ergebnis::nichtMoeglich:
        return Befund::nichtHaltbar;
    case TastenGreifer::Ergebnis::ohneAnzeige:
        return Befund::frei;
    }
    // Reached only by a value outside the enumerators; the switch has no default.
    return Befund::frei;
}

#include "moc_KuerzelKonflikt.cpp"
