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

class TestUeberTab : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    // The session's locale as on a desktop without a German one: the tab speaks German all the same.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init() { p.neu(); }

    void version()
    {
        UeberTab tab(p.umgebung());
        QCOMPARE(tab.versionsText(), QStringLiteral("Version ") + QStringLiteral(WORTFANG_VERSION));
        QCOMPARE(tab.bauDatum(), std::optional<QString>(QStringLiteral("3. März 2026, 09:05")));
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
        QCOMPARE(p.beendet, 1);
    }

    void verweise()
    {
        QVERIFY(UeberTab::verweise(QString()).isEmpty());
        QVERIFY(UeberTab::verweise(QStringLiteral("http://wortfang.example")).isEmpty());
        const QList<UeberTab::Verweis> v = UeberTab::verweise(QStringLiteral("https://wortfang.example/"));
        QCOMPARE(v.size(), 4);
        QCOMPARE(v.at(0).adresse, QUrl(QStringLiteral("https://wortfang.example")));
        QCOMPARE(v.at(1).adresse, QUrl(QStringLiteral("https://wortfang.example/faq.html#mac")));
        QCOMPARE(v.at(2), (UeberTab::Verweis{QStringLiteral("Datenschutzerklärung"),
                                             QUrl(QStringLiteral("https://wortfang.example/datenschutz.html"))}));
        QCOMPARE(v.at(3).adresse, QUrl(QStringLiteral("https://wortfang.example/impressum.html")));
        UeberTab tab(p.umgebung());
        QCOMPARE(tab.datenschutzFussnoten(QStringLiteral("https://wortfang.example")).size(), 2);
        QVERIFY(tab.datenschutzFussnoten(QStringLiteral("https://wortfang.example"))
                    .first()
                    .contains(QStringLiteral("von wortfang.example — ")));
        QCOMPARE(tab.datenschutzFussnoten(QString()).size(), 1);
    }

    void hilfeAdresse_data()
    {
        QTest::addColumn<QString>("webseite");
        QTest::addColumn<QString>("adresse");
        QTest::addRow("leer") << QString() << QString();
        QTest::addRow("https") << u"https://wortfang.example"_s << u"https://wortfang.example/faq.html#mac"_s;
        QTest::addRow("Schrägstrich") << u"https://wortfang.example/"_s << u"https://wortfang.example/faq.html#mac"_s;
        QTest::addRow("Unterordner") << u"https://example.org/wortfang//"_s
                                     << u"https://example.org/wortfang/faq.html#mac"_s;
        QTest::addRow("http") << u"http://wortfang.example"_s << QString();
        QTest::addRow("ohne Rechner") << u"https:///faq"_s << QString();
        QTest::addRow("Datei") << u"file:///etc"_s << QString();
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
        const QDateTime zeit(QDate(2026, 3, 3), QTime(9, 5, 59), QTimeZone::systemTimeZone());
        QLocale::setDefault(QLocale(QStringLiteral("ar_EG"))); // other digits: the name keeps ASCII
        const QString name = UeberTab::berichtDateiname(zeit);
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
        QCOMPARE(QFile(*kopie).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QCOMPARE(QFile(Pfade::tempOrdner()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QFile f(*kopie);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const char* name : {"Qt 6", "QCoro", "ICU", "whisper.cpp", "ggml", "FFmpeg", "libsecret", "libpulse",
                                 "CLD2", "libcanberra", "tl::expected"})
            QVERIFY2(text.contains(QLatin1String(name)), name);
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
        QCOMPARE(p.flagsAbrufe, 0);
        tab.setKonfigurationAbrufen(true);
        QCOMPARE(p.flagsAbrufe, 1);
        tab.setKonfigurationAbrufen(true);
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
        QVERIFY(p.dialoge.fragen.first().endsWith(
            QStringLiteral("Wortfang-Fehlerbericht-") +
            QLocale::c().toString(p.uhr.jetzt().toLocalTime(), QStringLiteral("yyyy-MM-dd-HHmm")) +
            QStringLiteral(".txt")));

        const QString ziel = p.ordner.filePath(QStringLiteral("bericht.txt"));
        QFile alt(ziel);
        QVERIFY(alt.open(QIODevice::WriteOnly));
        alt.write("alter Inhalt");
        alt.close();
        p.dialoge.speicherort = ziel;
        QCoro::waitFor(tab.berichtSichern());
        QTRY_VERIFY(!tab.berichtLaeuft());
        QVERIFY(!tab.berichtFehlgeschlagen());
        QCOMPARE(tab.berichtQuittung(), std::optional<QString>(QStringLiteral(
                                            "„bericht.txt“ ist gesichert, gesendet wurde nichts. Weitergeben kannst du "
                                            "ihn über den Kontakt unter „Hilfe & Rechtliches“.")));
        QCOMPARE(p.flaeche.gezeigt, QStringList{ziel});
        QFile f(ziel);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(!text.contains("alter Inhalt")); // replaced
        QVERIFY(text.contains("Version"));
    }

    void berichtScheitert()
    {
        UeberTab tab(p.umgebung());
        p.dialoge.speicherort = p.ordner.filePath(QStringLiteral("gibt/es/nicht/bericht.txt"));
        QCoro::waitFor(tab.berichtSichern());
        QTRY_VERIFY(!tab.berichtLaeuft());
        QVERIFY(tab.berichtFehlgeschlagen());
        QCOMPARE(*tab.berichtQuittung(), QStringLiteral("Fehlerbericht nicht gesichert: ") + qt_error_string(ENOENT));
        QVERIFY(p.flaeche.gezeigt.isEmpty());
        QVERIFY(LogLeser::meldungen().join(u'\n').contains(QStringLiteral("Fehlerbericht nicht gesichert — ")));
    }

    void zweimalDrueckenEinDialog()
    {
        UeberTab tab(p.umgebung());
        p.dialoge.zurueckhalten = true;
        QCoro::Task<> erste = tab.berichtSichern();
        QVERIFY(tab.berichtLaeuft());
        QCoro::waitFor(tab.berichtSichern());
        QCOMPARE(p.dialoge.fragen.size(), 1);
        p.dialoge.freigeben();
        QCoro::waitFor(std::move(erste));
        QVERIFY(!tab.berichtLaeuft());
    }
};

WORTFANG_TEST_GUI_MAIN(TestUeberTab)
#include "tst_UeberTab.moc"
