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

bool StarterWortschatz::symbolnameBleibtWort(QStringView davor)
{
    static const QSet<QString> verwandte{u"tante"_s,  u"onkel"_s,   u"oma"_s,   u"opa"_s,   u"omi"_s,    u"opi"_s,
                                         u"mama"_s,   u"papa"_s,    u"mutti"_s, u"vati"_s,  u"bruder"_s, u"schwester"_s,
                                         u"cousin"_s, u"cousine"_s, u"neffe"_s, u"nichte"_s};
    const QString wort = PoliturNachbereitung::letztesWort(davor);
    // A mark between them ("die, Tilde") parts them.
    if (wort.isEmpty() || !PoliturNachbereitung::endzeichen(wort).isEmpty())
        return false;
    const QString norm = PoliturNachbereitung::normalform(wort);
    return PoliturNachbereitung::istBegleiter(norm) || PoliturNachbereitung::personenTitel().contains(norm) ||
           verwandte.contains(norm);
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
