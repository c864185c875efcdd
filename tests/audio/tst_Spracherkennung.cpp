/*
 * Runs the choice and preparation of a recognition language against a scripted recogniser. A test
 * describes the recogniser in a Skript, installs it with skript(), calls Spracherkennung or
 * Sprachplaetze, and then looks at what is left behind: stored settings, messages, log lines and
 * the recogniser's own protocol. Settings, log and the installed recogniser are shared by the
 * whole process, so init() resets them before a test function or data row runs. A script has to be
 * installed before the call under test. Waiting inside the recogniser is driven by the test clock
 * and not by real time.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "audio/SkriptErkenner.h"
#include "audio/Spracherkennung.h"
#include "audio/Sprachplaetze.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using Ergebnis = tl::expected<void, ErkennerFehler>;

class TestSpracherkennung : public QObject {
    Q_OBJECT

    TestUhr uhr;
    // vorbereiten() is not handed a store, yet its effects are checked through this reference, so
    // it has to be the standard one.
    UserDefaults& s = UserDefaults::standard();
    // Works with a pointer to uhr and is therefore declared after it: members are destroyed in
    // reverse order, so this reference is dropped while the clock still exists.
    std::shared_ptr<SkriptErkenner> erkenner;
    std::unique_ptr<SprachErkenner::Ersatz> ersatz;
    // Text and flag of the progress messages, in the order of their arrival.
    QList<QPair<QString, bool>> meldungen;

    void skript(SkriptErkenner::Skript sk)
    {
        erkenner = std::make_shared<SkriptErkenner>(std::move(sk), &uhr);
        // make_unique would build the new replacement while the old one still exists, and the
        // assignment would destroy the old one last. The explicit reset keeps the two from
        // overlapping.
        ersatz.reset();
        ersatz = std::make_unique<SprachErkenner::Ersatz>(erkenner);
    }

    // Blocks until the preparation has finished, so meldungen is complete on return. A script with
    // a duration would need the clock moved on meanwhile, which this helper does not do.
    Ergebnis vorbereiten(const QString& locale, bool leise = false)
    {
        return QCoro::waitFor(Spracherkennung::vorbereiten(locale, leise, [this](const QString& text, bool l) {
            meldungen.append({text, l});
        }));
    }

    // An absent or unreadable entry becomes an empty map, so a test fails on a missing key and not
    // on an empty optional.
    QVariantMap zeiten() const
    {
        return s.dictionary(Einstellung::sprachplaetzeZuletztGenutzt.name()).value_or(QVariantMap());
    }

private Q_SLOTS:
    // Qt Test calls this before each data row too, so reservations and messages of one row do not
    // reach the next. The empty script gives tests that install none a fresh recogniser.
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        meldungen.clear();
        skript({});
    }

    // With regionRegel, a wanted language whose region is not listed goes to its likely region,
    // and failing that to the first listed entry of that language. Without the rule the first
    // listed entry wins straight away.
    void passendeLocale_data()
    {
        QTest::addColumn<QStringList>("unterstuetzt");
        QTest::addColumn<QStringList>("bevorzugt");
        QTest::addColumn<bool>("regionRegel");
        QTest::addColumn<QString>("erwartet"); // empty: none
        const QStringList deEn{QStringLiteral("de-DE"), QStringLiteral("en-US")};
        // de-AT is not listed, but de-DE for the first wish beats the exact match en-US for the
        // second: the order of wishes counts more than exactness.
        QTest::addRow("wahrscheinliche Region vor der nächsten Sprache")
            << deEn << QStringList{QStringLiteral("de-AT"), QStringLiteral("en-US")} << true << QStringLiteral("de-DE");
        QTest::addRow("Unterstrich") << deEn << QStringList{QStringLiteral("de_de")} << true << QStringLiteral("de-DE");
        QTest::addRow("Groß und klein") << deEn << QStringList{QStringLiteral("DE-de")} << true
                                        << QStringLiteral("de-DE");
        QTest::addRow("gleiche Sprache, andere Region")
            << QStringList{QStringLiteral("pt-PT")} << QStringList{QStringLiteral("pt-BR")} << true
            << QStringLiteral("pt-PT");
        // The likely region for en would be en-US, which is not listed here, so list order
        // decides.
        QTest::addRow("nur Sprache: erste mit Bindestrich")
            << QStringList{QStringLiteral("en-GB"), QStringLiteral("en-AU")} << QStringList{QStringLiteral("en")}
            << true << QStringLiteral("en-GB");
        // en-US wins although en-GB is listed earlier.
        QTest::addRow("nur Sprache: wahrscheinliche Region")
            << QStringList{QStringLiteral("en-GB"), QStringLiteral("en-US")} << QStringList{QStringLiteral("en")}
            << true << QStringLiteral("en-US");
        QTest::addRow("ohne Regionregel die erste der Sprache")
            << QStringList{QStringLiteral("de-CH"), QStringLiteral("de-DE")} << QStringList{QStringLiteral("de-AT")}
            << false << QStringLiteral("de-CH");
        // Case and separator are ignored when comparing, but the result keeps the spelling of the
        // list, so a caller can hand it back to the recogniser unchanged.
        QTest::addRow("exakt wie gelistet zurück")
            << QStringList{QStringLiteral("zh_CN")} << QStringList{QStringLiteral("zh-cn")} << true
            << QStringLiteral("zh_CN");
        // A bare hyphen has no language part and must not match the first entry.
        QTest::addRow("nichts passt") << deEn << QStringList{QStringLiteral("fr-FR"), QStringLiteral("-")} << true
                                      << QString();
        QTest::addRow("keine unterstützt")
            << QStringList() << QStringList{QStringLiteral("de-DE")} << true << QString();
    }

    void passendeLocale()
    {
        QFETCH(QStringList, unterstuetzt);
        QFETCH(QStringList, bevorzugt);
        QFETCH(bool, regionRegel);
        QFETCH(QString, erwartet);
        // An empty expectation stands for no value at all. An empty string as result would not
        // pass.
        QCOMPARE(Spracherkennung::passendeLocale(unterstuetzt, bevorzugt, regionRegel),
                 erwartet.isEmpty() ? std::nullopt : std::optional<QString>(erwartet));
    }

    // LANGUAGE is a colon-separated list and comes before LANG. C names no language and drops out,
    // the encoding after the dot is cut off, and empty variables count as unset. LC_ALL and
    // LC_MESSAGES are emptied so that the locale of the machine running the test does not
    // interfere.
    void bevorzugteSprachenAusDerUmgebung()
    {
        qputenv("LANGUAGE", "de_AT:de:C");
        qputenv("LC_ALL", "");
        qputenv("LC_MESSAGES", "");
        qputenv("LANG", "en_US.UTF-8");
        QCOMPARE(Spracherkennung::bevorzugteSprachen(),
                 (QStringList{QStringLiteral("de-AT"), QStringLiteral("de"), QStringLiteral("en-US")}));
        qputenv("LANGUAGE", "");
        qputenv("LANG", "C.UTF-8");
        QCOMPARE(Spracherkennung::bevorzugteSprachen(), QStringList());
    }

    // A language is stored when one fits. The mark spracheUnbestimmt is set when the recogniser
    // works but nothing fits. An existing installation or a missing recogniser leaves both
    // untouched.
    void ersteSprache_data()
    {
        QTest::addColumn<bool>("bestehend");
        QTest::addColumn<bool>("verfuegbar");
        QTest::addColumn<QStringList>("bevorzugt");
        QTest::addColumn<QString>("sprache"); // stored languageCode, empty: none
        QTest::addColumn<bool>("unbestimmt");
        QTest::addRow("frisch, passt") << false << true << QStringList{QStringLiteral("fr-CA"), QStringLiteral("en-GB")}
                                       << QStringLiteral("fr-FR") << false;
        QTest::addRow("frisch, nichts passt")
            << false << true << QStringList{QStringLiteral("sw-KE")} << QString() << true;
        QTest::addRow("bestehende Installation")
            << true << true << QStringList{QStringLiteral("fr-FR")} << QString() << false;
        QTest::addRow("kein Erkenner") << false << false << QStringList{QStringLiteral("fr-FR")} << QString() << false;
    }

    void ersteSprache()
    {
        QFETCH(bool, bestehend);
        QFETCH(bool, verfuegbar);
        QFETCH(QStringList, bevorzugt);
        QFETCH(QString, sprache);
        QFETCH(bool, unbestimmt);
        SkriptErkenner::Skript sk;
        sk.verfuegbar = verfuegbar;
        skript(sk);
        QCoro::waitFor(Spracherkennung::spracheErstbelegen(s, true, bestehend, bevorzugt));
        QCOMPARE(s.string(Einstellung::languageCode.name()), sprache.isEmpty() ? std::nullopt : std::optional(sprache));
        QCOMPARE(s.isStored(Einstellung::spracheUnbestimmt.name()), unbestimmt);
    }

    // The user picks a language while the recogniser is still being asked for its list. The answer
    // arrives afterwards and must not overwrite that choice.
    void ersteSpracheLaesstDieWahlDesNutzersStehen()
    {
        SkriptErkenner::Skript sk;
        sk.sprachenDauer = 1s;
        skript(sk);
        // sw-KE fits nothing, so without the user's choice this call would end by setting
        // spracheUnbestimmt, as in the row "frisch, nichts passt". That makes a late write visible
        // below.
        auto wahl = Spracherkennung::spracheErstbelegen(s, true, false, QStringList{QStringLiteral("sw-KE")});
        // Has to happen before the clock moves: the query takes one second of test time, so the
        // task is still waiting here.
        s.set(Einstellung::languageCode.name(), QStringLiteral("it-IT"));
        uhr.vorspulen(1s);
        QCoro::waitFor(wahl);
        QCOMPARE(s.string(Einstellung::languageCode.name()), std::optional(QStringLiteral("it-IT")));
        QVERIFY(!s.isStored(Einstellung::spracheUnbestimmt.name()));
        // A stored language means nothing is asked at all.
        erkenner->protokollLeeren();
        QCoro::waitFor(Spracherkennung::spracheErstbelegen(s, true, false, QStringList{QStringLiteral("fr-FR")}));
        QVERIFY(erkenner->protokoll().isEmpty());
    }

    void vorbereitenFehler_data()
    {
        QTest::addColumn<bool>("verfuegbar");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<TranscriberError>("fehler");
        QTest::addRow("kein Erkenner") << false << QStringLiteral("de_DE") << TranscriberError::notAvailableOnDevice;
        // No region is guessed at this point: de alone is refused, while de_DE passes in
        // installationMitFortschritt() because just the separator differs.
        QTest::addRow("nur in anderer Form gelistet")
            << true << QStringLiteral("de") << TranscriberError::localeNotSupported;
        QTest::addRow("nicht gelistet") << true << QStringLiteral("sw_KE") << TranscriberError::localeNotSupported;
    }

    void vorbereitenFehler()
    {
        QFETCH(bool, verfuegbar);
        QFETCH(QString, locale);
        QFETCH(TranscriberError, fehler);
        SkriptErkenner::Skript sk;
        sk.verfuegbar = verfuegbar;
        skript(sk);
        const Ergebnis r = vorbereiten(locale);
        QVERIFY(!r);
        QCOMPARE(r.error().fall, std::optional(fehler));
        // A refused language must not take up a slot. The protocol is joined because contains() on
        // the list would need a whole entry to equal the word, while an entry may name the locale
        // as well.
        QVERIFY(!erkenner->protokoll().join(u' ').contains(QStringLiteral("reservieren")));
    }

    void installationMitFortschritt()
    {
        SkriptErkenner::Skript sk;
        sk.alleInstalliert = false;
        // 0.0 and 1.0 give no percentage, and 0.504 rounds to 50 % again, which has just been
        // shown. Five steps therefore lead to two percentages, after the opening message.
        sk.downloadSchritte = {0.0, 0.25, 0.5, 0.504, 1.0};
        skript(sk);
        // The flag leise comes back with each message, hence the true in the expected pairs.
        QVERIFY(vorbereiten(QStringLiteral("de_DE"), true));
        const QList<QPair<QString, bool>> erwartet{
            {QStringLiteral("Das Sprachmodell (rund 142 MB) wird einmalig geladen — am besten im WLAN."), true},
            {QStringLiteral("Sprachmodell wird geladen … 25 % von rund 142 MB"), true},
            {QStringLiteral("Sprachmodell wird geladen … 50 % von rund 142 MB"), true}};
        QCOMPARE(meldungen, erwartet);
        // Asked for as de_DE, reserved in the spelling of the recogniser's list.
        QCOMPARE(erkenner->skript().reserviert, QStringList{QStringLiteral("de-DE")});
        QVERIFY(zeiten().contains(QStringLiteral("de-DE")));
        // The second time: installed and reserved, nothing to show, only the time renewed.
        meldungen.clear();
        // One second after the epoch is an age no real use could have, so a value above 1.0e9
        // below shows that the time was written anew even though nothing had to be loaded.
        s.set(Einstellung::sprachplaetzeZuletztGenutzt.name(), QVariantMap{{QStringLiteral("de-DE"), 1.0}});
        QVERIFY(vorbereiten(QStringLiteral("de-DE")));
        QVERIFY(meldungen.isEmpty());
        QVERIFY(zeiten().value(QStringLiteral("de-DE")).toDouble() > 1.0e9);
    }

    // The reservation for de-DE must not remain after its download fails, and fr-FR must not be
    // given up for it.
    void fehlgeschlagenerDownloadLaesstReservierungen()
    {
        SkriptErkenner::Skript sk;
        sk.alleInstalliert = false;
        sk.downloadFehler = ErkennerFehler::plattform(QStringLiteral("HTTP 404"));
        sk.reserviert = {QStringLiteral("fr-FR")};
        skript(sk);
        const Ergebnis r = vorbereiten(QStringLiteral("de-DE"));
        QCOMPARE(r.error(), ErkennerFehler::plattform(QStringLiteral("HTTP 404")));
        QCOMPARE(erkenner->skript().reserviert, QStringList{QStringLiteral("fr-FR")});
    }

    // Both slots are taken, so de-DE needs one. it-IT has no time of use and goes first, then
    // fr-FR, used yesterday. A refusal moves on to the next candidate. When both refuse, de-DE is
    // reserved anyway, which makes three entries despite the limit of two.
    void reservierungenAeltesteZuerst_data()
    {
        QTest::addColumn<QSet<QString>>("verweigert");
        QTest::addColumn<QStringList>("logzeilen");
        QTest::addColumn<QStringList>("danach");
        QTest::addRow("nie benutzte zuerst")
            << QSet<QString>() << QStringList{QStringLiteral("Sprachplatz: it-IT freigeben → ok")}
            << QStringList{QStringLiteral("fr-FR"), QStringLiteral("de-DE")};
        QTest::addRow("abgelehnt, dann die nächste")
            << QSet<QString>{QStringLiteral("it-IT")}
            << QStringList{QStringLiteral("Sprachplatz: it-IT freigeben → abgelehnt"),
                           QStringLiteral("Sprachplatz: fr-FR freigeben → ok")}
            << QStringList{QStringLiteral("it-IT"), QStringLiteral("de-DE")};
        QTest::addRow("alle abgelehnt: trotzdem reservieren")
            << QSet<QString>{QStringLiteral("it-IT"), QStringLiteral("fr-FR")}
            << QStringList{QStringLiteral("Sprachplatz: it-IT freigeben → abgelehnt"),
                           QStringLiteral("Sprachplatz: fr-FR freigeben → abgelehnt")}
            << QStringList{QStringLiteral("fr-FR"), QStringLiteral("it-IT"), QStringLiteral("de-DE")};
    }

    void reservierungenAeltesteZuerst()
    {
        QFETCH(QSet<QString>, verweigert);
        QFETCH(QStringList, logzeilen);
        QFETCH(QStringList, danach);
        SkriptErkenner::Skript sk;
        sk.reserviert = {QStringLiteral("fr-FR"), QStringLiteral("it-IT")};
        sk.maxReservierungen = 2;
        sk.verweigerteFreigaben = verweigert;
        skript(sk);
        // Times are seconds since the epoch; 86400 of them are one day.
        const double gestern = double(QDateTime::currentSecsSinceEpoch() - 86400);
        s.set(Einstellung::sprachplaetzeZuletztGenutzt.name(), QVariantMap{{QStringLiteral("fr-FR"), gestern}});
        QVERIFY(vorbereiten(QStringLiteral("de-DE")));
        QCOMPARE(LogLeser::meldungen(), logzeilen);
        QCOMPARE(erkenner->skript().reserviert, danach);
        // A time of use lives as long as its reservation: it goes when fr-FR is freed and stays
        // when the release is refused.
        QCOMPARE(zeiten().contains(QStringLiteral("fr-FR")),
                 !danach.isEmpty() && danach.contains(QStringLiteral("fr-FR")));
        QVERIFY(zeiten().contains(QStringLiteral("de-DE")));
    }

    // One value that is not a number makes the whole map void. After vorbereiten() fr-FR is gone
    // as well, although its 5.0 was a proper time.
    void zeitenMitTextWerdenErsetzt()
    {
        s.set(Einstellung::sprachplaetzeZuletztGenutzt.name(),
              QVariantMap{{QStringLiteral("fr-FR"), 5.0}, {QStringLiteral("it-IT"), QStringLiteral("gestern")}});
        QCOMPARE(Sprachplaetze::freigabeKandidaten({QStringLiteral("it-IT"), QStringLiteral("fr-FR")},
                                                   QStringLiteral("de-DE"), s),
                 (QStringList{QStringLiteral("it-IT"), QStringLiteral("fr-FR")}));
        QVERIFY(vorbereiten(QStringLiteral("de-DE")));
        QCOMPARE(zeiten().keys(), QStringList{QStringLiteral("de-DE")});
    }

    // y is the language about to be used and is left out. x has no time and comes first, then b
    // with 10.5. c and a share 20 and keep the order of the input, c before a, although the map
    // itself sorts a first. Whole and fractional numbers may be mixed.
    void kandidatenStabilSortiert()
    {
        s.set(Einstellung::sprachplaetzeZuletztGenutzt.name(),
              QVariantMap{{QStringLiteral("a"), 20}, {QStringLiteral("b"), 10.5}, {QStringLiteral("c"), 20}});
        QCOMPARE(Sprachplaetze::freigabeKandidaten({QStringLiteral("c"), QStringLiteral("x"), QStringLiteral("a"),
                                                    QStringLiteral("b"), QStringLiteral("y")},
                                                   QStringLiteral("y"), s),
                 (QStringList{QStringLiteral("x"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
        Sprachplaetze::vergessen(QStringLiteral("a"), s);
        QVERIFY(!zeiten().contains(QStringLiteral("a")));
    }
};

WORTFANG_TEST_MAIN(TestSpracherkennung)
#include "tst_Spracherkennung.moc"
