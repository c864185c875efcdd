#include "textregeln/StarterWortschatz.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/Anredeformeln.h"
#include "textregeln/Nominalgruppe.h"
#include "textregeln/Woerter.h"
#include "textregeln/WortschatzVergleich.h"

using namespace Qt::StringLiterals;

namespace {

const QString saatSchluessel = Einstellung::starterWortschatzSaat.name();

QStringList formenVon(const QString& von, const std::optional<QStringList>& varianten)
{
    QStringList formen{von};
    if (varianten)
        formen += *varianten;
    return formen;
}

} // namespace

const QList<StarterWortschatz::Saat>& StarterWortschatz::saaten()
{
    static const QList<Saat> liste{
        Saat{{
                 {u"at-Zeichen"_s, u"@"_s, QStringList{u"at Zeichen"_s}},
                 {u"kaufmännisches Und"_s, u"&"_s, std::nullopt},
                 {u"Schrägstrich"_s, u"/"_s, std::nullopt},
                 {u"Doppelkreuz"_s, u"#"_s, std::nullopt},
                 {u"Tilde"_s, u"~"_s, std::nullopt},
             },
             {}},
        // Empty: it only lets the stored version advance to 2.
        Saat{},
    };
    return liste;
}

bool StarterWortschatz::kollidiert(const QString& von, const std::optional<QStringList>& varianten,
                                   const QList<Ersetzungsregel>& vorhandene)
{
    static const Sprachprofil deutsch(u"de-DE"_s);
    QSet<QString> neu;
    for (const QString& form : formenVon(von, varianten))
        neu.insert(Wortschatz::vergleichsform(form, deutsch));
    for (const Ersetzungsregel& regel : vorhandene) {
        for (const QString& form : formenVon(regel.von, regel.varianten)) {
            if (neu.contains(Wortschatz::vergleichsform(form, deutsch)))
                return true;
        }
    }
    return false;
}

bool StarterWortschatz::istSaatregel(const Ersetzungsregel& regel)
{
    for (const Saat& saat : saaten()) {
        for (const Ersetzungsregel& s : saat.regeln) {
            if (s.von == regel.von && s.zu == regel.zu)
                return true;
        }
    }
    return false;
}

