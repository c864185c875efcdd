// The about tab's state and rules: version, the maker's pages, the licence text copied read-only
// into the private temporary folder, the remote configuration switch, and the error report saved
// where the user chooses and shown in the file manager.
#include "EinstellungsPruefstand.h"
#include "TestMain.h"

#include "einstellungen/UeberTab.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"

#include <QFile>
#include <QLocale>
#include <QTimeZone>

#include <cerrno>

using namespace Qt::StringLiterals;

// Tests the about tab against the rig p, which supplies clock, build time, dialogs and desktop
// surface and records what the tab does with them. A test builds a UeberTab from p.umgebung(),
// acts on it and then reads the counters and lists in p. Rules that depend on the website are
// static functions taking the address as an argument, so one binary can check them with and
// without a site. Saving the report is a coroutine, which the tests drive with QCoro::waitFor. p
// is renewed before each test and each table row.
class TestUeberTab : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    // The store the tab writes to; konfigurationAbrufen reads it directly to see that a switch was
    // really saved.
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    // The session's locale as on a desktop without a German one: the tab speaks German all the same.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // The counts expected below, such as one quit or zero fetches, start from a fresh rig.
    void init() { p.neu(); }

    void version()
    {
        UeberTab tab(p.umgebung());
        QCOMPARE(tab.versionsText(), QStringLiteral("Version ") + QStringLiteral(WORTFANG_VERSION));
        // German month name and order although initTestCase set the C locale: the tab must not
        // format dates by the default locale.
        QCOMPARE(tab.bauDatum(), std::optional<QString>(QStringLiteral("3. März 2026, 09:05")));
        // Changed after the tab was built, and the tab notices: the build time is asked for on
        // each call, not copied in the constructor.
        p.bauZeit.reset();
        QCOMPARE(tab.bauDatum(), std::nullopt);
        // Missing build date: the report says so.
        QCOMPARE(tab.berichtKopf().at(1),
                 (Fehlerbericht::Zeile{QStringLiteral("Gebaut"), QStringLiteral("unbekannt")}));
        QCOMPARE(tab.berichtKopf().at(2),
                 (Fehlerbericht::Zeile{QStringLiteral("Erkennung"), QStringLiteral("Geräte-Erkennung (apple)")}));
        QCOMPARE(tab.berichtKopf().at(3),
                 (Fehlerbericht::Zeile{QStringLiteral("Mikrofon"), QStringLiteral("Systemstandard")}));
        QVERIFY(!tab.kannPruefen());
        tab.beenden();
        // Quitting goes through the environment, which counts it here instead of ending the test
        // process.
        QCOMPARE(p.beendet, 1);
    }

    void verweise()
    {
        // Neither an empty address nor plain http gives any links; the site must be https.
        QVERIFY(UeberTab::verweise(QString()).isEmpty());
        QVERIFY(UeberTab::verweise(QStringLiteral("http://wortfang.example")).isEmpty());
        // The trailing slash is dropped before pages are appended, so the result is "/faq.html"
        // and not "//faq.html".
        const QList<UeberTab::Verweis> v = UeberTab::verweise(QStringLiteral("https://wortfang.example/"));
        QCOMPARE(v.size(), 4);
        QCOMPARE(v.at(0).adresse, QUrl(QStringLiteral("https://wortfang.example")));
        QCOMPARE(v.at(1).adresse, QUrl(QStringLiteral("https://wortfang.example/faq.html#mac")));
        QCOMPARE(v.at(2), (UeberTab::Verweis{QStringLiteral("Datenschutzerklärung"),
                                             QUrl(QStringLiteral("https://wortfang.example/datenschutz.html"))}));
        QCOMPARE(v.at(3).adresse, QUrl(QStringLiteral("https://wortfang.example/impressum.html")));
        UeberTab tab(p.umgebung());
        // With a site there are two footnotes, one on the configuration and one on updates. With
        // neither site nor feed they merge into a single sentence, which explains the 1 below.
        QCOMPARE(tab.datenschutzFussnoten(QStringLiteral("https://wortfang.example")).size(), 2);
        QVERIFY(tab.datenschutzFussnoten(QStringLiteral("https://wortfang.example"))
                    .first()
                    .contains(QStringLiteral("von wortfang.example — ")));
        QCOMPARE(tab.datenschutzFussnoten(QString()).size(), 1);
    }

    // The privacy footnotes name what this build fetches and where it asks for updates, each only
    // when it does.
    void datenschutzFussnoten_data()
    {
        QTest::addColumn<QString>("webseite");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QStringList>("anfaenge");
        // The merged sentence for a build with neither address. The two that follow each cover one
        // half and are used when the other address exists.
        const QString ohneBeides = u"In dieser Ausgabe ist keine Website eingetragen: Wortfang holt keine "
                                   u"Konfiguration ab und fragt nirgends nach einer neuen Version."_s;
        const QString ohneSeite = u"In dieser Ausgabe ist keine Website eingetragen: Wortfang holt keine "
                                  u"Konfiguration ab."_s;
        const QString abruf = u"Wortfang holt beim Start, alle 30 Minuten und beim Öffnen seiner Fenster eine kleine "
                              u"Konfigurationsdatei von wortfang.example — "_s;
        const QString ohneFeed = u"In dieser Ausgabe ist keine Update-Adresse eingetragen: Wortfang fragt nirgends "
                                 u"nach einer neuen Version."_s;
        const QString update = u"Einmal am Tag fragt Wortfang bei updates.example nach einer neuen Version."_s;
        QTest::addRow("weder Website noch Feed") << QString() << QString() << QStringList{ohneBeides};
        QTest::addRow("nur Feed") << QString() << u"https://updates.example/appcast.xml"_s
                                  << QStringList{ohneSeite, update};
        QTest::addRow("nur Website") << u"https://wortfang.example"_s << QString() << QStringList{abruf, ohneFeed};
        QTest::addRow("beides") << u"https://wortfang.example"_s << u"https://updates.example/appcast.xml"_s
                                << QStringList{abruf, update};
        // The site and the feed are judged separately: plain http rules out the site, while the
        // https feed is still named.
        QTest::addRow("Website nur http")
            << u"http://wortfang.example"_s << u"https://updates.example/a.xml"_s << QStringList{ohneSeite, update};
    }
    void datenschutzFussnoten()
    {
        QFETCH(QString, webseite);
        QFETCH(QString, feed);
        QFETCH(QStringList, anfaenge);
        // An empty cell has to become an empty optional; QUrl of an empty string would count as a
        // feed that is present.
        const QStringList fussnoten =
            UeberTab::datenschutzFussnoten(webseite, feed.isEmpty() ? std::nullopt : std::optional(QUrl(feed)));
        // Compared before the loop, because a mismatch ends the test here and so keeps
        // anfaenge.at(i) within range.
        QCOMPARE(fussnoten.size(), anfaenge.size());
        // Only the beginnings are fixed; the rest of a footnote may be reworded without touching
        // this table.
        for (qsizetype i = 0; i < fussnoten.size(); ++i)
            QVERIFY2(fussnoten.at(i).startsWith(anfaenge.at(i)), qPrintable(fussnoten.at(i)));
        // Nothing is installed by itself, and the check sends no version.
        QVERIFY(!fussnoten.join(u' ').contains(u"Installiert wird nur"_s));
        QVERIFY(!fussnoten.join(u' ').contains(u"Wortfang-Version"_s));
    }

    // The tab asks the updater, which took its feed from the build or from the environment variable
    // of the same name, whether it checks at all.
    void updateFeedFolgtDemUpdater_data()
    {
        QTest::addColumn<QString>("umgebung");
        QTest::addColumn<QString>("host"); // empty: the updater never asks
        QTest::addRow("kein Feed") << QString() << QString();
        QTest::addRow("https") << u"https://updates.example/appcast.xml"_s << u"updates.example"_s;
        // Plain http is accepted for the loopback address but not for a host on the network, as
        // the next row shows.
        QTest::addRow("http an diesen Rechner") << u"http://127.0.0.1:9/appcast.xml"_s << u"127.0.0.1"_s;
        QTest::addRow("http ins Netz") << u"http://updates.example/appcast.xml"_s << QString();
    }
    void updateFeedFolgtDemUpdater()
    {
        QFETCH(QString, umgebung);
        QFETCH(QString, host);
        // With a feed compiled in, the rows that expect an empty host would no longer hold.
        if (!QStringLiteral(WORTFANG_UPDATE_FEED).isEmpty())
            QSKIP("this build has a feed of its own");
        if (umgebung.isEmpty())
            qunsetenv("WORTFANG_UPDATE_FEED");
        else
            qputenv("WORTFANG_UPDATE_FEED", umgebung.toUtf8());
        WortfangUpdater updater;
        updater.starten(p.uhr);
        // The updater has taken its address by now. Unset before the first check, since a failing
        // one would return and leave the variable to later tests.
        qunsetenv("WORTFANG_UPDATE_FEED");
        EinstellungsUmgebung u = p.umgebung();
        // The updater is declared before the tab, so it is destroyed after it and the pointer
        // stays valid for the tab's whole life.
        u.updater = &updater;
        UeberTab tab(u);
        // No feed is turned into an empty string to match the host column, and kannPruefen has to
        // agree with it.
        QCOMPARE(tab.updateFeed() ? tab.updateFeed()->host() : QString(), host);
        QCOMPARE(tab.kannPruefen(), !host.isEmpty());
        // A site is passed in, so the notes stay separate and the last one is about updates: a
        // refusal when host is empty, otherwise a sentence naming the host.
        const QString letzte = tab.datenschutzFussnoten(u"https://wortfang.example"_s).last();
        QVERIFY2(host.isEmpty() ? letzte.contains(u"fragt nirgends"_s)
                                : letzte.startsWith(u"Einmal am Tag fragt Wortfang bei "_s + host + u" nach"_s),
                 qPrintable(letzte));
    }

    void berichtGesichertText_data()
    {
        QTest::addColumn<QString>("webseite");
        QTest::addColumn<QString>("text");
        QTest::addRow("ohne Website") << QString() << u"„bericht.txt“ ist gesichert, gesendet wurde nichts."_s;
        QTest::addRow("Website nur http")
            << u"http://wortfang.example"_s << u"„bericht.txt“ ist gesichert, gesendet wurde nichts."_s;
        QTest::addRow("mit Website") << u"https://wortfang.example"_s
                                     << u"„bericht.txt“ ist gesichert, gesendet wurde nichts. Weitergeben kannst du "
                                        u"ihn über den Kontakt unter „Hilfe & Rechtliches“."_s;
    }
    void berichtGesichertText()
    {
        QFETCH(QString, webseite);
        QFETCH(QString, text);
        // The file need not exist. Only the name is taken from the full path, so "bericht.txt"
        // appears without its folder.
        QCOMPARE(UeberTab::berichtGesichertText(p.ordner.filePath(u"bericht.txt"_s), webseite), text);
        // The contact the text names is shown exactly when the text names it.
        bool kontakt = false;
        // Looks for a contact among the links shown for the same address, so the text and the list
        // cannot drift apart: pointing to a contact without listing one fails, and so does the
        // reverse.
        for (const UeberTab::Verweis& v : UeberTab::verweise(webseite))
            kontakt = kontakt || v.titel.contains(u"Kontakt"_s);
        QCOMPARE(text.contains(u"Hilfe & Rechtliches"_s), kontakt);
    }

    void hilfeAdresse_data()
    {
        QTest::addColumn<QString>("webseite");
        QTest::addColumn<QString>("adresse");
        QTest::addRow("leer") << QString() << QString();
        QTest::addRow("https") << u"https://wortfang.example"_s << u"https://wortfang.example/faq.html#mac"_s;
        QTest::addRow("Schrägstrich") << u"https://wortfang.example/"_s << u"https://wortfang.example/faq.html#mac"_s;
        // A path below the host is kept and repeated slashes at its end are removed: "/wortfang//"
        // becomes "/wortfang/faq.html#mac".
        QTest::addRow("Unterordner") << u"https://example.org/wortfang//"_s
                                     << u"https://example.org/wortfang/faq.html#mac"_s;
        QTest::addRow("http") << u"http://wortfang.example"_s << QString();
        // The right scheme is not enough, the address must also name a host.
        QTest::addRow("ohne Rechner") << u"https:///faq"_s << QString();
        QTest::addRow("Datei") << u"file:///etc"_s << QString();
        // An address with a query is refused as a whole rather than having the query cut off.
        QTest::addRow("mit Abfrage") << u"https://wortfang.example/?x=1"_s << QString();
    }
    void hilfeAdresse()
    {
        QFETCH(QString, webseite);
        QFETCH(QString, adresse);
        const std::optional<QUrl> url = UeberTab::hilfeAdresse(webseite);
        QCOMPARE(url ? url->toString() : QString(), adresse);
    }

    void berichtDateiname()
    {
        // The 59 seconds show that the time is cut to the minute: 09:05:59 gives 0905, not 0906.
        const QDateTime zeit(QDate(2026, 3, 3), QTime(9, 5, 59), QTimeZone::systemTimeZone());
        QLocale::setDefault(QLocale(QStringLiteral("ar_EG"))); // other digits: the name keeps ASCII
        const QString name = UeberTab::berichtDateiname(zeit);
        // Set back before the comparison, because a failing QCOMPARE returns at once and the tests
        // that follow would run with the Arabic locale.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(name, QStringLiteral("Wortfang-Fehlerbericht-2026-03-03-0905.txt"));
    }

    void lizenzen()
    {
        UeberTab tab(p.umgebung());
        const std::optional<QString> kopie = tab.lizenzenOeffnen();
        QVERIFY(kopie);
        // In the private temporary folder, not under a fixed name in the shared /tmp.
        QCOMPARE(QFileInfo(*kopie).absolutePath(), QFileInfo(Pfade::tempOrdner()).absoluteFilePath());
        QCOMPARE(QFileInfo(*kopie).fileName(), QStringLiteral("Wortfang – Lizenzen Dritter.txt"));
        // The mask keeps just the three write bits; comparing with an empty set means that nobody
        // may write, the owner included.
        QCOMPARE(QFile(*kopie).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        // The same pattern for the folder: neither group nor others may list it.
        QCOMPARE(QFile(Pfade::tempOrdner()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QFile f(*kopie);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The libraries the licence text has to name; when one is missing, the failure message
        // prints its name.
        for (const char* name : {"Qt 6", "QCoro", "ICU", "whisper.cpp", "ggml", "FFmpeg", "libsecret", "libpulse",
                                 "CLD2", "libcanberra", "tl::expected"})
            QVERIFY2(text.contains(QLatin1String(name)), name);
        // The surface records the address instead of opening it, so this shows that the copy
        // itself was handed over, exactly once.
        QCOMPARE(p.flaeche.geoeffnet, QList<QUrl>{QUrl::fromLocalFile(*kopie)});
        // Twice: the read-only copy is replaced.
        QCOMPARE(tab.lizenzenOeffnen(), kopie);
        QCOMPARE(p.flaeche.geoeffnet.size(), 2);
    }

    void konfigurationAbrufen()
    {
        UeberTab tab(p.umgebung());
        QVERIFY(tab.konfigurationAbrufen()); // missing: on
        tab.setKonfigurationAbrufen(false);
        QCOMPARE(s.switchValue(Einstellung::labsAbrufAktiv.name()), std::optional<bool>(false));
        // Switching off stores the choice and fetches nothing.
        QCOMPARE(p.flagsAbrufe, 0);
        tab.setKonfigurationAbrufen(true);
        // Switching from off to on fetches at once.
        QCOMPARE(p.flagsAbrufe, 1);
        tab.setKonfigurationAbrufen(true);
        // Setting the same value again is no change and causes no second fetch.
        QCOMPARE(p.flagsAbrufe, 1);
        // Only a build with an https site has something to fetch.
        QCOMPARE(UeberTab::abrufGesperrt(QStringLiteral("https://wortfang.example")), std::nullopt);
        for (const QString& ohne : {QString(), QStringLiteral("http://wortfang.example")})
            QVERIFY(UeberTab::abrufGesperrt(ohne).has_value());
    }

    void berichtSichern()
    {
        UeberTab tab(p.umgebung());
        // Cancelled: no message, ready again.
        QCoro::waitFor(tab.berichtSichern());
        QVERIFY(!tab.berichtLaeuft());
        QCOMPARE(tab.berichtQuittung(), std::nullopt);
        // The dialog was offered a path ending in the dated name. It comes from the rig's clock in
        // local time, so the test builds the expected name from the same clock.
        QVERIFY(p.dialoge.fragen.first().endsWith(
            QStringLiteral("Wortfang-Fehlerbericht-") +
            QLocale::c().toString(p.uhr.jetzt().toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmm")) +
            QStringLiteral(".txt")));

        const QString ziel = p.ordner.filePath(QStringLiteral("bericht.txt"));
        // An existing file with known content shows later that saving replaces it and neither
        // appends nor keeps the old text.
        QFile alt(ziel);
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("alter Inhalt");
        alt.close();
        // From here on the dialog answers with this path, so the same tab now goes through to
        // saving.
        p.dialoge.speicherort = ziel;
        QCoro::waitFor(tab.berichtSichern());
        QTRY_VERIFY(!tab.berichtLaeuft());
        QVERIFY(!tab.berichtFehlgeschlagen());
        // This build has no site, so no contact to point to.
        QCOMPARE(tab.berichtQuittung(),
                 std::optional<QString>(QStringLiteral("„bericht.txt“ ist gesichert, gesendet wurde nichts.")));
        // The finished report is shown in the file manager. The list holds this one path, so the
        // cancelled attempt showed nothing.
        QCOMPARE(p.flaeche.gezeigt, QStringList{ziel});
        QFile f(ziel);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(!text.contains("alter Inhalt")); // replaced
        QVERIFY(text.contains("Version"));
    }

    // The report holds both diagnose logs, which are the user's alone: so is the report, a new file
    // as one that replaces a file others could read.
    void berichtNurFuerDich_data()
    {
        QTest::addColumn<bool>("ersetzt");
        QTest::addRow("neue Datei") << false;
        QTest::addRow("ersetzt eine lesbare Datei") << true;
    }
    void berichtNurFuerDich()
    {
        QFETCH(bool, ersetzt);
        UeberTab tab(p.umgebung());
        const QString ziel = p.ordner.filePath(QStringLiteral("bericht-rechte.txt"));
        // Removes what an earlier row may have left in the folder; otherwise "neue Datei" might
        // not be testing a new file.
        QFile::remove(ziel);
        if (ersetzt) {
            QFile alt(ziel);
            QVERIFY(alt.open(QIODevice::WriteOnly));
            alt.write("alter Inhalt");
            alt.close();
            // Readable by group and others: a save that carried over the old file's permissions
            // would fail the check below.
            QVERIFY(alt.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        p.dialoge.speicherort = ziel;
        QCoro::waitFor(tab.berichtSichern());
        QTRY_VERIFY(!tab.berichtLaeuft());
        QVERIFY(!tab.berichtFehlgeschlagen());
        // Besides the owner bits, Qt reports what the current user may do as separate User bits.
        // They are masked out, so exactly read and write for the owner must remain, with nothing
        // for group or others.
        QCOMPARE(QFile::permissions(ziel) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    void berichtScheitert()
    {
        UeberTab tab(p.umgebung());
        // The folders do not exist, so writing fails with ENOENT, whose system text the message
        // has to end with.
        p.dialoge.speicherort = p.ordner.filePath(QStringLiteral("gibt/es/nicht/bericht.txt"));
        QCoro::waitFor(tab.berichtSichern());
        QTRY_VERIFY(!tab.berichtLaeuft());
        QVERIFY(tab.berichtFehlgeschlagen());
        QCOMPARE(*tab.berichtQuittung(), QStringLiteral("Fehlerbericht nicht gesichert: ") + qt_error_string(ENOENT));
        // After a failure there is no file to show, so the file manager must not be asked.
        QVERIFY(p.flaeche.gezeigt.isEmpty());
        // The failure also goes to the log, there with a dash after the sentence instead of the
        // colon used in the message.
        QVERIFY(LogLeser::meldungen().join(u'\n').contains(QStringLiteral("Fehlerbericht nicht gesichert — ")));
    }

    void zweimalDrueckenEinDialog()
    {
        UeberTab tab(p.umgebung());
        // Keeps the dialog unanswered, so the first save stays suspended while the second press
        // arrives.
        p.dialoge.zurueckhalten = true;
        // A QCoro task starts running when it is called and stops at its first suspension, so
        // berichtLaeuft is already true on the next line.
        QCoro::Task<> erste = tab.berichtSichern();
        QVERIFY(tab.berichtLaeuft());
        // The second call has to return without waiting for the held dialog; if it waited, this
        // line would never finish. One recorded question proves that it opened none of its own.
        QCoro::waitFor(tab.berichtSichern());
        QCOMPARE(p.dialoge.fragen.size(), 1);
        p.dialoge.freigeben();
        // The released first task is run to its end before tab goes out of scope, because the
        // coroutine still works on that object. Only then is the running flag cleared.
        QCoro::waitFor(std::move(erste));
        QVERIFY(!tab.berichtLaeuft());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated meta-object code has to be
// included below for the test slots to be found.
WORTFANG_TEST_GUI_MAIN(TestUeberTab)
#include "tst_UeberTab.moc"
