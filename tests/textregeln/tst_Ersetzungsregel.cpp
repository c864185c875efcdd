/*
 * Checks replacement rules from spoken form to stored list. The rows of anwenden send a rule list,
 * a language tag and a text through one call, so matching, word boundaries, capitals and
 * normalisation are seen together; smaller tests then pin the patterns, the sentence-start test
 * and the capital helper on their own. The storage tests take a store from m_speicher, write raw
 * values under the rules' key and go through laden and speichern. They hold the code to one rule:
 * a value that could not be read in full is copied to a backup key before a save overwrites it.
 */
#include "FrischeSpeicher.h"
#include "TestMain.h"

#include "grund/DiagnoseLog.h"
#include "grund/UserDefaults.h"
#include "textregeln/Ersetzungsregel.h"
#include "textregeln/StarterWortschatz.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

using Regeln = QList<Ersetzungsregel>;
// Lets QTest::addColumn and QFETCH carry a whole rule list as one column value.
Q_DECLARE_METATYPE(Regeln)

namespace {

// Leaving varianten out gives std::nullopt, which is not the same as an empty list; jsonRundreise
// depends on the difference.
Ersetzungsregel regel(const QString& von, const QString& zu, std::optional<QStringList> varianten = std::nullopt)
{
    return Ersetzungsregel{von, zu, std::move(varianten)};
}

} // namespace

// Qt Test runs a slot once per row of the slot that has the same name plus _data, and once if
// there is no such slot.
class TestErsetzungsregel : public QObject {
    Q_OBJECT