namespace {

// Kin words, which stand before a name as a title does ("Tante Tilde").
const QSet<QString>& verwandte()
{
    static const QSet<QString> menge{u"tante"_s,  u"onkel"_s,   u"oma"_s,   u"opa"_s,   u"omi"_s,    u"opi"_s,
                                     u"mama"_s,   u"papa"_s,    u"mutti"_s, u"vati"_s,  u"bruder"_s, u"schwester"_s,
                                     u"cousin"_s, u"cousine"_s, u"neffe"_s, u"nichte"_s};
    return menge;
}

// Nouns of a person whom a name follows after an article or possessive ("meine Freundin Tilde",
// "unser Kollege Tilde").
const QSet<QString>& personen()
{
    static const QSet<QString> menge{
        u"freund"_s, u"freundin"_s,    u"kollege"_s,       u"kollegin"_s,  u"nachbar"_s,  u"nachbarin"_s,  u"chef"_s,
        u"chefin"_s, u"tochter"_s,     u"sohn"_s,          u"enkel"_s,     u"enkelin"_s,  u"mutter"_s,     u"vater"_s,
        u"frau"_s,   u"mann"_s,        u"partner"_s,       u"partnerin"_s, u"schwager"_s, u"schwägerin"_s, u"patin"_s,
        u"pate"_s,   u"mitbewohner"_s, u"mitbewohnerin"_s, u"lehrer"_s,    u"lehrerin"_s, u"kundin"_s,     u"kunde"_s};
    return menge;
}

// The seeded symbol names that are given names as well.
const QSet<QString>& vornamen()
{
    static const QSet<QString> menge{u"tilde"_s};
    return menge;
}

// Whether the word that begins `danach` is a name after a given name ("Tilde Swinton"): written
// with a capital and lower-case letters after it, and no symbol's or mark's name ("Tilde
// Schrägstrich Dokumente").
bool nachnameFolgt(QStringView danach)
{
    const QString wort = PoliturNachbereitung::ersteWoerter(danach, 1).value(0);
    if (!PoliturNachbereitung::wieNomenGeschrieben(wort) || PoliturNachbereitung::zeichenwortAmAnfang(danach))
        return false;
    const QString norm = PoliturNachbereitung::normalform(wort);
    for (const StarterWortschatz::Saat& saat : StarterWortschatz::saaten()) {
        for (const Ersetzungsregel& regel : saat.regeln) {
            for (const QString& form : formenVon(regel.von, regel.varianten)) {
                if (PoliturNachbereitung::normalform(form.section(u' ', 0, 0)) == norm)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool StarterWortschatz::symbolnameBleibtWort(QStringView davor, QStringView wort, QStringView danach)
{
    // A given name with a capital before a surname: "Tilde Swinton spielt mit".
    const QString norm = PoliturNachbereitung::normalform(wort);
    if (vornamen().contains(norm) && PoliturNachbereitung::wieNomenGeschrieben(wort) && nachnameFolgt(danach))
        return true;
    const QStringList woerter = PoliturNachbereitung::letzteWoerter(davor, 2);
    // A mark between them ("die, Tilde") parts them.
    if (woerter.isEmpty() || !PoliturNachbereitung::endzeichen(woerter.last()).isEmpty())
        return false;
    const QString vorher = PoliturNachbereitung::normalform(woerter.last());
    if (PoliturNachbereitung::istBegleiter(vorher) || PoliturNachbereitung::personenTitel().contains(vorher) ||
        verwandte().contains(vorher))
        return true;
    // A person named after an article or possessive: "meine Freundin Tilde kommt auch".
    return woerter.size() == 2 && personen().contains(vorher) &&
           PoliturNachbereitung::endzeichen(woerter.first()).isEmpty() &&
           PoliturNachbereitung::istBegleiter(PoliturNachbereitung::normalform(woerter.first()));
}

void StarterWortschatz::saeen(UserDefaults& speicher, const Dienste& dienste)
{
    const QString sprache = Einstellung::languageCode.lesen(speicher);
    if (Sprachprofil(sprache).sprachCode != u"de")
        return;

    // A negative stored version is never written by us; it counts as none.
    qint64 angewendet = std::max<qint64>(0, Einstellung::starterWortschatzSaat.lesen(speicher));
    if (angewendet == 0 && Einstellung::beispielErsetzungenAngelegt.lesen(speicher))
        angewendet = 1;
    const QList<Saat>& alle = saaten();
    if (angewendet >= alle.size())
        return;

    if (dienste.modusKennungenMigrieren)
        dienste.modusKennungenMigrieren();
    QList<Ersetzungsregel> regeln = Ersetzungsregel::laden(speicher);
    bool geaendert = false;
    for (qsizetype version = angewendet; version < alle.size(); ++version) {
        const Saat& saat = alle[version];
        for (const Ersetzungsregel& regel : saat.regeln) {
            if (kollidiert(regel.von, regel.varianten, regeln))
                continue;
            regeln.append(regel);
            geaendert = true;
        }
        for (const QString& begriff : saat.begriffe) {
            if (dienste.begriffAufnehmen && dienste.begriffAufnehmen(begriff))
                geaendert = true;
        }
    }

    speicher.set(saatSchluessel, qint64(alle.size()));
    if (!geaendert)
        return;
    // Saving keeps unreadable stored rules aside before it writes.
    Ersetzungsregel::speichern(regeln, speicher);
    if (dienste.zeitstempelZuruecksetzen)
        dienste.zeitstempelZuruecksetzen();
}

void StarterWortschatz::saeen(const Dienste& dienste)
{
    saeen(Einstellung::speicher(), dienste);
}
