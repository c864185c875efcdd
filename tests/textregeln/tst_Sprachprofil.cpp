/*
 * Feeds language codes, among them oddly written and unreadable ones, to the profile type and
 * checks each field it derives. Several slots come in pairs: the one ending in _data fills a
 * table, and Qt Test then runs its partner once per row, which reads the columns by name with
 * QFETCH. The other slots are single checks on equality, the order of the Sprachreife values and
 * the matching of punctuation to a language. The last pair compares two words under a profile,
 * because upper and lower case depend on the language. The slots share no state, so they can run
 * in any order.
 */
#include "TestMain.h"

#include "textregeln/Sprachprofil.h"
#include "textregeln/WortschatzVergleich.h"

using namespace Qt::StringLiterals;

// Qt Test keeps table cells as meta-type values, so both enums must be registered before they can
// be a column or be fetched.
Q_DECLARE_METATYPE(Sprachreife)
Q_DECLARE_METATYPE(Schriftbau)

class TestSprachprofil : public QObject {
    Q_OBJECT

    static QString marken(const Anfuehrungszeichen& a) { return a.auf + a.zu + a.innenAuf + a.innenZu; }

private Q_SLOTS:
    // Each row streams its values in the order of the columns below, and profil() fetches them by
    // the same names and types. A new column therefore needs a value in each row, the loop at the
    // end included.
    void profil_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("kennung");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("schrift");
        QTest::addColumn<Sprachreife>("reife");
        QTest::addColumn<Schriftbau>("schriftbau");
        QTest::addColumn<QString>("anfuehrung");
        QTest::addColumn<bool>("fr");
        QTest::addColumn<bool>("es");

        // Four marks in the order in which marken() joins them: outer opening, outer closing,
        // inner opening, inner closing.
        const auto tief = u"\u201E\u201C\u201A\u2018"_s;
        const auto englisch = u"\u201C\u201D\u2018\u2019"_s;
        const auto guillemets = u"\u00AB\u00BB\u2039\u203A"_s;
        const auto ecken = u"\u300C\u300D\u300E\u300F"_s;
        const auto W = Schriftbau::wortgetrennt;
        const auto O = Schriftbau::ohneWortgrenzen;
        const auto A = Sprachreife::abgenommen;
        const auto E = Sprachreife::erkannt;
        const auto U = Sprachreife::ungeprueft;
        // Stands for a part the code does not have; profil() turns it into the demand that the
        // optional region holds nothing.
        const QString kein;