    FrischeSpeicher m_speicher;

private Q_SLOTS:
    void anwenden_data()
    {
        QTest::addColumn<Regeln>("regeln");
        // Language, text and expected result are all QString and are matched by position, so a row
        // that swaps two of them still compiles and runs.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");

        // Matching ignores case, umlauts included, while the target goes in as written.
        const Regeln und{regel(u"kaufmännisches Und"_s, u"&"_s)};
        QTest::addRow("symbol") << und << u"de-DE"_s << u"Müller kaufmännisches Und Söhne"_s << u"Müller & Söhne"_s;
        QTest::addRow("grossbuchstaben") << und << u"de-DE"_s << u"Müller KAUFMÄNNISCHES UND Söhne"_s
                                         << u"Müller & Söhne"_s;

        // The target starts with a small letter and gets a capital only where the match begins a
        // sentence: at the start of the text, after a full stop, a line break or a colon, but not
        // after a comma.
        const Regeln zB{regel(u"zb"_s, u"zum beispiel"_s)};
        QTest::addRow("satzanfang textbeginn") << zB << u"de-DE"_s << u"zb das"_s << u"Zum beispiel das"_s;
        QTest::addRow("satzanfang nach punkt") << zB << u"de-DE"_s << u"Gut. zb das"_s << u"Gut. Zum beispiel das"_s;
        QTest::addRow("satzanfang nach zeile") << zB << u"de-DE"_s << u"Gut\nzb das"_s << u"Gut\nZum beispiel das"_s;
        // Both blanks between the colon and the match are skipped when looking back, and both stay
        // in the result.
        QTest::addRow("satzanfang nach doppelpunkt") << zB << u"de-DE"_s << u"So:  zb"_s << u"So:  Zum beispiel"_s;
        QTest::addRow("nach komma klein") << zB << u"de-DE"_s << u"Gut, zb das"_s << u"Gut, zum beispiel das"_s;
        // The quotation mark touches the match with no blank between them, so this is no sentence
        // start, just like the row "geklebt" in satzanfang_data.
        QTest::addRow("nach anfuehrung klein") << zB << u"de-DE"_s << u"Er sagte „zb"_s << u"Er sagte „zum beispiel"_s;

        // The match opens the text, yet the small i stays, as it does for "eBay" in
        // grossschreibung.
        const Regeln marke{regel(u"ei fon"_s, u"iPhone"_s)};
        QTest::addRow("marke bleibt") << marke << u"de-DE"_s << u"ei fon kaufen"_s << u"iPhone kaufen"_s;

        const Regeln tilde{regel(u"Tilde"_s, u"~"_s)};
        QTest::addRow("wortgrenze") << tilde << u"de-DE"_s << u"Tilde und Tildenzeichen"_s << u"~ und Tildenzeichen"_s;
        // A boundary is asked for only on a side where the form has a word character. "#" has none
        // on either side, so it matches between two letters.
        const Regeln raute{regel(u"#"_s, u"Raute"_s)};
        QTest::addRow("ohne grenze am zeichen") << raute << u"de-DE"_s << u"a#b"_s << u"aRauteb"_s;
        // "Punkt." starts with a letter and ends with a sign, so only its front needs a boundary.
        // "EndPunkt." and "xPunkt." fail there, while "Punkt.x" in the next row matches although a
        // letter follows directly.
        const Regeln punkt{regel(u"Punkt."_s, u"."_s)};
        QTest::addRow("grenze nur vorn") << punkt << u"de-DE"_s << u"EndPunkt. xPunkt.y"_s << u"EndPunkt. xPunkt.y"_s;
        QTest::addRow("grenze vorn trifft") << punkt << u"de-DE"_s << u"Ende Punkt.x"_s << u"Ende .x"_s;

        // The main form and its variant lead to the same target, here both within one text.
        const Regeln at{regel(u"at-Zeichen"_s, u"@"_s, QStringList{u"at Zeichen"_s})};
        QTest::addRow("variante") << at << u"de-DE"_s << u"anna at-Zeichen web at Zeichen de"_s << u"anna @ web @ de"_s;
        // Blanks and line breaks around a form are trimmed before it is matched; otherwise "Tilde"
        // at the end of the text would not be found.
        QTest::addRow("form mit blanks") << Regeln{regel(u"  Tilde \n"_s, u"~"_s)} << u"de-DE"_s << u"eine Tilde"_s
                                         << u"eine ~"_s;
        // The seeded symbol names stay words where they are plainly a noun or a name; spoken alone
        // they are the symbol. A rule the user wrote or changed applies as written.
        const Regeln saat = StarterWortschatz::saaten().first().regeln;
        QTest::addRow("saat name nach verwandtem")
            << saat << u"de-DE"_s << u"Tante Tilde kommt morgen"_s << u"Tante Tilde kommt morgen"_s;
        QTest::addRow("saat nomen nach artikel")
            << saat << u"de-DE"_s << u"die Tilde steht über dem n"_s << u"die Tilde steht über dem n"_s;
        QTest::addRow("saat nomen nach der")
            << saat << u"de-DE"_s << u"der Schrägstrich ist falsch herum"_s << u"der Schrägstrich ist falsch herum"_s;
        QTest::addRow("saat name nach titel")
            << saat << u"de-DE"_s << u"Frau Tilde und Herr Tilde"_s << u"Frau Tilde und Herr Tilde"_s;
        // Compare "drück Taste Tilde" below: both have a noun right before the word, but after a
        // word for a person it stays a name, and after "Taste" it becomes the sign.
        QTest::addRow("saat name nach person")
            << saat << u"de-DE"_s << u"meine Freundin Tilde kommt auch"_s << u"meine Freundin Tilde kommt auch"_s;
        // Nothing stands in front here, so the capitalised word behind has to mark the name.
        QTest::addRow("saat vorname vor nachname")
            << saat << u"de-DE"_s << u"Tilde Swinton spielt mit"_s << u"Tilde Swinton spielt mit"_s;
        // A capitalised word follows "Tilde" here as well, but it is itself a symbol name and so
        // no surname.
        QTest::addRow("saat vor symbol") << saat << u"de-DE"_s << u"Tilde Schrägstrich Dokumente"_s
                                         << u"~ / Dokumente"_s;
        // "Ausgang" is capitalised like a surname, yet that does not hold "Schrägstrich" back as
        // it holds back "Tilde".
        QTest::addRow("saat zwischen nomen")
            << saat << u"de-DE"_s << u"Eingang Schrägstrich Ausgang"_s << u"Eingang / Ausgang"_s;
        QTest::addRow("saat nach nomen ohne artikel")
            << saat << u"de-DE"_s << u"drück Taste Tilde"_s << u"drück Taste ~"_s;
        QTest::addRow("saat allein") << saat << u"de-DE"_s << u"Tilde"_s << u"~"_s;
        // Three symbol names in one dictated line become signs, while "Punkt" comes out as a word.
        QTest::addRow("saat gesprochen") << saat << u"de-DE"_s
                                         << u"home Schrägstrich anna, anna at-Zeichen web Punkt de, Tilde"_s
                                         << u"home / anna, anna @ web Punkt de, ~"_s;
        // The comma cuts the article off from the word: "die Tilde" stays as it is, "die, Tilde"
        // becomes the sign.
        QTest::addRow("saat nach zeichen") << saat << u"de-DE"_s << u"die, Tilde"_s << u"die, ~"_s;
        // Form and target are those of the seeded rule, so the check for nouns still applies and
        // covers the added variant too: the first "Welle" follows an article and stays, the second
        // follows a comma and is replaced.
        QTest::addRow("saat mit eigener variante") << Regeln{regel(u"Tilde"_s, u"~"_s, QStringList{u"Welle"_s})}
                                                   << u"de-DE"_s << u"die Welle, Welle"_s << u"die Welle, ~"_s;
        // Same form with another target, so this is the user's own rule and it replaces even after
        // an article.
        QTest::addRow("eigene regel nach artikel")
            << Regeln{regel(u"Tilde"_s, u"≈"_s)} << u"de-DE"_s << u"die Tilde"_s << u"die ≈"_s;

        // Turkish: dotted and dotless i follow the Turkish mapping, no case-insensitive option.
        const Regeln istanbul{regel(u"istanbul"_s, u"İstanbul"_s)};
        QTest::addRow("tuerkisch grosses İ") << istanbul << u"tr-TR"_s << u"İSTANBUL gut"_s << u"İstanbul gut"_s;
        QTest::addRow("tuerkisch I ist ı") << istanbul << u"tr-TR"_s << u"ISTANBUL gut"_s << u"ISTANBUL gut"_s;
        QTest::addRow("deutsch I ist i") << istanbul << u"de-DE"_s << u"ISTANBUL gut"_s << u"İstanbul gut"_s;
        const Regeln tuerkischKlein{regel(u"ılık"_s, u"warm"_s)};
        QTest::addRow("tuerkisch ı") << tuerkischKlein << u"tr-TR"_s << u"çok ILIK su"_s << u"çok warm su"_s;

        // Scripts without word boundaries.
        const Regeln tokio{regel(u"東京"_s, u"Tokio"_s)};
        // The match lies inside a longer run of characters. Japanese asks for no boundary and
        // replaces it; German asks for one, and there is none between two ideographs.
        QTest::addRow("japanisch ohne grenzen") << tokio << u"ja-JP"_s << u"東京都に"_s << u"Tokio都に"_s;
        QTest::addRow("deutsch mit grenzen") << tokio << u"de-DE"_s << u"東京都に"_s << u"東京都に"_s;

        // NFC: untouched without a match, composed as a whole with one.
        const Regeln ecole{regel(u"ecole"_s, u"École"_s)};
        QTest::addRow("ohne treffer nicht nfc") << ecole << u"fr-FR"_s << u"Cafe\u0301"_s << u"Cafe\u0301"_s;
        QTest::addRow("mit treffer nfc") << ecole << u"fr-FR"_s << u"Cafe\u0301 ecole"_s << u"Caf\u00E9 École"_s;
        // The form is decomposed and the text composed, so they meet only if the form is
        // normalised as well.
        QTest::addRow("form zerlegt") << Regeln{regel(u"Cafe\u0301"_s, u"Bistro"_s)} << u"de-DE"_s << u"im Caf\u00E9"_s
                                      << u"im Bistro"_s;

        // Rules run in list order, each on the result of the one before: "eins" becomes "zwei",
        // which the second rule turns into "drei". Reordering a list can therefore change its
        // result.
        QTest::addRow("verkettung") << Regeln{regel(u"eins"_s, u"zwei"_s), regel(u"zwei"_s, u"drei"_s)} << u"de-DE"_s
                                    << u"nur eins"_s << u"nur drei"_s;
        QTest::addRow("leere liste") << Regeln{} << u"de-DE"_s << u"Text"_s << u"Text"_s;
        // Since matching ignores case, this rule would otherwise raise "tilde" to "Tilde"; a form
        // equal to its target changes nothing.
        QTest::addRow("form gleich ziel")
            << Regeln{regel(u"Tilde"_s, u"Tilde"_s)} << u"de-DE"_s << u"tilde"_s << u"tilde"_s;
        // Both the form and the variant are empty once trimmed and have to be dropped, because an
        // empty pattern matches at every position.
        QTest::addRow("leere formen") << Regeln{regel(u"  "_s, u"x"_s, QStringList{QString()})} << u"de-DE"_s
                                      << u"a b"_s << u"a b"_s;
        // The plus signs are matched literally, and as the form ends in a sign it needs no
        // boundary behind it. The single C later in the text is no match.
        QTest::addRow("metazeichen") << Regeln{regel(u"C++"_s, u"C plus plus"_s)} << u"de-DE"_s << u"in C++ und C"_s
                                     << u"in C plus plus und C"_s;
        // Notation for captured groups in a target is plain text and reaches the result character
        // by character.
        QTest::addRow("ersatz woertlich")
            << Regeln{regel(u"geld"_s, u"$1 \\0"_s)} << u"de-DE"_s << u"kein geld"_s << u"kein $1 \\0"_s;
    }

