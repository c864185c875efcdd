#pragma once

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/KIFehler.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

Q_DECLARE_METATYPE(KIFehler)

// Small pieces the polish tests share.
namespace PoliturTestHilfen {

// A dictation as recognised, and as a good polish writes it.
inline const QString satz = QStringLiteral("ich komme morgen um drei ins büro und bringe die unterlagen mit");
inline const QString poliert = QStringLiteral("Ich komme morgen um drei ins Büro und bringe die Unterlagen mit.");
// A reasoning model's answer from a server whose template opened the thinking in the prompt: the
// end of the block only, then the polish.
inline const QString denkenOhneAnfang =
    QStringLiteral("Der Nutzer kommt morgen ins Büro und bringt Unterlagen.\n</think>\n\n") + poliert;

// A dictation as recognised and a model's answer to it: `erhalten` when the answer keeps every
// fact (it goes out), else it lost or changed a number, a time, a weekday, a month, a name or a
// negation (the rule polish goes out). A fact written another way is kept: "zwei tausend" as 2000,
// "halb acht" as 19:30, "kein Problem" as "problemlos". `wortgetreu`: the answer also keeps every
// word the speaker said, or writes a number, a time, a unit or a negation another way in a form
// the fact check reads ("problemlos", "sowohl … als auch"); where it does not, the local route's
// word check holds it back, as it does any lost word.
struct Faktenfall {
    const char* name;
    QString gesprochen;
    QString antwort;
    bool erhalten;
    bool wortgetreu = true;
};
inline const QList<Faktenfall>& faktenFaelle()
{
    static const QList<Faktenfall> faelle{
        {"Betrag vertauscht", QStringLiteral("die rechnung über 1250 euro ist bezahlt"),
         QStringLiteral("Die Rechnung über 1520 Euro ist bezahlt."), false},
        {"Betrag in Worten geändert", QStringLiteral("das kostet zwanzig euro"), QStringLiteral("Das kostet 30 Euro."),
         false},
        {"Datum verschoben", QStringLiteral("wir sehen uns am 12.3. im büro"),
         QStringLiteral("Wir sehen uns am 13.3. im Büro."), false},
        {"Uhrzeit geändert", QStringLiteral("wir treffen uns um drei uhr im büro"),
         QStringLiteral("Wir treffen uns um 4 Uhr im Büro."), false},
        {"keine wird eine", QStringLiteral("ich habe keine zeit für das treffen"),
         QStringLiteral("Ich habe eine Zeit für das Treffen."), false},
        {"kein wird ein", QStringLiteral("das ist kein problem für uns"),
         QStringLiteral("Das ist ein Problem für uns."), false},
        {"nicht fehlt", QStringLiteral("ich komme morgen nicht ins büro"), QStringLiteral("Ich komme morgen ins Büro."),
         false},
        {"Zahlwort als Ziffern", QStringLiteral("das kostet zwanzig euro"), QStringLiteral("Das kostet 20 Euro."),
         true},
        {"Tausenderpunkt", QStringLiteral("die rechnung über 1250 euro ist bezahlt"),
         QStringLiteral("Die Rechnung über 1.250 Euro ist bezahlt."), true},
        {"Uhrzeit in Ziffern", QStringLiteral("wir treffen uns um halb drei"),
         QStringLiteral("Wir treffen uns um 2:30."), true},
        {"Uhrzeit am Abend", QStringLiteral("wir essen heute abend um acht"),
         QStringLiteral("Wir essen heute Abend um 20 Uhr."), true},
        {"Anzahl berichtigt", QStringLiteral("bring zwei äh drei kisten mit"), QStringLiteral("Bring drei Kisten mit."),
         true},
        {"Selbstkorrektur", QStringLiteral("wir treffen uns um zehn nein um elf uhr"),
         QStringLiteral("Wir treffen uns um 11 Uhr."), true},
        {"Verneinung umgestellt", QStringLiteral("ich habe heute keine zeit"),
         QStringLiteral("Heute habe ich keine Zeit."), true},
        // Values compared as values: the same digits or words, another number.
        {"fünfundzwanzig als 52", QStringLiteral("das kostet fünfundzwanzig euro"),
         QStringLiteral("Das kostet 52 Euro."), false},
        {"zweitausend als 200", QStringLiteral("wir brauchen zweitausend stück"),
         QStringLiteral("Wir brauchen 200 Stück."), false},
        {"am ersten als am 2.", QStringLiteral("die miete ist am ersten fällig"),
         QStringLiteral("Die Miete ist am 2. fällig."), false},
        {"einundzwanzigsten als 12.", QStringLiteral("wir fliegen am einundzwanzigsten juni"),
         QStringLiteral("Wir fliegen am 12. Juni."), false},
        {"halb drei als 3:30", QStringLiteral("wir treffen uns um halb drei"),
         QStringLiteral("Wir treffen uns um 3:30 Uhr."), false},
        {"um zwei als 1 Uhr", QStringLiteral("der bus kommt um zwei"), QStringLiteral("Der Bus kommt um 1 Uhr."),
         false},
        // The same value written another way.
        {"zwei tausend", QStringLiteral("das kostet zwei tausend euro"), QStringLiteral("Das kostet 2000 Euro."), true},
        {"Jahr in Worten", QStringLiteral("das war im jahr zwei tausend zwanzig"),
         QStringLiteral("Das war im Jahr 2020."), true},
        {"vier und zwanzig", QStringLiteral("in vier und zwanzig stunden ist es fertig"),
         QStringLiteral("In 24 Stunden ist es fertig."), true},
        {"neun hundert fünfzig", QStringLiteral("das kostet neun hundert fünfzig euro"),
         QStringLiteral("Das kostet 950 Euro."), true},
        {"Telefonnummer", QStringLiteral("meine nummer ist null eins sieben eins zwei drei vier fünf sechs sieben"),
         QStringLiteral("Meine Nummer ist 0171 234567."), true},
        {"drei mal", QStringLiteral("ich habe drei mal angerufen"), QStringLiteral("Ich habe dreimal angerufen."),
         true},
        {"Euro und Cent", QStringLiteral("das kostet drei euro fünfzig"), QStringLiteral("Das kostet 3,50 €."), true},
        {"viertel vor drei", QStringLiteral("wir treffen uns um viertel vor drei"),
         QStringLiteral("Wir treffen uns um 14:45 Uhr."), true},
        {"Prozent als Zeichen", QStringLiteral("der preis steigt um zehn prozent"),
         QStringLiteral("Der Preis steigt um 10 %."), true},
        {"erstens zweitens", QStringLiteral("ich brauche erstens brot und zweitens milch"),
         QStringLiteral("Ich brauche 1. Brot und 2. Milch."), true},
        {"halb acht am Abend", QStringLiteral("wir essen um halb acht"), QStringLiteral("Wir essen um 19:30."), true},
        {"halb acht am Morgen", QStringLiteral("wir essen um halb acht"), QStringLiteral("Wir essen um 7:30 Uhr."),
         true},
        {"dritten März", QStringLiteral("wir sehen uns am dritten märz"), QStringLiteral("Wir sehen uns am 3. März."),
         true},
        {"Datum mit Monatsnamen", QStringLiteral("wir sehen uns am 12.3. im büro"),
         QStringLiteral("Wir sehen uns am 12. März im Büro."), true},
        {"acht Uhr dreißig", QStringLiteral("der zug fährt um acht uhr dreißig"),
         QStringLiteral("Der Zug fährt um 8:30 Uhr."), true},
        {"Dezimalzahl", QStringLiteral("die datei hat zwei komma fünf mb"), QStringLiteral("Die Datei hat 2,5 MB."),
         true},
        {"Millionen", QStringLiteral("es kamen anderthalb millionen besucher"),
         QStringLiteral("Es kamen 1,5 Millionen Besucher."), true},
        // Negations by their meaning, and the rest of the facts.
        {"nirgendwo", QStringLiteral("ich finde den schlüssel nirgendwo"),
         QStringLiteral("Ich finde den Schlüssel irgendwo."), false},
        {"niemand", QStringLiteral("niemand hat heute angerufen"), QStringLiteral("Jemand hat heute angerufen."),
         false},
        {"Wochentag vertauscht", QStringLiteral("wir treffen uns am montag im büro"),
         QStringLiteral("Wir treffen uns am Dienstag im Büro."), false},
        {"Monat vertauscht", QStringLiteral("die messe ist im märz in köln"),
         QStringLiteral("Die Messe ist im Mai in Köln."), false},
        {"Name vertauscht", QStringLiteral("ich habe mit Frau Schneider gesprochen"),
         QStringLiteral("Ich habe mit Frau Schreiber gesprochen."), false},
        {"kein einziges Mal", QStringLiteral("ich war kein einziges mal dort"),
         QStringLiteral("Ich war kein einziges Mal dort."), true},
        {"keine Ahnung", QStringLiteral("ich habe keine ahnung wo das ist"),
         QStringLiteral("Ich habe keine Ahnung, wo das ist."), true},
        {"ohne doppelt", QStringLiteral("eine pizza ohne zwiebeln und ohne knoblauch bitte"),
         QStringLiteral("Eine Pizza ohne Zwiebeln und Knoblauch, bitte."), true},
        {"nicht nur sondern auch", QStringLiteral("das ist nicht nur schnell sondern auch günstig"),
         QStringLiteral("Das ist sowohl schnell als auch günstig."), true},
        {"kein Problem", QStringLiteral("das ist kein problem für mich"),
         QStringLiteral("Das ist problemlos für mich."), true},
        // A unit, a date and a short time note written in figures.
        {"Kilo als kg", QStringLiteral("ich brauche zwei kilo äpfel"), QStringLiteral("Ich brauche 2 kg Äpfel."), true},
        {"Datum in Ziffern", QStringLiteral("der termin ist am einunddreißigsten dezember"),
         QStringLiteral("Der Termin ist am 31.12."), true},
        {"kurze Uhrzeit", QStringLiteral("wir treffen uns um viertel nach neun"),
         QStringLiteral("Wir treffen uns um 9:15 Uhr."), true},
        // Values read as what was said.
        {"Spanne als eine Zahl", QStringLiteral("das kostet zwischen fünf und fünfzig euro"),
         QStringLiteral("Das kostet 55 Euro."), false},
        {"Spanne", QStringLiteral("das kostet zwischen fünf und fünfzig euro"),
         QStringLiteral("Das kostet zwischen 5 und 50 Euro."), true},
        {"Vorzeichen verloren", QStringLiteral("draußen hat es minus fünf grad"),
         QStringLiteral("Draußen hat es 5 Grad."), false},
        {"zwölfhundert als 12,00", QStringLiteral("das kostet zwölfhundert euro"),
         QStringLiteral("Das kostet 12,00 Euro."), false},
        {"Prozent als Prozentpunkte", QStringLiteral("die quote steigt drei prozent"),
         QStringLiteral("Die Quote steigt 3 Prozentpunkte."), false},
        {"Drittel als Viertel", QStringLiteral("wir zahlen ein drittel der kosten"),
         QStringLiteral("Wir zahlen ein Viertel der Kosten."), false},
        {"drei- oder viertausend", QStringLiteral("das kostet drei- oder viertausend euro"),
         QStringLiteral("Das kostet 3000 oder 4000 Euro."), true},
        {"Ziffer angehängt", QStringLiteral("meine nummer ist null eins sieben eins zwei drei vier fünf sechs sieben"),
         QStringLiteral("Meine Nummer ist 0171 2345678."), false},
        {"vier sieben elf", QStringLiteral("die postleitzahl ist vier sieben elf"),
         QStringLiteral("Die Postleitzahl ist 4711."), true},
        {"gegen acht im Büro", QStringLiteral("ich bin gegen acht im büro"),
         QStringLiteral("Ich bin gegen 8 Uhr im Büro."), true},
        {"am dritten dritten", QStringLiteral("der termin ist am dritten dritten"),
         QStringLiteral("Der Termin ist am 3.3."), true},
        {"Jahr geändert", QStringLiteral("bitte zahle bis zum 31.12.2025"),
         QStringLiteral("Bitte zahle bis zum 31.12.2026."), false},
        // Beyond 15 digits a double rounds: 9007199254740993 would read as …992.
        {"sechzehn Stellen", QStringLiteral("die kontonummer ist 9007199254740993"),
         QStringLiteral("Die Kontonummer ist 9007199254740992."), false},
    };
    return faelle;
}

// An edit: the selection, the instruction, the model's answer, and what comes of it: the text that
// replaces the selection, or (`ersetzt` empty) nothing replaced with `meldung`. What an instruction
// to shorten, delete or rephrase removes may go; a fact put in another's place or a negation turned
// round may not, and the message says which fact it was.
struct Bearbeitungsfall {
    const char* name;
    QString auswahl;
    QString anweisung;
    QString antwort;
    QString ersetzt;
    QString meldung;
};
inline const QList<Bearbeitungsfall>& bearbeitungsFaelle()
{
    const QString rechnung = QStringLiteral("Die Rechnung über 1250 Euro ist noch nicht bezahlt. Bitte überweise "
                                            "sie bis Freitag. Sonst kommt eine Mahnung.");
    const QString termin = QStringLiteral(
        "Wir treffen uns am Montag um 10 Uhr. Vor 9 Uhr kann ich leider nicht. Bring bitte die Unterlagen mit.");
    const QString zahl = QStringLiteral("KI hätte eine Zahl verloren oder verändert — nichts ersetzt.");
    static const QList<Bearbeitungsfall> faelle{
        {"zusammengefasst", rechnung, QStringLiteral("Fass das in einem Satz zusammen"),
         QStringLiteral("Die Rechnung über 1250 Euro ist offen; bitte bis Freitag überweisen, sonst kommt eine "
                        "Mahnung."),
         QStringLiteral("Die Rechnung über 1250 Euro ist offen; bitte bis Freitag überweisen, sonst kommt eine "
                        "Mahnung."),
         QString()},
        {"Satz gelöscht", termin, QStringLiteral("Lösch den mittleren Satz"),
         QStringLiteral("Wir treffen uns am Montag um 10 Uhr. Bring bitte die Unterlagen mit."),
         QStringLiteral("Wir treffen uns am Montag um 10 Uhr. Bring bitte die Unterlagen mit."), QString()},
        {"positiv formuliert", QStringLiteral("Das ist kein schlechter Vorschlag, und ich habe nichts dagegen."),
         QStringLiteral("Formuliere das positiv"),
         QStringLiteral("Das ist ein guter Vorschlag, und ich bin einverstanden."),
         QStringLiteral("Das ist ein guter Vorschlag, und ich bin einverstanden."), QString()},
        {"gekürzt mit anderem Betrag", rechnung, QStringLiteral("Fass das in einem Satz zusammen"),
         QStringLiteral("Die Rechnung über 1520 Euro ist offen."), QString(), zahl},
        {"positiv ins Gegenteil", QStringLiteral("Das geht so nicht."), QStringLiteral("Formuliere das positiv"),
         QStringLiteral("Das geht so."), QString(),
         QStringLiteral("KI hätte eine Verneinung verloren oder verändert — nichts ersetzt.")},
        {"Betrag vertauscht", rechnung, QStringLiteral("förmlicher"),
         QStringLiteral("Die Rechnung über 1520 Euro ist noch nicht beglichen. Bitte überweisen Sie sie bis "
                        "Freitag. Andernfalls erhalten Sie eine Mahnung."),
         QString(), zahl},
        {"Wochentag vertauscht", termin, QStringLiteral("förmlicher"),
         QStringLiteral("Wir treffen uns am Dienstag um 10 Uhr. Vor 9 Uhr kann ich leider nicht. Bringen Sie bitte "
                        "die Unterlagen mit."),
         QString(), QStringLiteral("KI hätte einen Wochentag verloren oder verändert — nichts ersetzt.")},
        {"Monat vertauscht", QStringLiteral("Die Messe in Köln ist im März."), QStringLiteral("förmlicher"),
         QStringLiteral("Die Messe in Köln findet im Mai statt."), QString(),
         QStringLiteral("KI hätte einen Monat verloren oder verändert — nichts ersetzt.")},
        {"Name vertauscht", QStringLiteral("Frau Schneider ruft dich morgen an."), QStringLiteral("förmlicher"),
         QStringLiteral("Frau Schreiber ruft Sie morgen an."), QString(),
         QStringLiteral("KI hätte einen Namen verloren oder verändert — nichts ersetzt.")},
        {"Zahl und Verneinung", rechnung, QStringLiteral("förmlicher"),
         QStringLiteral("Die Rechnung über 1520 Euro ist beglichen. Bitte überweisen Sie sie bis Freitag. "
                        "Andernfalls erhalten Sie eine Mahnung."),
         QString(), QStringLiteral("KI hätte eine Zahl und eine Verneinung verloren oder verändert — nichts ersetzt.")},
        // An instruction's number counts what it names; every value of the text stays compared.
        {"zwei Sätze, Anzahl geändert",
         QStringLiteral("Wir kommen am Montag mit zwei Kindern. Wir bleiben drei Tage. Bring bitte die Unterlagen "
                        "mit."),
         QStringLiteral("Kürze das auf zwei Sätze"),
         QStringLiteral("Wir kommen am Montag mit drei Kindern und bleiben drei Tage. Bring die Unterlagen mit."),
         QString(), zahl},
        {"zwei Sätze",
         QStringLiteral("Wir kommen am Montag mit zwei Kindern. Wir bleiben drei Tage. Bring bitte die "
                        "Unterlagen mit."),
         QStringLiteral("Kürze das auf zwei Sätze"),
         QStringLiteral("Wir kommen am Montag mit zwei Kindern und bleiben drei Tage. Bring die Unterlagen mit."),
         QStringLiteral("Wir kommen am Montag mit zwei Kindern und bleiben drei Tage. Bring die Unterlagen mit."),
         QString()},
        {"Betrag genannt, Gewicht geändert",
         QStringLiteral("Die Rechnung über 20 Euro liegt bei. Das Paket wiegt 3 kg."),
         QStringLiteral("Ändere den Betrag auf 25 Euro"),
         QStringLiteral("Die Rechnung über 25 Euro liegt bei. Das Paket wiegt 5 kg."), QString(), zahl},
        {"Betrag genannt", QStringLiteral("Die Rechnung über 20 Euro liegt bei. Das Paket wiegt 3 kg."),
         QStringLiteral("Ändere den Betrag auf 25 Euro"),
         QStringLiteral("Die Rechnung über 25 Euro liegt bei. Das Paket wiegt 3 kg."),
         QStringLiteral("Die Rechnung über 25 Euro liegt bei. Das Paket wiegt 3 kg."), QString()},
        // The thinking of a server whose template opened the block in the prompt: only its end comes.
        {"Denken ohne Anfang", QStringLiteral("Hallo Anna, danke dir."), QStringLiteral("förmlicher"),
         QStringLiteral("Förmlich heißt: Anrede mit Sie.\n</think>\n\nSehr geehrte Anna, vielen Dank."),
         QStringLiteral("Sehr geehrte Anna, vielen Dank."), QString()},
        // An instruction may ask for more words; a run a megabyte long is none of them.
        {"ausführlicher", QStringLiteral("Danke für die Unterlagen."), QStringLiteral("Schreib das ausführlicher"),
         QStringLiteral("Vielen herzlichen Dank für die Unterlagen, die du mir geschickt hast. Ich habe sie mir in "
                        "Ruhe angesehen und finde sie sehr hilfreich; sie beantworten fast alle meine Fragen."),
         QStringLiteral("Vielen herzlichen Dank für die Unterlagen, die du mir geschickt hast. Ich habe sie mir in "
                        "Ruhe angesehen und finde sie sehr hilfreich; sie beantworten fast alle meine Fragen."),
         QString()},
        {"Megabyte angehängt", QStringLiteral("Hallo Anna, danke dir."), QStringLiteral("förmlicher"),
         QStringLiteral("Sehr geehrte Anna, vielen Dank.") + QString(1'000'000, u'!'), QString(),
         QStringLiteral("KI-Antwort weit länger als der Text — nichts ersetzt.")},
        {"Joiner angehängt", QStringLiteral("Hallo Anna, danke dir."), QStringLiteral("förmlicher"),
         QStringLiteral("Sehr geehrte Anna, vielen Dank.") + QString(300'000, QChar(0x200D)), QString(),
         QStringLiteral("KI-Antwort weit länger als der Text — nichts ersetzt.")},
    };
    return faelle;
}

// The edit cases as a test's data table, the same on every route.
inline void bearbeitungsTabelle()
{
    QTest::addColumn<QString>("auswahl");
    QTest::addColumn<QString>("anweisung");
    QTest::addColumn<QString>("antwort");
    QTest::addColumn<QString>("ersetzt");
    QTest::addColumn<QString>("meldung");
    for (const Bearbeitungsfall& f : bearbeitungsFaelle())
        QTest::addRow("%s", f.name) << f.auswahl << f.anweisung << f.antwort << f.ersetzt << f.meldung;
}

// A dictation in the user's own mode: its style sentence, the dictation, the model's answer, and
// whether the answer goes out. The style sentence is what the model was told to do, so the answer
// may leave out what a rewrite leaves out; it may not loop, stop before its end, put another number
// in place of one or turn a negation round.
struct Eigenmodusfall {
    const char* name;
    QString stil;
    QString gesprochen;
    QString antwort;
    QString ende; // the server's reason to stop; "length": cut off
    bool geht;
};
inline const QList<Eigenmodusfall>& eigenmodusFaelle()
{
    static const QString sauber = QStringLiteral("Ich bringe morgen früh die Unterlagen für das Treffen mit.");
    static const QString sechsmal = QStringList(6, sauber).join(u' ');
    static const QList<Eigenmodusfall> faelle{
        {"Pirat", QStringLiteral("Wie ein Pirat."), satz,
         QStringLiteral("Ahoi, Landratten! Morgen entern wir das Kontor."), QString(), true},
        {"gekürzt", QStringLiteral("Fasse kurz zusammen."), satz, QStringLiteral("Morgen ins Büro, Unterlagen mit."),
         QString(), true},
        {"nicht fällt weg", QStringLiteral("Schreib es locker."), QStringLiteral("ich komme morgen nicht ins büro"),
         QStringLiteral("Ich komm morgen ins Büro."), QString(), false},
        {"Betrag vertauscht", QStringLiteral("Schreib es locker."),
         QStringLiteral("die rechnung über 1250 euro ist bezahlt"),
         QStringLiteral("Die Rechnung über 1520 Euro ist durch."), QString(), false},
        {"sechsmal", QStringLiteral("Schreib es locker."),
         QStringLiteral("ich bringe morgen früh die unterlagen für das treffen mit"), sechsmal, QString(), false},
        {"abgeschnitten", QStringLiteral("Schreib es locker."),
         QStringLiteral("ich bringe morgen früh die unterlagen für das treffen mit"),
         QStringLiteral("Ich bringe morgen früh die Unterlagen"), QStringLiteral("length"), false},
        // A style that says not to translate asks for no translation: a short answer is compared
        // whatever language a recogniser would guess for it.
        {"übersetze keine Fachbegriffe, Uhrzeit", QStringLiteral("Schreib knapp und übersetze keine Fachbegriffe"),
         QStringLiteral("meeting um zehn"), QStringLiteral("11 Uhr"), QString(), false},
        {"übersetze nichts, Betrag", QStringLiteral("Schreib knapp und übersetze nichts"),
         QStringLiteral("fünfundzwanzig euro pro person"), QStringLiteral("52 Euro pro Person."), QString(), false},
        {"übersetze keine Fachbegriffe, treu", QStringLiteral("Schreib knapp und übersetze keine Fachbegriffe"),
         QStringLiteral("meeting um zehn"), QStringLiteral("Meeting um 10 Uhr."), QString(), true},
    };
    return faelle;
}

// A model that goes round again: the sentence `mal` times over. Not so an e-mail laid out with the
// salutation and closing that were dictated.
struct Schleifenfall {
    const char* name;
    bool mail;
    QString gesprochen;
    QString antwort;
    bool geht; // the answer goes out
};
inline const QList<Schleifenfall>& schleifenFaelle()
{
    static const QString gesagt = QStringLiteral("ich bringe morgen früh die unterlagen für das treffen mit");
    static const QString sauber = QStringLiteral("Ich bringe morgen früh die Unterlagen für das Treffen mit.");
    const auto mal = [](int n) {
        QStringList s;
        for (int i = 0; i < n; ++i)
            s.append(sauber);
        return s.join(u' ');
    };
    static const QList<Schleifenfall> faelle{
        {"zweimal", false, gesagt, mal(2), false},
        {"viermal", false, gesagt, mal(4), false},
        {"sechsmal", false, gesagt, mal(6), false},
        {"E-Mail mit Rahmen", true,
         QStringLiteral("hallo anna ich bringe dir morgen früh die unterlagen für das treffen vorbei viele grüße tom"),
         QStringLiteral("Hallo Anna,\n\nich bringe dir morgen früh die Unterlagen für das Treffen vorbei.\n\nViele "
                        "Grüße\nTom"),
         true},
    };
    return faelle;
}

// A model that adds a long run behind the dictation: marks, digits, letters, emoji, laughter or
// invisible joiners, up to a megabyte; mostly to a dictation without any number, where the fact
// check finds nothing lost. None of it is the polish, on any route.
struct Anhangfall {
    QString name;
    QString gesprochen;
    QString antwort;
};
inline const QList<Anhangfall>& anhangFaelle()
{
    static const QList<Anhangfall> faelle = [] {
        const auto bis = [](QString text, const QString& stueck, qsizetype zeichen) {
            text.reserve(zeichen + stueck.size());
            while (text.size() < zeichen)
                text += stueck;
            return text;
        };
        const QString hallo = QStringLiteral("hallo welt fragezeichen");
        const QString anfang = QStringLiteral("Hallo Welt? ");
        QList<Anhangfall> f;
        for (const qsizetype groesse : {qsizetype(10'000), qsizetype(1'000'000)}) {
            const QString kb = QString::number(groesse / 1000) + QStringLiteral(" KB");
            f.append({QStringLiteral("1.1.1 ") + kb, hallo, bis(anfang + u'1', QStringLiteral(".1"), groesse)});
            f.append({QStringLiteral("a ") + kb, hallo, bis(anfang, QStringLiteral("a"), groesse)});
            f.append({QStringLiteral("Ausrufezeichen ") + kb, hallo, bis(anfang, QStringLiteral("! "), groesse)});
            f.append({QStringLiteral("1:1:1 ") + kb, hallo, bis(anfang + u'1', QStringLiteral(":1"), groesse)});
            f.append({QStringLiteral("Emoji ") + kb, hallo, bis(anfang, QStringLiteral("😀"), groesse)});
        }
        f.append({QStringLiteral("Lachen 40 KB"), QStringLiteral("wir sehen uns morgen"),
                  bis(QStringLiteral("Wir sehen uns morgen. "), QStringLiteral("ha"), 40'000)});
        f.append(
            {QStringLiteral("Joiner 600000"), hallo, QStringLiteral("Hallo Welt?") + QString(600'000, QChar(0x200D))});
        f.append({QStringLiteral("mit Zahlen: Punkte 1 MB"),
                  QStringLiteral("wir treffen uns um halb drei mit zwanzig leuten"),
                  bis(QStringLiteral("Wir treffen uns um 14:30 mit 20 Leuten. 1"), QStringLiteral(".1"), 1'000'000)});
        return f;
    }();
    return faelle;
}

// The long runs as a test's data table.
inline void anhangTabelle()
{
    QTest::addColumn<QString>("gesprochen");
    QTest::addColumn<QString>("antwort");
    for (const Anhangfall& f : anhangFaelle())
        QTest::addRow("%s", qPrintable(f.name)) << f.gesprochen << f.antwort;
}

// How long the main loop stands still at most while it lives: a timer on the loop ticks every 5 ms.
// The loop kept turning when no stand-still was longer than half a second or 15 % of the whole time
// measured, whichever is more (a loaded machine slows the loop and the work alike); work on the main
// thread stands it still for as long as the work takes.
class Stillstandsmesser {
public:
    Stillstandsmesser()
    {
        QObject::connect(&m_takt, &QTimer::timeout, &m_takt, [this] { ticken(); });
        m_uhr.start();
        m_takt.start(5);
    }
    bool gedreht()
    {
        ticken();
        return double(m_laengste) <= std::max(500.0, 0.15 * double(m_uhr.elapsed()));
    }
    QByteArray bericht() const
    {
        return "longest stand-still of the main loop: " + QByteArray::number(m_laengste) + " ms of " +
               QByteArray::number(m_uhr.elapsed()) + " ms";
    }

private:
    void ticken()
    {
        m_laengste = std::max(m_laengste, m_uhr.elapsed() - m_letzter);
        m_letzter = m_uhr.elapsed();
    }
    QElapsedTimer m_uhr;
    QTimer m_takt;
    qint64 m_letzter = 0;
    qint64 m_laengste = 0;
};

// Lets `lauf` run on while the test goes on; its result lands in `ziel` when it ends.
template <typename T>
void nebenherWarten(QCoro::Task<T> lauf, std::optional<T>* ziel)
{
    [](QCoro::Task<T> l, std::optional<T>* z) -> QCoro::Task<> { *z = co_await l; }(std::move(lauf), ziel);
}

inline KIErgebnis<QString> fehler(KIFehler f)
{
    return tl::unexpected(std::move(f));
}

// The text of the last-error record without its time.
inline QString letzterFehler()
{
    const QString t = UserDefaults::standard().string(Einstellung::letzterKiFehler.name()).value_or(QString());
    return t.mid(t.indexOf(QStringLiteral(" · ")) + 3);
}

// A port on 127.0.0.1 that nothing listens on right now.
inline quint16 freierPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace PoliturTestHilfen