        QTest::addRow("de-DE") << u"de-DE"_s << u"de-DE"_s << u"DE"_s << kein << A << W << tief << false << false;
        // Separator, letter case and surrounding white space do not matter: this row and the next
        // two must end in the same kennung, "de-DE".
        QTest::addRow("de_DE") << u"de_DE"_s << u"de-DE"_s << u"DE"_s << kein << A << W << tief << false << false;
        QTest::addRow("DE-de") << u"DE-de"_s << u"de-DE"_s << u"DE"_s << kein << A << W << tief << false << false;
        QTest::addRow("blanks") << u"  de-de \n"_s << u"de-DE"_s << u"DE"_s << kein << A << W << tief << false << false;
        QTest::addRow("zh-Hant-TW") << u"zh-Hant-TW"_s << u"zh-Hant-TW"_s << u"TW"_s << u"Hant"_s << U << O << ecken
                                    << false << false;
        // Without a script the region decides the marks, so TW gives the corner marks while
        // schrift stays empty: the script is not filled in from the region.
        QTest::addRow("zh-TW") << u"zh-TW"_s << u"zh-TW"_s << u"TW"_s << kein << U << O << ecken << false << false;
        // A script that is given outweighs the region: Hans with TW takes the same marks as zh-CN.
        QTest::addRow("zh-Hans-TW") << u"zh-Hans-TW"_s << u"zh-Hans-TW"_s << u"TW"_s << u"Hans"_s << U << O << englisch
                                    << false << false;
        QTest::addRow("zh-CN") << u"zh-CN"_s << u"zh-CN"_s << u"CN"_s << kein << U << O << englisch << false << false;
        QTest::addRow("zh-hant") << u"zh-hant"_s << u"zh-Hant"_s << kein << u"Hant"_s << U << O << ecken << false
                                 << false;
        // A region may also be three digits, and it is kept as written.
        QTest::addRow("es-419") << u"es-419"_s << u"es-419"_s << u"419"_s << kein << U << W << guillemets << false
                                << true;
        QTest::addRow("pt-BR") << u"pt-BR"_s << u"pt-BR"_s << u"BR"_s << kein << U << W << englisch << false << false;
        // Bare "pt" gets the marks of pt-BR; only the pt-PT row expects guillemets.
        QTest::addRow("pt") << u"pt"_s << u"pt"_s << kein << kein << U << W << englisch << false << false;
        QTest::addRow("pt-PT") << u"pt-PT"_s << u"pt-PT"_s << u"PT"_s << kein << U << W << guillemets << false << false;
        QTest::addRow("en") << u"en"_s << u"en"_s << kein << kein << E << W << englisch << false << false;
        QTest::addRow("en-GB") << u"en-GB"_s << u"en-GB"_s << u"GB"_s << kein << E << W << englisch << false << false;
        QTest::addRow("fr-CA") << u"fr-CA"_s << u"fr-CA"_s << u"CA"_s << kein << U << W << guillemets << true << false;
        QTest::addRow("ja-JP") << u"ja-JP"_s << u"ja-JP"_s << u"JP"_s << kein << U << O << ecken << false << false;
        // Schriftbau and marks are independent of each other: "th" has no word boundaries but the
        // English marks, "ja-JP" has none either but the corner marks.
        QTest::addRow("th") << u"th"_s << u"th"_s << kein << kein << U << O << englisch << false << false;
        QTest::addRow("yue") << u"yue"_s << u"yue"_s << kein << kein << U << O << englisch << false << false;
        QTest::addRow("ko") << u"ko"_s << u"ko"_s << kein << kein << U << W << englisch << false << false;
        // The guillemets point inwards here, so the opening mark is the one that closes in the
        // table's other guillemet rows.
        QTest::addRow("da") << u"da-DK"_s << u"da-DK"_s << u"DK"_s << kein << U << W << u"\u00BB\u00AB\u203A\u2039"_s
                            << false << false;
        QTest::addRow("sv") << u"sv"_s << u"sv"_s << kein << kein << U << W << u"\u201D\u201D\u2019\u2019"_s << false
                            << false;
        QTest::addRow("pl") << u"pl-PL"_s << u"pl-PL"_s << u"PL"_s << kein << U << W << tief << false << false;
        // The four digits are neither script nor region and drop out of the kennung, which leaves
        // "de-CH".
        QTest::addRow("de-CH-1996") << u"de-CH-1996"_s << u"de-CH"_s << u"CH"_s << kein << A << W << tief << false
                                    << false;
        QTest::addRow("en-Latn-US-x-ab") << u"en-Latn-US-x-ab"_s << u"en-Latn-AB"_s << u"AB"_s << u"Latn"_s << E << W
                                         << englisch << false << false;
        // Codes that do not parse give the German profile.
        for (const QString& code : {u""_s, u"d"_s, u"deut"_s, u"d3"_s, u"ää"_s, u"-_-"_s})
            QTest::addRow("unlesbar '%s'", qPrintable(code))
                << code << u"de-DE"_s << u"DE"_s << kein << A << W << tief << false << false;
    }

    void profil()
    {
        QFETCH(QString, code);
        QFETCH(QString, kennung);
        QFETCH(QString, region);
        QFETCH(QString, schrift);
        QFETCH(Sprachreife, reife);
        QFETCH(Schriftbau, schriftbau);
        QFETCH(QString, anfuehrung);
        QFETCH(bool, fr);
        QFETCH(bool, es);

        const Sprachprofil p(code);
        QCOMPARE(p.kennung, kennung);
        // The expected language is cut from the expected kennung, so "zh-Hant-TW" asks for "zh"
        // and the table needs no column for it.
        QCOMPARE(p.sprachCode, kennung.section(u'-', 0, 0));
        QCOMPARE(p.regionCode.value_or(QString()), region);
        // value_or above makes a missing region and an empty one look alike; this line demands
        // that a missing region is really an empty optional.
        QCOMPARE(p.regionCode.has_value(), !region.isEmpty());
        QCOMPARE(p.schriftCode.value_or(QString()), schrift);
        QCOMPARE(p.reife, reife);
        QCOMPARE(p.schriftbau, schriftbau);
        QCOMPARE(marken(p.anfuehrung), anfuehrung);
        QCOMPARE(p.geschuetztesLeerzeichen, fr);
        QCOMPARE(p.eroeffnendeSatzzeichen, es);
    }

    void profileSindWerte()
    {
        // Equality works on the parsed result, not on the text that was passed in, and a
        // default-made profile equals the one for de-DE.
        QCOMPARE(Sprachprofil(u"de_de"_s), Sprachprofil(u"de-DE"_s));
        QCOMPARE(Sprachprofil(), Sprachprofil(u"de-DE"_s));
        // One differing region is enough to make two profiles of the same language unequal.
        QVERIFY(!(Sprachprofil(u"de-AT"_s) == Sprachprofil(u"de-DE"_s)));
        QCOMPARE(Sprachprofil(u"zh-Hant-TW"_s).locale(), QByteArray("zh_Hant_TW"));
    }

    void reifeOrdnung()
    {
        QVERIFY(Sprachreife::ungeprueft < Sprachreife::erkannt);
        QVERIFY(Sprachreife::erkannt < Sprachreife::abgenommen);
        // The numbers 0 to 2 are the valid range, with 2 the highest stage; the neighbours 3 and
        // -1 must give nothing instead of being clamped.
        QCOMPARE(sprachreifeAus(2), std::optional<Sprachreife>(Sprachreife::abgenommen));
        QVERIFY(!sprachreifeAus(3));
        QVERIFY(!sprachreifeAus(-1));
        QCOMPARE(alleSprachreifen().size(), 3u);
    }

    void basisSprache_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("basis");
        // Input without any letters, whether null, blank or a lone separator, falls back to "de".
        QTest::addRow("leer") << QString() << u"de"_s;
        QTest::addRow("blanks") << u"   "_s << u"de"_s;
        QTest::addRow("strich") << u"-"_s << u"de"_s;
        QTest::addRow("nb_NO") << u"nb_NO"_s << u"nb"_s;
        QTest::addRow("EN_us") << u" EN_us "_s << u"en"_s;
        QTest::addRow("xyz-1") << u"xyz-1"_s << u"xyz"_s;
        // A leading separator is skipped. Taking the empty part before it as the language would
        // end in the fallback "de" instead of "fr".
        QTest::addRow("fuehrender strich") << u"-fr"_s << u"fr"_s;
    }

    void basisSprache()
    {
        QFETCH(QString, code);
        QFETCH(QString, basis);
        QCOMPARE(Sprachprofil::basisSprache(code), basis);
    }

    void satzzeichenAngleichen()
    {
        const Sprachprofil ja(u"ja-JP"_s);
        QCOMPARE(ja.satzzeichenAngleichen(u"."_s), u"\u3002");
        QCOMPARE(ja.satzzeichenAngleichen(u"?"_s), u"\uFF1F");
        QCOMPARE(Sprachprofil(u"zh"_s).satzzeichenAngleichen(u"!"_s), u"\uFF01");
        QCOMPARE(ja.satzzeichenAngleichen(u":"_s), u":");
        // Only a text that is exactly one mark is exchanged. Two full stops stay as they are, as
        // does the colon above, even in Japanese.
        QCOMPARE(ja.satzzeichenAngleichen(u".."_s), u"..");
        QCOMPARE(Sprachprofil(u"de-DE"_s).satzzeichenAngleichen(u"."_s), u".");
    }

    void normalisiert_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<bool>("gleich");
        // ß and SS stay different: lower case turns the second word into "strasse", and ß is not
        // unfolded to match it.
        QTest::addRow("strasse") << u"Straße"_s << u"STRASSE"_s << u"de-DE"_s << false;
        // One É is a single character, the other an E with a combining accent; they must count as
        // equal although their code points differ.
        QTest::addRow("akut") << u"\u00C9cole"_s << u"E\u0301cole"_s << u"de-DE"_s << true;
        // Blanks at the end count as part of the word, so nothing may trim before comparing.
        QTest::addRow("blank") << u"Tilde "_s << u"Tilde"_s << u"de-DE"_s << false;
        QTest::addRow("gross klein") << u"iPhone"_s << u"IPHONE"_s << u"de-DE"_s << true;
        QTest::addRow("tuerkisch I") << u"ISTANBUL"_s << u"istanbul"_s << u"tr-TR"_s << false;
        QTest::addRow("tuerkisch İ") << u"İSTANBUL"_s << u"istanbul"_s << u"tr-TR"_s << true;
    }

    void normalisiert()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, sprache);
        QFETCH(bool, gleich);
        QCOMPARE(Wortschatz::normalisiert(a, b, Sprachprofil(sprache)), gleich);
    }
};

// The moc output included below must come after the class, because Q_OBJECT is used in a source
// file and not in a header.
WORTFANG_TEST_MAIN(TestSprachprofil)
#include "tst_Sprachprofil.moc"