    void anwenden()
    {
        QFETCH(Regeln, regeln);
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(Ersetzungsregel::anwenden(regeln, text, Sprachprofil(sprache)), erwartet);
    }

    // The patterns behind anwenden: wortMuster escapes the form and puts \b on each side that has
    // a word character, and faltungsMuster also spells out both cases of every letter.
    void musterFormen()
    {
        const Sprachprofil de(u"de-DE"_s);
        QCOMPARE(Ersetzungsregel::wortMuster(u"a.b"_s, de), u"\\ba\\.b\\b");
        QCOMPARE(Ersetzungsregel::wortMuster(u"#"_s, de), u"\\#");
        // Chinese is written without word boundaries, so only the escaping is left.
        QCOMPARE(Ersetzungsregel::wortMuster(u"a.b"_s, Sprachprofil(u"zh"_s)), u"a\\.b");
        // Each letter becomes a class of its small and capital form, and the digit stays single.
        // This replaces the case-insensitive option, which would pair i with I; in the next line i
        // is paired with İ instead.
        QCOMPARE(Ersetzungsregel::faltungsMuster(u"ab1"_s, Sprachprofil(u"tr"_s)), u"\\b[aA][bB]1\\b");
        QCOMPARE(Ersetzungsregel::faltungsMuster(u"i"_s, Sprachprofil(u"tr"_s)), u"\\b[iİ]\\b");
        // For Turkish and Azerbaijani the language alone decides, even for a form without any i.
        QVERIFY(Ersetzungsregel::brauchtSprachFaltung(u"abc"_s, Sprachprofil(u"tr"_s)));
        QVERIFY(Ersetzungsregel::brauchtSprachFaltung(u"abc"_s, Sprachprofil(u"az"_s)));
        QVERIFY(!Ersetzungsregel::brauchtSprachFaltung(u"Grüße"_s, de));
        QVERIFY(!Ersetzungsregel::brauchtSprachFaltung(u"abc"_s, de));
        // Lithuanian keeps a dot above under lower-casing of accented capitals.
        QVERIFY(Ersetzungsregel::brauchtSprachFaltung(u"Ì"_s, Sprachprofil(u"lt"_s)));
    }

