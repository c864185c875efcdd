/*
 * Learns terms and replacement rules into the user's settings. A correction first rewrites the
 * rule list and then passes its target on to begriffAufnehmen, which edits the vocabulary text;
 * lernHinweisText puts the outcome of that second step into words. Both steps write the setting
 * before they call the sync, because lokaleAenderung compares the current local value with the
 * last matched one and would otherwise see no change.
 */
#include "verlauf/Wortschatz.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/WortschatzVergleich.h"
#include "verlauf/WortschatzSync.h"

#include <QCoreApplication>

#include <algorithm>

namespace Wortschatz {

namespace {

QString uebersetzt(const char* text)
{
    return QCoreApplication::translate("Wortschatz", text);
}

// The profile whose case mapping decides whether two terms are the same.
Sprachprofil vergleichsProfil()
{
    return Sprachprofil(Einstellungen::sprachCode());
}

QString bereinigt(const QString& text)
{
    return text.trimmed().normalized(QString::NormalizationForm_C);
}

// A term holding a separator would read back as two terms.
bool hatTrenner(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), Einstellungen::istWortschatzTrenner);
}

} // namespace

Aufnahme begriffAufnehmen(const QString& begriff, UserDefaults& speicher)
{
    const Sprachprofil profil = vergleichsProfil();
    const QString neu = bereinigt(begriff);
    if (neu.isEmpty() || hatTrenner(neu))
        return Aufnahme::ungueltig;

    const QString gespeichert = Einstellung::customVocabulary.lesen(speicher);
    QStringList liste = Einstellungen::wortschatzBegriffe(gespeichert);
    // One line break anywhere in the stored text makes line breaks the separator for what is
    // written now; otherwise, as for an empty list, it is a comma and a space.
    const QString trenner = gespeichert.contains(u'\n') ? QStringLiteral("\n") : QStringLiteral(", ");
    const QString form = vergleichsform(neu, profil);
    for (QString& vorhanden : liste) {
        if (vergleichsform(vorhanden, profil) != form)
            continue;
        // The stored term is normalised for this test, so an accent typed as a separate combining
        // mark does not count as another spelling.
        if (vorhanden.normalized(QString::NormalizationForm_C) == neu)
            return Aufnahme::schonVorhanden;
        // The first match decides and ends the search. The whole text is rebuilt from the list
        // here: "Qt, Linux" with the new term "linux" becomes "Qt, linux", and mixed separators
        // become uniform.
        vorhanden = neu;
        speicher.set(WortschatzSync::vokabularSchluessel, liste.join(trenner));
        WortschatzSync::shared().lokaleAenderung(WortschatzSync::Teil::vokabular);
        return Aufnahme::schreibweiseErsetzt;
    }
    // Checked after the search, so a full list still takes a new spelling of a term it holds.
    if (liste.size() >= obergrenze)
        return Aufnahme::voll;
    // Appending leaves the user's own text and separators alone, apart from white space at both
    // ends, which would otherwise stand before the new separator.
    const QString rest = gespeichert.trimmed();
    speicher.set(WortschatzSync::vokabularSchluessel, rest.isEmpty() ? neu : rest + trenner + neu);
    WortschatzSync::shared().lokaleAenderung(WortschatzSync::Teil::vokabular);
    return Aufnahme::aufgenommen;
}

Aufnahme ersetzungMerken(const QString& von, const QString& zu)
{
    const Sprachprofil profil = vergleichsProfil();
    const QString quelle = bereinigt(von);
    const QString ziel = bereinigt(zu);
    if (quelle.isEmpty() || ziel.isEmpty())
        return Aufnahme::ungueltig;

    UserDefaults& speicher = Einstellung::speicher();
    // The rules go through the settings code's guarded first access, which migrates old mode ids.
    Einstellungen::modusKennungenMigrieren();
    QList<Ersetzungsregel> regeln = Ersetzungsregel::laden(speicher);
    const QString form = vergleichsform(quelle, profil);
    std::optional<QStringList> varianten;
    // Needed beside varianten, because the first matching rule may have no variants; a later match
    // must not supply its own then.
    bool geliehen = false;
    // The index moves on only past a rule that stays, since removeAt shifts the next one into its
    // place. With sources "A", "B", "a" and a new "a", "B" remains and the new rule follows it.
    for (qsizetype i = 0; i < regeln.size();) {
        if (vergleichsform(regeln[i].von, profil) != form) {
            ++i;
            continue;
        }
        if (!geliehen) {
            varianten = regeln[i].varianten;
            geliehen = true;
        }
        regeln.removeAt(i);
    }
    regeln.append(Ersetzungsregel{quelle, ziel, varianten});
    Ersetzungsregel::speichern(regeln, speicher);
    WortschatzSync::shared().lokaleAenderung(WortschatzSync::Teil::ersetzungen);
    // The rule is already saved here, so a full list or a target with a separator affects the
    // vocabulary alone.
    return begriffAufnehmen(ziel, speicher);
}

std::optional<QString> lernHinweisText(Aufnahme aufnahme, const QString& begriff)
{
    switch (aufnahme) {
    case Aufnahme::aufgenommen:
        return formatiert(uebersetzt("„%@“ ist jetzt auch im Wörterbuch — die Erkennung bevorzugt die Schreibweise ab "
                                     "dem nächsten Diktat."),
                          {begriff});
    case Aufnahme::schreibweiseErsetzt:
        return formatiert(uebersetzt("Das Wörterbuch schreibt den Begriff jetzt „%@“ — die alte Schreibweise ist "
                                     "ersetzt."),
                          {begriff});
    case Aufnahme::voll:
        return formatiert(uebersetzt("Das Wörterbuch ist voll (%1$lld Begriffe) — „%2$@“ wurde nicht aufgenommen. Die "
                                     "Ersetzung wirkt trotzdem; für das Erkennungs-Priming ein paar Begriffe aus dem "
                                     "Wörterbuch löschen."),
                          {qint64(obergrenze), begriff});
    case Aufnahme::schonVorhanden:
    case Aufnahme::ungueltig:
        return std::nullopt;
    }
    // Reached only by a value outside the enumeration, as each enumerator returns above.
    return std::nullopt;
}

} // namespace Wortschatz
