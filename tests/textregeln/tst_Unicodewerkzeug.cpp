/*
 * Checks the Unicode tools one after another: pattern search and replacement, splitting into
 * user-perceived characters, character classes, case mapping and composition, and locale names.
 * The slots build their own inputs and share no state, so they can be run singly. Two ways of
 * counting meet here: pattern ranges and string sizes are in UTF-16 units, whereas the Grapheme
 * functions count whole characters, which may span many units. Many expected values differ only in
 * invisible or combining characters, so these are mostly written as escapes and should stay that
 * way when rows are edited.
 */
#include "TestMain.h"

#include "textregeln/Gebietsschema.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

#include <QThread>

using namespace Qt::StringLiterals;

class TestUnicodewerkzeug : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- Muster ----

    void trefferInUtf16()
    {
        // An emoji is two UTF-16 units; ranges must count units, not characters.
        const QString text = u"😀 Hallo Welt"_s;
        // The emoji takes units 0 and 1 and the blank unit 2, so "Hal" starts at 3 with length 3.
        // gruppen() leaves out the whole match and reports 2; asking for group 3 gives an invalid
        // range.
        const Muster muster(u"(Hal)(lo)?"_s);
        const auto t = muster.suchen(text);
        QVERIFY(t);
        QCOMPARE(t->anfang(), 3);
        QCOMPARE(t->bereich(1), (Bereich{3, 3}));
        QCOMPARE(t->in(text, 2), u"lo");
        QCOMPARE(t->gruppen(), 2);
        QVERIFY(!t->bereich(3).gueltig());
    }

    void nichtTeilnehmendeGruppe()
    {
        // The match succeeds although group 1 took no part, so callers must test the group's range
        // separately. The temporary pattern is gone once this statement ends, so the result must
        // stay usable without it.
        const auto t = Muster(u"a(b)?c"_s).suchen(u"xac");
        QVERIFY(t);
        QVERIFY(!t->bereich(1).gueltig());
        QVERIFY(t->in(u"xac", 1).isEmpty());
    }

    void icuSemantik_data()
    {
        QTest::addColumn<QString>("muster");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("findet");
        // \b follows ICU's simple word boundaries: a letter with umlaut is a word character.
        QTest::addRow("wortgrenze nach umlaut") << u"\\bTür\\b"_s << u"die Tür."_s << true;
        // The "n" after "Tilde" is a word character, so there is no boundary and the longer word
        // is left alone.
        QTest::addRow("keine grenze im wort") << u"\\bTilde\\b"_s << u"Tildenzeichen"_s << false;
        // \s includes the no-break space and line separators.
        QTest::addRow("geschuetztes leerzeichen") << u"a\\sb"_s << u"a\u00A0b"_s << true;
        QTest::addRow("zeilentrenner") << u"a\\sb"_s << u"a\u2028b"_s << true;
        // Case-insensitive matching folds fully: ß matches ss.
        QTest::addRow("volle faltung") << u"(?i)strasse"_s << u"Straße"_s << true;
        QTest::addRow("eigenschaften") << u"^\\p{Lu}\\p{Ll}+$"_s << u"Émile"_s << true;
        // The lookbehind refuses the hit because a letter stands directly before "komma".
        QTest::addRow("rueckblick") << u"(?<![\\p{L}])komma"_s << u"xkomma"_s << false;
    }

    void icuSemantik()
    {
        QFETCH(QString, muster);
        QFETCH(QString, text);
        QFETCH(bool, findet);
        const Muster m(muster);
        // An invalid pattern finds nothing, so without this check the rows expecting false would
        // pass for the wrong reason.
        QVERIFY2(m.gueltig(), qPrintable(m.fehler()));
        QCOMPARE(m.findet(text), findet);
    }

    void ungueltigesMusterTutNichts()
    {
        // A broken pattern behaves as one that never matches: searching finds nothing and
        // replacing returns the input, so callers lose no text. The default-constructed pattern
        // counts as invalid too.
        const Muster m(u"(ungeschlossen"_s);
        QVERIFY(!m.gueltig());
        QVERIFY(!m.fehler().isEmpty());
        QVERIFY(!m.findet(u"ungeschlossen"));
        QVERIFY(m.alle(u"x").isEmpty());
        const QString text = u"bleibt"_s;
        QCOMPARE(m.ersetzen(text, u"x"_s), text);
        QVERIFY(!Muster().gueltig());
    }

    void vorlagen_data()
    {
        QTest::addColumn<QString>("muster");
        QTest::addColumn<QString>("vorlage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("gruppe") << u"(\\w+)\\.\\s+Komma"_s << u"$1,"_s << u"Ja. Komma und"_s << u"Ja, und"_s;
        // After C++ unescaping the template is \$1, where the backslash makes the dollar literal;
        // the pattern has no group that could be inserted.
        QTest::addRow("dollar woertlich") << u"x"_s << u"\\$1"_s << u"axb"_s << u"a$1b"_s;
        QTest::addRow("alle treffer") << u"a"_s << u"[$0]"_s << u"banana"_s << u"b[a]n[a]n[a]"_s;
        // x* matches the empty string before "a", before "b" and at the end, which gives three
        // dashes. The search has to move on after an empty match or it would never finish.
        QTest::addRow("leere treffer") << u"x*"_s << u"-"_s << u"ab"_s << u"-a-b-"_s;
    }

    void vorlagen()
    {
        QFETCH(QString, muster);
        QFETCH(QString, vorlage);
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        // Starting at -1 shows that the call really writes the count.
        qsizetype anzahl = -1;
        QCOMPARE(Muster(muster).ersetzen(text, vorlage, &anzahl), erwartet);
        QVERIFY(anzahl > 0);
    }

    void ohneTrefferUnveraendert()
    {
        // Without a match the count must still be set, to 0, and "$1" must leave no trace in the
        // text.
        qsizetype anzahl = -1;
        const QString text = u"nichts"_s;
        QCOMPARE(Muster(u"x"_s).ersetzenWoertlich(text, u"$1"_s, &anzahl), text);
        QCOMPARE(anzahl, 0);
    }

    void woertlichErsetzen()
    {
        // Literal replacements must not interpret "$" or "\".
        QCOMPARE(Muster(u"Dollar"_s).ersetzenWoertlich(u"ein Dollar"_s, u"$\\1"_s), u"ein $\\1");
        // vorlageMaskieren is the counterpart for ersetzen, which does read templates: after
        // masking, the dollar and the trailing backslash arrive unchanged although the pattern has
        // a group 1.
        QCOMPARE(Muster(u"(\\d)"_s).ersetzen(u"a1"_s, Muster::vorlageMaskieren(u"$1\\")), u"a$1\\");
    }

    void ersetzenMitRechnung()
    {
        const QString text = u"eins zwei drei"_s;
        // The callback runs once per match and its return value takes the match's place; the three
        // words are four units long, hence three times "4".
        const QString neu =
            Muster(u"\\w+"_s).ersetzenMit(text, [&](const Treffer& t) { return QString::number(t.bereich().laenge); });
        QCOMPARE(neu, u"4 4 4");
    }

    void maskierenIstWoertlich()
    {
        // Every ASCII mark and a few others must match only themselves, inside and outside sets.
        QString alle;
        // 0x21 to 0x7E is printable ASCII without the blank; letters and digits are filtered out
        // because they need no escaping.
        for (char16_t c = 0x21; c < 0x7F; ++c) {
            if (!QChar(c).isLetterOrNumber())
                alle += QChar(c);
        }
        alle += u" äß\u2011…"_s;
        const Muster ganz(u"^"_s + Muster::maskieren(alle) + u"$"_s);
        QVERIFY2(ganz.gueltig(), qPrintable(ganz.fehler()));
        QVERIFY(ganz.findet(alle));
        QVERIFY(!ganz.findet(QString(alle + u"x"_s)));
        // Walking by QChar is enough since these characters all fit in one UTF-16 unit; an emoji
        // added to the list would be torn into surrogates.
        for (const QChar c : alle) {
            const Muster menge(u"^["_s + Muster::maskieren(QString(c)) + u"]$"_s);
            QVERIFY2(menge.gueltig(), qPrintable(QString(c)));
            QVERIFY(menge.findet(QString(c)));
            // "a" is not among the tested characters, so a set that accepts it has been widened by
            // the escaping.
            QVERIFY2(!menge.findet(u"a"_s), qPrintable(QString(c)));
        }
        // Letters and blanks pass through unescaped.
        QCOMPARE(Muster::maskieren(u"neue zeile"), u"neue zeile");
    }

    void gespeichertTeiltUndUnterscheidetOptionen()
    {
        // Pointers are compared, not contents: equal pattern and options must hand out the same
        // object, while a different option needs its own. Otherwise a case-insensitive request
        // could change how "abc" matches elsewhere.
        const auto a = Muster::gespeichert(u"abc"_s);
        const auto b = Muster::gespeichert(u"abc"_s);
        const auto c = Muster::gespeichert(u"abc"_s, Muster::Option::grossKleinEgal);
        QCOMPARE(a.get(), b.get());
        QVERIFY(a.get() != c.get());
        QVERIFY(!a->findet(u"ABC"));
        QVERIFY(c->findet(u"ABC"));
    }

    void nebenlaeufigGeteilt()
    {
        // One compiled pattern, matched from several threads at once.
        static const Muster muster(u"(\\p{L}+)\\s+komma"_s);
        QList<QThread*> threads;
        // The workers only count mismatches. QCOMPARE would merely return from the lambda, so the
        // verdict is given on the test's own thread.
        QAtomicInt fehler = 0;
        for (int i = 0; i < 4; ++i) {
            threads.append(QThread::create([&] {
                for (int n = 0; n < 2000; ++n) {
                    if (muster.ersetzen(u"ja komma nein"_s, u"$1,"_s) != u"ja, nein")
                        fehler.ref();
                    // Four UTF-16 units but two characters; this runs in the same loop so that
                    // pattern and character splitting are used side by side.
                    if (Grapheme::anzahl(u"a\u0308😀") != 2)
                        fehler.ref();
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            // Waiting has to come first: a QThread must not be deleted while running, and the
            // lambdas hold a reference to the local counter that is read afterwards.
            t->wait();
            delete t;
        }
        QCOMPARE(fehler.loadRelaxed(), 0);
    }

    // ---- Grapheme ----

    void grapheme_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("zeichen");
        QTest::addRow("leer") << QString() << QStringList();
        QTest::addRow("ascii") << u"ab"_s << QStringList{u"a"_s, u"b"_s};
        // CR followed by LF is one character, LF followed by CR is two, so these six units give
        // five characters.
        QTest::addRow("cr lf") << u"a\r\nb\n\r"_s << QStringList{u"a"_s, u"\r\n"_s, u"b"_s, u"\n"_s, u"\r"_s};
        QTest::addRow("kombinierend") << u"a\u0308b"_s << QStringList{u"a\u0308"_s, u"b"_s};
        QTest::addRow("hautton") << u"👍🏽!"_s << QStringList{u"👍🏽"_s, u"!"_s};
        // Regional indicators join in pairs from the left: four code points make two flags, not
        // one long cluster.
        QTest::addRow("flaggen") << u"🇩🇪🇫🇷"_s << QStringList{u"🇩🇪"_s, u"🇫🇷"_s};
        // Zero-width joiners bind the three people into a single character, so the "x" is the
        // second one.
        QTest::addRow("familie") << u"👨‍👩‍👧x"_s << QStringList{u"👨‍👩‍👧"_s, u"x"_s};
    }

    void grapheme()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, zeichen);
        QCOMPARE(Grapheme::zerlegen(text), zeichen);
        QCOMPARE(Grapheme::anzahl(text), zeichen.size());
        QCOMPARE(Grapheme::erstes(text).toString(), zeichen.value(0));
        // The guard is needed because last() must not be called on an empty list, whereas value(0)
        // above simply returns an empty string.
        QCOMPARE(Grapheme::letztes(text).toString(), zeichen.isEmpty() ? QString() : zeichen.last());
        const Graphemfolge folge(text);
        QCOMPARE(folge.size(), zeichen.size());
        for (qsizetype i = 0; i < folge.size(); ++i)
            QCOMPARE(folge[i].toString(), zeichen[i]);
        // The position one past the last character is the end of the text, so a range up to the
        // end needs no special case.
        QCOMPARE(folge.position(folge.size()), text.size());
    }

    void graphemeAbschneiden()
    {
        // One character is removed but two units go, the letter and its combining mark.
        QCOMPARE(Grapheme::ohneErste(u"a\u0308bc", 1), u"bc");
        QCOMPARE(Grapheme::ohneLetzte(u"ab👍🏽", 1), u"ab");
        QVERIFY(Grapheme::ohneLetzte(u"a", 1).isEmpty());
        // Asking for more characters than there are empties the text instead of failing.
        QVERIFY(Grapheme::ohneErste(u"ab", 5).isEmpty());
    }

    void erstesZeichenLangerCluster()
    {
        // A cluster longer than the look-ahead window is still found whole.
        const QString lang = u"a"_s + QString(40, QChar(0x0301)) + u"b"_s;
        // One letter and 40 combining accents make 41 units; the "b" must not be included.
        QCOMPARE(Grapheme::erstes(lang).size(), 41);
    }

    // ---- Zeichenklassen ----

    void klassen_data()
    {
        QTest::addColumn<uint>("zeichen");
        QTest::addColumn<QString>("klassen");
        // l = leerraum, u = zeilenumbruch, b = buchstabe, z = zahlzeichen, p = satzzeichen,
        // s = symbol, h = zeilenLeerraum, r = leerraumOderUmbruch
        QTest::addRow("blank") << 0x20u << u"lhr"_s;
        QTest::addRow("tab") << 0x09u << u"lhr"_s;
        QTest::addRow("lf") << 0x0Au << u"lur"_s;
        QTest::addRow("nel") << 0x85u << u"lur"_s;
        QTest::addRow("zeilentrenner") << 0x2028u << u"lur"_s;
        QTest::addRow("nbsp") << 0xA0u << u"lhr"_s;
        QTest::addRow("ä") << uint(u'ä') << u"b"_s;
        // Fractions and superscripts count as numbers too, so this class is wider than the decimal
        // digits.
        QTest::addRow("halb") << 0xBDu << u"z"_s;
        QTest::addRow("hoch zwei") << 0xB2u << u"z"_s;
        QTest::addRow("arabische ziffer") << 0x0663u << u"z"_s;
        QTest::addRow("gedankenstrich") << 0x2013u << u"p"_s;
        QTest::addRow("euro") << 0x20ACu << u"s"_s;
        QTest::addRow("plus") << uint(u'+') << u"s"_s;
        QTest::addRow("unterstrich") << uint(u'_') << u"p"_s;
        QTest::addRow("emoji") << 0x1F600u << u"s"_s;
        QTest::addRow("han") << 0x4E2Du << u"b"_s;
    }

    void klassen()
    {
        QFETCH(uint, zeichen);
        QFETCH(QString, klassen);
        const char32_t c = zeichen;
        // All eight classes are checked for every row, so a letter missing from the string is an
        // expectation as well: a line feed, for instance, must not count as zeilenLeerraum.
        QCOMPARE(Zeichenklassen::leerraum(c), klassen.contains(u'l'));
        QCOMPARE(Zeichenklassen::zeilenumbruch(c), klassen.contains(u'u'));
        QCOMPARE(Zeichenklassen::buchstabe(c), klassen.contains(u'b'));
        QCOMPARE(Zeichenklassen::zahlzeichen(c), klassen.contains(u'z'));
        QCOMPARE(Zeichenklassen::satzzeichen(c), klassen.contains(u'p'));
        QCOMPARE(Zeichenklassen::symbol(c), klassen.contains(u's'));
        QCOMPARE(Zeichenklassen::zeilenLeerraum(c), klassen.contains(u'h'));
        QCOMPARE(Zeichenklassen::leerraumOderUmbruch(c), klassen.contains(u'r'));
    }

    void grossKleinEinesZeichens()
    {
        QVERIFY(Zeichenklassen::istGross(u"Ä"));
        QVERIFY(Zeichenklassen::istGross(u"A\u0308")); // decomposed
        QVERIFY(Zeichenklassen::istKlein(u"a\u0308"));
        // A digit is neither upper nor lower case, so one answer cannot be derived by negating the
        // other.
        QVERIFY(!Zeichenklassen::istGross(u"1"));
        QVERIFY(!Zeichenklassen::istKlein(u"1"));
        QVERIFY(Zeichenklassen::istKlein(u"ß"));
    }

    void trimmen()
    {
        QCOMPARE(Zeichenklassen::ohneRand(u" \t\n\u2028Hallo Welt\u00A0\r\n"), u"Hallo Welt");
        // Trimming stops at the first character outside the class. The newline is outside this
        // one, so the blanks behind it stay and the text comes back unchanged.
        QCOMPARE(Zeichenklassen::trimmen(u"\n x \n", Zeichenklassen::zeilenLeerraum), u"\n x \n");
        QCOMPARE(Zeichenklassen::trimmen(u"„Ja!“", Zeichenklassen::satzzeichen), u"Ja");
        QCOMPARE(Zeichenklassen::ersterSkalar(u"😀x"), char32_t(0x1F600));
        QCOMPARE(Zeichenklassen::letzterSkalar(u"x😀"), char32_t(0x1F600));
        // Empty input yields 0, which callers have to tell apart from a real character themselves.
        QCOMPARE(Zeichenklassen::ersterSkalar(u""), char32_t(0));
    }

    void skalareErsetzen()
    {
        // A surrogate pair counts as one scalar; a lone surrogate stays as it is.
        QCOMPARE(Zeichenklassen::ersetzen(u"a😀b", Zeichenklassen::symbol, u"_"), u"a_b"_s);
        // A high surrogate without its partner. The comma after it must still be recognised and
        // removed, not swallowed as the second half of a pair.
        const QString einsam = u"a"_s + QChar(0xD800);
        const QString mitKomma = einsam + u",b";
        QCOMPARE(Zeichenklassen::ersetzen(mitKomma, Zeichenklassen::satzzeichen, {}), QString(einsam + u"b"));
        QCOMPARE(Zeichenklassen::ersetzen(u"", Zeichenklassen::symbol, u"_"), QString());
        QVERIFY(Zeichenklassen::blank(u'\t'));
        // blank is narrower than zeilenLeerraum, which the table above expects to include the
        // no-break space.
        QVERIFY(!Zeichenklassen::blank(0xA0));
        QVERIFY(!Zeichenklassen::blank(u'\n'));
    }

    // ---- Schreibung ----

    void fallAbbildung_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("klein");
        QTest::addColumn<QString>("gross");
        // Upper case can be longer than its source, here seven letters from six, so lengths and
        // positions must not be carried over.
        QTest::addRow("standard ß") << u"Straße"_s << QByteArray() << u"straße"_s << u"STRASSE"_s;
        QTest::addRow("standard i") << u"Ii"_s << QByteArray() << u"ii"_s << u"II"_s;
        QTest::addRow("standard punkt-i") << u"İ"_s << QByteArray() << u"i\u0307"_s << u"İ"_s;
        QTest::addRow("tuerkisch") << u"Iİıi"_s << QByteArray("tr_TR") << u"ıiıi"_s << u"IİIİ"_s;
        QTest::addRow("aserbaidschanisch") << u"I"_s << QByteArray("az") << u"ı"_s << u"I"_s;
        QTest::addRow("deutsch wie standard") << u"Iİ"_s << QByteArray("de_DE") << u"ii\u0307"_s << u"Iİ"_s;
        // The sigma at the end of the word gets its own lower-case form, so lowering needs the
        // whole word and cannot go letter by letter.
        QTest::addRow("griechisch schluss-sigma") << u"ΟΔΟΣ"_s << QByteArray() << u"οδος"_s << u"ΟΔΟΣ"_s;
    }

    void fallAbbildung()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, locale);
        QFETCH(QString, klein);
        QFETCH(QString, gross);
        QCOMPARE(Schreibung::klein(text, locale), klein);
        QCOMPARE(Schreibung::gross(text, locale), gross);
    }

    void titelEinesZeichens_data()
    {
        QTest::addColumn<QString>("zeichen");
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("titel");
        QTest::addRow("ü") << u"ü"_s << QByteArray("de_DE") << u"Ü"_s;
        // Title case gives "Ss", while anfangGross further down expects "SS" for the same letter;
        // the two functions are not interchangeable.
        QTest::addRow("ß") << u"ß"_s << QByteArray("de_DE") << u"Ss"_s;
        // This digraph has a title form of its own, distinct from its upper-case form.
        QTest::addRow("dz") << u"ǆ"_s << QByteArray() << u"ǅ"_s;
        QTest::addRow("tuerkisch i") << u"i"_s << QByteArray("tr_TR") << u"İ"_s;
        QTest::addRow("ziffer") << u"1"_s << QByteArray() << u"1"_s;
        // Ordinary title casing would lower the remaining letters and give "Ebay"; here they keep
        // their case.
        QTest::addRow("rest bleibt") << u"eBay"_s << QByteArray() << u"EBay"_s;
    }

    void titelEinesZeichens()
    {
        QFETCH(QString, zeichen);
        QFETCH(QByteArray, locale);
        QFETCH(QString, titel);
        QCOMPARE(Schreibung::titelZeichen(zeichen, locale), titel);
    }

    void anfangGross()
    {
        QCOMPARE(Schreibung::anfangGross(u"hallo Welt"_s), u"Hallo Welt");
        QCOMPARE(Schreibung::anfangGross(u"ßo"_s), u"SSo");
        QCOMPARE(Schreibung::anfangGross(u"1a"_s), u"1a");
        // Empty text has no first character to raise and must come back empty.
        QCOMPARE(Schreibung::anfangGross(QString()), QString());
    }

    void nfc()
    {
        // Six units with a separate accent become five once composed.
        const QString zerlegt = u"E\u0301cole"_s;
        QCOMPARE(Schreibung::nfc(zerlegt), u"\u00C9cole");
        QVERIFY(!Schreibung::istNfc(zerlegt));
        QVERIFY(Schreibung::istNfc(u"\u00C9cole"));
        // Already composed text is handed back without a copy.
        const QString fertig = u"Grüße"_s;
        QCOMPARE(Schreibung::nfc(fertig).constData(), fertig.constData());
        QCOMPARE(Schreibung::nfc(u"\uAC00"_s), u"\uAC00"); // Hangul stays composed
        // Two separate jamo combine into one syllable.
        QCOMPARE(Schreibung::nfc(u"\u1100\u1161"_s), u"\uAC00");
    }

    // ---- Gebietsschema ----

    void wahrscheinlicheTeile()
    {
        // Missing script and region are filled in: Taiwan implies traditional script, and plain
        // "de" gains both parts.
        QCOMPARE(Gebietsschema::wahrscheinlicheTeile(u"zh-TW"_s), u"zh-Hant-TW");
        QCOMPARE(Gebietsschema::wahrscheinlicheTeile(u"de"_s), u"de-Latn-DE");
        QCOMPARE(Gebietsschema::wahrscheinlicheSchrift(u"zh-HK"_s), u"Hant");
        QCOMPARE(Gebietsschema::wahrscheinlicheSchrift(u"sr"_s), u"Cyrl");
        // The reverse direction: the script is dropped because the region already implies it.
        QCOMPARE(Gebietsschema::knappsteForm(u"zh-Hant-TW"_s), u"zh-TW");
        // The underscore form is also what the Schreibung rows above pass as their locale.
        QCOMPARE(Gebietsschema::icuKennung(u"de-DE"_s), QByteArray("de_DE"));
    }

    void anzeigeName()
    {
        // The first argument is the locale to be named, the second the language the name is
        // written in. The region appears in brackets only if the code has one.
        QCOMPARE(Gebietsschema::anzeigeName(u"de-DE"_s, u"de"_s), u"Deutsch (Deutschland)");
        QCOMPARE(Gebietsschema::anzeigeName(u"fr"_s, u"de"_s), u"Französisch");
        QVERIFY(Gebietsschema::anzeigeName(QString(), u"de"_s).isEmpty());
    }
};

WORTFANG_TEST_MAIN(TestUnicodewerkzeug)
#include "tst_Unicodewerkzeug.moc"
