// The vocabulary tab's state and rules: spoken variants and when a rule can be added, replacing
// rules that share a spoken form, the learning hint, deleting, nothing learned elsewhere lost, the
// vocabulary text and the sync, and the WebDAV folder with its password in the secret store.
#include "EinstellungsPruefstand.h"
#include "FakeHttpServer.h"
#include "TestMain.h"

#include "einstellungen/Schluesselablage.h"
#include "einstellungen/WortschatzTab.h"
#include "grund/Einstellungsschluessel.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

class TestWortschatzTab : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();

    QList<Ersetzungsregel> gespeichert() const { return Ersetzungsregel::laden(UserDefaults::standard()); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void init() { p.neu(); }

    void variantenUndHinzufuegen()
    {
        WortschatzTab tab(p.umgebung());
        tab.setNeuVon(QStringLiteral("kuber netis, cuber netes, kuber netis"));
        tab.setNeuZu(QStringLiteral("Kubernetes"));
        QCOMPARE(tab.gesprocheneVarianten(),
                 (QStringList{QStringLiteral("kuber netis"), QStringLiteral("cuber netes")}));
        QVERIFY(tab.kannHinzufuegen());
        tab.hinzufuegen();
        const QList<Ersetzungsregel> regeln = gespeichert();
        QCOMPARE(regeln.size(), 1);
        QCOMPARE(regeln.first(), (Ersetzungsregel{QStringLiteral("kuber netis"), QStringLiteral("Kubernetes"),
                                                  QStringList{QStringLiteral("cuber netes")}}));
        QCOMPARE(WortschatzTab::regelTooltip(regeln.first()), QStringLiteral("kuber netis, cuber netes"));
        QCOMPARE(tab.regeln(), regeln);
        QCOMPARE(tab.neuVon(), QString());
        QCOMPARE(tab.neuZu(), QString());
        QCOMPARE(p.aufgenommen, QStringList{QStringLiteral("Kubernetes")});
    }

    void nichtHinzufuegbar_data()
    {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("zu");
        QTest::addRow("Ziel gleich der gesprochenen Form")
            << QStringLiteral("Kubernetes") << QStringLiteral("kubernetes");
        QTest::addRow("nur Kommas") << QStringLiteral(" , ,") << QStringLiteral("Wortfang");
        QTest::addRow("Ziel leer") << QStringLiteral("wort fang") << QStringLiteral("   ");
    }
    void nichtHinzufuegbar()
    {
        QFETCH(QString, von);
        QFETCH(QString, zu);
        WortschatzTab tab(p.umgebung());
        tab.setNeuVon(von);
        tab.setNeuZu(zu);
        QVERIFY(!tab.kannHinzufuegen());
        tab.hinzufuegen();
        QVERIFY(gespeichert().isEmpty());
        QVERIFY(p.aufgenommen.isEmpty());
    }

    void geteilteFormErsetztAlteRegel()
    {
        Ersetzungsregel::speichern(
            {{QStringLiteral("Kuber Netis"), QStringLiteral("K8s"), QStringList{QStringLiteral("cuber netes")}},
             {QStringLiteral("wort fang"), QStringLiteral("Wortfang"), std::nullopt}},
            s);
        WortschatzTab tab(p.umgebung());
        tab.regelnLaden();
        tab.setNeuVon(QStringLiteral("CUBER NETES"));
        tab.setNeuZu(QStringLiteral("Kubernetes"));
        tab.hinzufuegen();
        const QList<Ersetzungsregel> regeln = gespeichert();
        QCOMPARE(regeln.size(), 2);
        QCOMPARE(regeln.at(0).von, QStringLiteral("wort fang"));
        QCOMPARE(regeln.at(1),
                 (Ersetzungsregel{QStringLiteral("CUBER NETES"), QStringLiteral("Kubernetes"), std::nullopt}));
    }

    void lernHinweis()
    {
        WortschatzTab tab(p.umgebung());
        p.lernhinweis = Lernhinweis{QStringLiteral("Das Wörterbuch ist voll (100 Begriffe) — …"), true};
        tab.setNeuVon(QStringLiteral("a"));
        tab.setNeuZu(QStringLiteral("B"));
        tab.hinzufuegen();
        QCOMPARE(tab.lernHinweis(), std::optional(p.lernhinweis->text));
        QVERIFY(tab.lernHinweisIstWarnung());
        QCOMPARE(gespeichert().size(), 1); // the rule is added all the same
        // An outcome without a hint clears it.
        p.lernhinweis.reset();
        tab.setNeuVon(QStringLiteral("c"));
        tab.setNeuZu(QStringLiteral("D"));
        tab.hinzufuegen();
        QCOMPARE(tab.lernHinweis(), std::nullopt);
        QVERIFY(!tab.lernHinweisIstWarnung());
    }

    // A rule learned in the history window while the tab is open survives adding and deleting here.
    void nichtsGelerntesGehtVerloren()
    {
        Ersetzungsregel::speichern({{QStringLiteral("alt"), QStringLiteral("Alt"), std::nullopt}}, s);
        WortschatzTab tab(p.umgebung());
        tab.regelnLaden();
        QList<Ersetzungsregel> spaeter = gespeichert();
        spaeter.append({QStringLiteral("gelernt"), QStringLiteral("Gelernt"), std::nullopt});
        Ersetzungsregel::speichern(spaeter, s);

        tab.setNeuVon(QStringLiteral("nojo"));
        tab.setNeuZu(QStringLiteral("Neu"));
        tab.hinzufuegen();
        QStringList von;
        for (const Ersetzungsregel& r : gespeichert())
            von.append(r.von);
        QCOMPARE(von.join(u','), QStringLiteral("alt,gelernt,nojo"));

        spaeter = gespeichert();
        spaeter.prepend({QStringLiteral("noch eine"), QStringLiteral("Noch eine"), std::nullopt});
        Ersetzungsregel::speichern(spaeter, s);
        // The shown list still starts with "alt": deleting it removes exactly that rule.
        tab.loeschen(0);
        von.clear();
        for (const Ersetzungsregel& r : gespeichert())
            von.append(r.von);
        QCOMPARE(von, (QStringList{QStringLiteral("noch eine"), QStringLiteral("gelernt"), QStringLiteral("nojo")}));
        QCOMPARE(tab.regeln(), gespeichert());
        tab.loeschen(17); // outside the list: nothing
        QCOMPARE(gespeichert().size(), 3);
    }

    // Every edit is reported, so the sync stamps it even while it is off; runs only while it is on.
    void aenderungenImmerAbgleichNurWennEingeschaltet()
    {
        WortschatzTab tab(p.umgebung());
        tab.setVokabular(QStringLiteral("Vercel, Supabase"));
        QCOMPARE(s.string(Einstellung::customVocabulary.name()),
                 std::optional<QString>(QStringLiteral("Vercel, Supabase")));
        tab.setNeuVon(QStringLiteral("a"));
        tab.setNeuZu(QStringLiteral("B"));
        tab.hinzufuegen();
        QCOMPARE(p.aenderungen, (QList<WortschatzTeil>{WortschatzTeil::vokabular, WortschatzTeil::ersetzungen}));
        p.aenderungen.clear();
        QCoro::waitFor(tab.jetztAbgleichen());
        QCOMPARE(p.abgleiche, 0); // off: no run

        tab.setSyncAktiv(true);
        QCOMPARE(p.eingeschaltet, 1);
        tab.setVokabular(QStringLiteral("Vercel, Supabase, Claude Code"));
        tab.loeschen(0);
        QCOMPARE(p.aenderungen, (QList<WortschatzTeil>{WortschatzTeil::vokabular, WortschatzTeil::ersetzungen}));
        QCoro::waitFor(tab.jetztAbgleichen());
        QCOMPARE(p.abgleiche, 1);
        tab.setSyncAktiv(false);
        QCOMPARE(p.eingeschaltet, 1);
    }

    void abgleichLaedtRegelnNeu()
    {
        WortschatzTab tab(p.umgebung());
        tab.regelnLaden();
        Ersetzungsregel::speichern({{QStringLiteral("vom Telefon"), QStringLiteral("Vom Telefon"), std::nullopt}}, s);
        QVERIFY(tab.regeln().isEmpty());
        p.zuletzt = QDateTime(QDate(2026, 12, 14), QTime(14, 5));
        p.syncMelden();
        QCOMPARE(tab.regeln().size(), 1);
        QCOMPARE(tab.letzterAbgleichText(), std::optional<QString>(QStringLiteral("Zuletzt: 14:05")));
        p.syncFehler = QStringLiteral("WebDAV-Server nicht erreichbar — Sync pausiert");
        QCOMPARE(tab.syncFehler(), p.syncFehler);
    }

    void webdav_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<bool>("gut");
        QTest::addRow("https") << QStringLiteral("https://cloud.example/remote.php/dav/files/ich/Wortfang")
                               << QStringLiteral("geheim") << true;
        QTest::addRow("http an diesen Rechner") << QStringLiteral("http://127.0.0.1:8080/dav") << QString() << true;
        QTest::addRow("http ins Netz") << QStringLiteral("http://cloud.example/dav") << QStringLiteral("geheim")
                                       << false;
        QTest::addRow("ohne Schema") << QStringLiteral("cloud.example/dav") << QStringLiteral("geheim") << false;
        QTest::addRow("Leerzeichen") << QStringLiteral("https://cloud.example/mein ordner") << QStringLiteral("g")
                                     << false;
        QTest::addRow("Passwort mit Zeilenumbruch")
            << QStringLiteral("https://cloud.example/dav") << QStringLiteral("gehe\nim") << false;
    }
    void webdav()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, passwort);
        QFETCH(bool, gut);
        WortschatzTab tab(p.umgebung());
        QCOMPARE(tab.webdavSichern(adresse, QStringLiteral(" ich "), passwort), gut);
        QCOMPARE(tab.webdavFehler(), !gut);
        QVERIFY(tab.webdavMeldung().has_value());
        QCOMPARE(s.contains(Einstellung::webdavAdresse.name()), gut);
        if (!gut) {
            QVERIFY(p.tresor.eintraege.isEmpty());
            return;
        }
        QCOMPARE(tab.webdavAdresse(), adresse);
        QCOMPARE(tab.webdavBenutzer(), QStringLiteral("ich"));
        QCOMPARE(tab.passwortGespeichert(), !passwort.isEmpty());
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()), passwort.toUtf8());
        // The password is in the secret store only, never in the settings.
        QVERIFY(!QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(s.storedValues())).toJson())
                     .contains(QStringLiteral("geheim")));
    }

    void webdavOhnePasswortBehaeltEsUndLeereAdresseEntferntEs()
    {
        WortschatzTab tab(p.umgebung());
        QVERIFY(
            tab.webdavSichern(QStringLiteral("https://a.example/dav"), QStringLiteral("ich"), QStringLiteral("pw")));
        QVERIFY(tab.webdavSichern(QStringLiteral("https://a.example/anders"), QStringLiteral("ich"), QString()));
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()), QByteArray("pw"));
        QVERIFY(tab.passwortGespeichert());
        QVERIFY(tab.webdavSichern(QString(), QString(), QString()));
        QVERIFY(!p.tresor.eintraege.contains(Keychain::webdavKonto()));
        QVERIFY(!tab.passwortGespeichert());
        QCOMPARE(tab.webdavAdresse(), QString());
    }

    // A stored password belongs to its server: another scheme, host or port without a new password
    // removes it, and the next sync sends no credentials there, also when the keyring was locked
    // while the settings window opened. A password is stored as typed.
    void passwortGehoertZumServer_data()
    {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<QString>("gespeichert"); // empty: none
        QTest::addColumn<bool>("andererServer");
        QTest::addColumn<bool>("gesperrtBeimOeffnen");
        const QString server = QStringLiteral("http://127.0.0.1:%1/dav"); // the fake server
        QTest::addRow("gleicher Server, neuer Pfad") << QStringLiteral("http://127.0.0.1:%1/alt") << server << QString()
                                                     << QStringLiteral("pw") << false << false;
        QTest::addRow("Host anders geschrieben")
            << QStringLiteral("https://Cloud.Example/dav") << QStringLiteral("https://cloud.example/neu") << QString()
            << QStringLiteral("pw") << false << false;
        QTest::addRow("anderer Server ohne Passwort")
            << QStringLiteral("https://cloud.example/dav") << server << QString() << QString() << true << false;
        QTest::addRow("anderer Server, Schlüsselbund beim Öffnen gesperrt")
            << QStringLiteral("https://cloud.example/dav") << server << QString() << QString() << true << true;
        QTest::addRow("gleicher Server, Schlüsselbund beim Öffnen gesperrt")
            << QStringLiteral("http://127.0.0.1:%1/alt") << server << QString() << QStringLiteral("pw") << false
            << true;
        QTest::addRow("anderer Port") << QStringLiteral("https://cloud.example/dav")
                                      << QStringLiteral("https://cloud.example:8443/dav") << QString() << QString()
                                      << true << false;
        QTest::addRow("anderes Schema") << QStringLiteral("https://127.0.0.1:%1/dav") << server << QString()
                                        << QString() << true << false;
        QTest::addRow("anderer Server mit neuem Passwort")
            << QStringLiteral("https://cloud.example/dav") << server << QStringLiteral("neu") << QStringLiteral("neu")
            << true << false;
        QTest::addRow("Passwort mit Leerzeichen")
            << QStringLiteral("https://cloud.example/dav") << server << QStringLiteral("  ge heim ")
            << QStringLiteral("  ge heim ") << true << false;
    }
    void passwortGehoertZumServer()
    {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(QString, passwort);
        QFETCH(QString, gespeichert);
        QFETCH(bool, andererServer);
        QFETCH(bool, gesperrtBeimOeffnen);
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        for (QString* adresse : {&alt, &neu})
            adresse->replace(QStringLiteral("%1"), QString::number(server.port()));

        {
            WortschatzTab frueher(p.umgebung());
            QVERIFY(frueher.webdavSichern(alt, QStringLiteral("ich"), QStringLiteral("pw")));
        }
        // The settings window opens again, the keyring perhaps locked at that moment; it is open
        // again when the user saves.
        if (gesperrtBeimOeffnen)
            p.tresor.status = TresorStatus::gesperrt;
        WortschatzTab tab(p.umgebung());
        p.tresor.status = TresorStatus::ok;
        // While typed, the field says whether the stored password can stay (it knows of one only
        // when the keyring answered as the tab opened).
        if (!gesperrtBeimOeffnen)
            QCOMPARE(tab.passwortPlatzhalter(neu).startsWith(QStringLiteral("Neues Passwort nötig")), andererServer);
        QVERIFY(tab.webdavSichern(neu, QStringLiteral("ich"), passwort));
        QCOMPARE(Keychain::lesen(Keychain::webdavKonto()).value_or(QString()), gespeichert);
        QCOMPARE(tab.passwortGespeichert(), !gespeichert.isEmpty());
        QCOMPARE(tab.webdavMeldung()->contains(QStringLiteral("Neues Passwort nötig")),
                 andererServer && passwort.isEmpty());
        if (!neu.startsWith(QStringLiteral("http://127.0.0.1")))
            return;

        // The next sync: the old password never reaches another server.
        WebDavWolke wolke(p.uhr);
        const auto konto = QCoro::waitFor(wolke.kontoStatus(Abbruch::nie()));
        QByteArray anmeldung;
        for (const FakeHttpServer::Anfrage& a : server.anfragen()) {
            if (!a.kopf("Authorization").isEmpty())
                anmeldung = a.kopf("Authorization");
        }
        QVERIFY(konto);
        QCOMPARE(*konto, gespeichert.isEmpty() ? WortschatzWolke::Konto::passwortFehlt
                                               : WortschatzWolke::Konto::nichtAngemeldet);
        if (gespeichert.isEmpty()) {
            QVERIFY(anmeldung.isEmpty());
        } else {
            QCOMPARE(anmeldung, "Basic " + (QStringLiteral("ich:") + gespeichert).toUtf8().toBase64());
        }
    }

    // A new server needs the keyring: for its own password, or to remove the old one.
    void webdavMitGesperrtemSchluesselbund_data()
    {
        QTest::addColumn<QString>("passwort");
        QTest::addRow("neues Passwort") << QStringLiteral("pw");
        QTest::addRow("ohne Passwort") << QString();
    }
    void webdavMitGesperrtemSchluesselbund()
    {
        QFETCH(QString, passwort);
        s.set(Einstellung::webdavAdresse.name(), QStringLiteral("https://alt.example/dav"));
        WortschatzTab tab(p.umgebung());
        p.tresor.status = TresorStatus::gesperrt;
        QVERIFY(!tab.webdavSichern(QStringLiteral("https://neu.example/dav"), QStringLiteral("ich"), passwort));
        QCOMPARE(tab.webdavMeldung(), std::optional(Schluesselablage::nichtErreichbarText()));
        // Nothing half-saved: address and user stay as they were.
        QCOMPARE(tab.webdavAdresse(), QStringLiteral("https://alt.example/dav"));
        QVERIFY(!s.contains(Einstellung::webdavBenutzer.name()));
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzTab)
#include "tst_WortschatzTab.moc"