    // The position p counts UTF-16 units and names the place where a match begins; the test looks
    // back from there.
    void satzanfang_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("p");
        QTest::addColumn<bool>("anfang");
        QTest::addRow("textbeginn") << u"x"_s << 0 << true;
        QTest::addRow("nur blank davor") << u" x"_s << 1 << true;
        QTest::addRow("geklebt") << u"(x"_s << 1 << false;
        QTest::addRow("nach punkt") << u"a. x"_s << 3 << true;
        // U+0589 is the Armenian full stop, so sentence ends are not limited to the Latin marks.
        QTest::addRow("nach armenischem punkt") << u"a\u0589 x"_s << 3 << true;
        QTest::addRow("nach komma") << u"a, x"_s << 3 << false;
        // A line break starts a sentence by itself, without a blank after it.
        QTest::addRow("zeile") << u"a\nx"_s << 2 << true;
        // Looking back from 4 passes the blanks at 3 and 2 and meets the line break at 1.
        QTest::addRow("blanks dann zeile") << u"a\n  x"_s << 4 << true;
        // The emoji takes two units and the blank one, which puts the x at 3.
        QTest::addRow("nach emoji") << u"😀 x"_s << 3 << false;
        QTest::addRow("nur blanks") << u"   x"_s << 3 << true;
        // A position past the end is clamped before anything is read, also in an empty text.
        QTest::addRow("leer, hinter dem ende") << QString() << 5 << true;
        // The text has three units, so 9 becomes 3; looking back over the blank then finds the
        // full stop.
        QTest::addRow("hinter dem ende") << u"a. "_s << 9 << true;
    }

    void satzanfang()
    {
        QFETCH(QString, text);
        QFETCH(int, p);
        QFETCH(bool, anfang);
        QCOMPARE(Ersetzungsregel::istSatzanfang(text, p), anfang);
    }

    void grossschreibung()
    {
        const Sprachprofil de(u"de-DE"_s);
        QCOMPARE(Ersetzungsregel::grossschreibungUebernehmen(u"über"_s, de), u"Über");
        // A word with a capital further in keeps its small first letter.
        QCOMPARE(Ersetzungsregel::grossschreibungUebernehmen(u"eBay"_s, de), u"eBay");
        QCOMPARE(Ersetzungsregel::grossschreibungUebernehmen(QString(), de), QString());
        // The capital comes from the language's mapping; a plain mapping would give "Ist".
        QCOMPARE(Ersetzungsregel::grossschreibungUebernehmen(u"ist"_s, Sprachprofil(u"tr"_s)), u"İst");
    }

    // ---- Stored form ----

    void jsonRundreise()
    {
        // The three rules cover the three states of varianten: filled, absent and empty. The
        // stored form has to keep all of them apart.
        const Regeln regeln{regel(u"at-Zeichen"_s, u"@"_s, QStringList{u"at Zeichen"_s}),
                            regel(u"Schrägstrich"_s, u"/"_s), regel(u"leer"_s, u"x"_s, QStringList{})};
        const QByteArray json = Ersetzungsregel::kodieren(regeln);
        const QJsonArray liste = QJsonDocument::fromJson(json).array();
        QCOMPARE(liste.size(), 3);
        QCOMPARE(liste[0].toObject().value(u"varianten"_s).toArray().size(), 1);
        QVERIFY(!liste[1].toObject().contains(u"varianten"_s)); // absent is not written
        QVERIFY(liste[2].toObject().value(u"varianten"_s).isArray());
        QVERIFY(!json.contains('\n')); // compact
        const auto gelesen = Ersetzungsregel::dekodieren(json);
        QVERIFY(gelesen.vollstaendig());
        QCOMPARE(gelesen.regeln, regeln);
        // Shows that the comparison above means something: equality tells absent variants from an
        // empty list, so losing that difference in the stored form would have failed it.
        QVERIFY(!(regeln[1] == regel(u"Schrägstrich"_s, u"/"_s, QStringList{})));
    }

    void fremdesJsonLesen()
    {
        // What a phone companion may write: null for absent, extra keys.
        const auto gelesen = Ersetzungsregel::dekodieren(
            R"([{"von":"a","zu":"b","varianten":null,"id":7},{"zu":"d","von":"c","varianten":["e"]}])");
        // A null list of variants, an unknown key and a different key order do not count as
        // damage.
        QVERIFY(gelesen.vollstaendig());
        QCOMPARE(gelesen.regeln, (Regeln{regel(u"a"_s, u"b"_s), regel(u"c"_s, u"d"_s, QStringList{u"e"_s})}));
    }

    void unlesbareElemente_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("gelesen");
        // Counts dropped elements; -1 means the value as a whole was no JSON list, so nothing in
        // it could be read element by element.
        QTest::addColumn<int>("uebersprungen");
        QTest::addRow("ohne zu") << QByteArray(R"([{"von":"a","zu":"b"},{"von":"c"},{"von":"e","zu":"f"}])") << 2 << 1;
        QTest::addRow("falscher typ") << QByteArray(R"([{"von":1,"zu":"b"},{"von":"c","zu":"d"}])") << 1 << 1;
        // Damage inside varianten drops the whole rule; it is not kept without its variants.
        QTest::addRow("variante keine liste") << QByteArray(R"([{"von":"a","zu":"b","varianten":"x"}])") << 0 << 1;
        QTest::addRow("variante kein text") << QByteArray(R"([{"von":"a","zu":"b","varianten":["x",2]}])") << 0 << 1;
        QTest::addRow("element keine tabelle") << QByteArray(R"([3,{"von":"a","zu":"b"}])") << 1 << 1;
        QTest::addRow("kaputt") << QByteArray(R"([{"von":"a")") << 0 << -1;
        QTest::addRow("keine liste") << QByteArray(R"({"von":"a","zu":"b"})") << 0 << -1;
    }

    void unlesbareElemente()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, gelesen);
        QFETCH(int, uebersprungen);
        const auto ergebnis = Ersetzungsregel::dekodieren(json);
        QCOMPARE(ergebnis.regeln.size(), gelesen);
        QCOMPARE(ergebnis.uebersprungen, uebersprungen);

        // One bad element does not make the list read as empty.
        auto speicher = m_speicher.neu();
        speicher->set(Ersetzungsregel::schluessel, json);
        QCOMPARE(Ersetzungsregel::laden(*speicher).size(), gelesen);
    }

    void ladenUndSpeichern()
    {
        auto speicher = m_speicher.neu();
        // A key that was never set reads as an empty list.
        QVERIFY(Ersetzungsregel::laden(*speicher).isEmpty());
        const Regeln regeln{regel(u"Tilde"_s, u"~"_s), regel(u"at"_s, u"@"_s, QStringList{u"ät"_s})};
        Ersetzungsregel::speichern(regeln, *speicher);
        // The list is stored as bytes, not as a string; falscherTypWirdAufbewahrt shows what
        // happens to a string under this key.
        QCOMPARE(speicher->type(Ersetzungsregel::schluessel), UserDefaults::Type::Data);
        QCOMPARE(Ersetzungsregel::laden(*speicher), regeln);
        // Clean data is replaced without a backup.
        Ersetzungsregel::speichern({}, *speicher);
        QVERIFY(Ersetzungsregel::laden(*speicher).isEmpty());
        // The first backup uses the prefix itself as its key, without a number, so this one check
        // is enough.
        QVERIFY(!speicher->isStored(Ersetzungsregel::sicherungsPraefix));
    }

    void unlesbaresWirdAufbewahrt()
    {
        auto speicher = m_speicher.neu();
        const QByteArray kaputt = R"([{"von":"a","zu":"b"},{"von":"c"}])";
        speicher->set(Ersetzungsregel::schluessel, kaputt);

        // Loading skips the element without a target and leaves the stored bytes as they are; it
        // is the save below that would lose them.
        Regeln regeln = Ersetzungsregel::laden(*speicher);
        QCOMPARE(regeln.size(), 1);
        regeln.append(regel(u"x"_s, u"y"_s));
        Ersetzungsregel::speichern(regeln, *speicher);
        // The backup holds the raw bytes from before the save, including the element that could
        // not be read.
        QCOMPARE(speicher->data(Ersetzungsregel::sicherungsPraefix), std::optional<QByteArray>(kaputt));
        QCOMPARE(Ersetzungsregel::laden(*speicher), regeln);

        // Another unreadable value later goes to the next free key; the first backup stays.
        const QByteArray andersKaputt = "nicht json";
        speicher->set(Ersetzungsregel::schluessel, andersKaputt);
        // The first save finds the unreadable value, backs it up and replaces it. The second finds
        // clean data and must add no backup, which the check for "-3" below confirms.
        Ersetzungsregel::speichern(regeln, *speicher);
        Ersetzungsregel::speichern(regeln, *speicher);
        QCOMPARE(speicher->data(Ersetzungsregel::sicherungsPraefix), std::optional<QByteArray>(kaputt));
        QCOMPARE(speicher->data(Ersetzungsregel::sicherungsPraefix + u"-2"_s), std::optional<QByteArray>(andersKaputt));
        QVERIFY(!speicher->isStored(Ersetzungsregel::sicherungsPraefix + u"-3"_s));

        // The log must give the counts of skipped and read elements and name the backup key, so
        // that a user's lost rule can be traced.
        QFile log(DiagnoseLog::aktuelleDatei());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString zeilen = QString::fromUtf8(log.readAll());
        QVERIFY(zeilen.contains(u"Ersetzungsregeln: 1 unlesbare Einträge übersprungen, 1 gelesen"_s));
        QVERIFY(zeilen.contains(u"aufbewahrt unter ersetzungsregeln_v1.unlesbar-2"_s));
    }

    void falscherTypWirdAufbewahrt()
    {
        auto speicher = m_speicher.neu();
        // The JSON is valid, but it is stored as a string where bytes are expected, so it reads as
        // empty and counts as unreadable.
        speicher->set(Ersetzungsregel::schluessel, u"[{\"von\":\"a\",\"zu\":\"b\"}]"_s);
        QVERIFY(Ersetzungsregel::laden(*speicher).isEmpty());
        Ersetzungsregel::speichern({regel(u"c"_s, u"d"_s)}, *speicher);
        // The backup keeps the type as well: it is read back as a string.
        QCOMPARE(speicher->string(Ersetzungsregel::sicherungsPraefix),
                 std::optional<QString>(u"[{\"von\":\"a\",\"zu\":\"b\"}]"_s));
    }
};

// A class with Q_OBJECT in a source file needs its moc output included in that same file, hence
// the line below.
WORTFANG_TEST_MAIN(TestErsetzungsregel)
#include "tst_Ersetzungsregel.moc"
