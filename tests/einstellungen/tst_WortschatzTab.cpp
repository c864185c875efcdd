// The vocabulary tab's state and rules: spoken variants and when a rule can be added, replacing
// rules that share a spoken form, the learning hint, deleting, nothing learned elsewhere lost, the
// vocabulary text and the sync, and the WebDAV folder with its password in the secret store.
#include "AufgabeAbwarten.h"
#include "EinstellungsPruefstand.h"
#include "FakeHttpServer.h"
#include "TestMain.h"

#include "einstellungen/Schluesselablage.h"
#include "einstellungen/WortschatzTab.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/TresorZwischenspeicher.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace {

// What the desktop's keyring does just as the user saves, in front of the in-memory one.
enum class Stoerung {
    gesperrtSchonBeimOeffnen, // locked before the settings window opened, and still
    gesperrtErstBeimSichern,  // open when the window opened, locked since
    gesperrtBeimLoeschen,     // locks as the old password is deleted
    loeschenOhneWirkung,      // says the delete is done and keeps the item
};

class GestoerterTresor final : public GeheimTresor {
public:
    explicit GestoerterTresor(TestTresor& innen)
        : m_innen(innen)
    {}
    std::optional<Stoerung> beimLoeschen;

    Gelesen lesen(const QString& konto) override { return m_innen.lesen(konto); }
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override
    {
        return m_innen.aktualisieren(konto, daten);
    }
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override
    {
        return m_innen.hinzufuegen(konto, daten);
    }
    TresorStatus loeschen(const QString& konto) override
    {
        if (beimLoeschen == Stoerung::loeschenOhneWirkung)
            return TresorStatus::ok;
        if (beimLoeschen == Stoerung::gesperrtBeimLoeschen)
            m_innen.status = TresorStatus::gesperrt;
        return m_innen.loeschen(konto);
    }

private:
    TestTresor& m_innen;
};

} // namespace

Q_DECLARE_METATYPE(Stoerung)

class TestWortschatzTab : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();

    QList<Ersetzungsregel> gespeichert() const { return Ersetzungsregel::laden(UserDefaults::standard()); }

    // The tab on a real sync: its status is the one the sync's runs leave.
    EinstellungsUmgebung mitSync(WortschatzSync& sync)
    {
        EinstellungsUmgebung u = p.umgebung();
        Anbindungen& a = u.anbindungen;
        a.syncFehler = [&sync] { return sync.letzterFehler(); };
        a.letzterAbgleich = [&sync] { return sync.letzterAbgleich(); };
        a.zugangGeaendert = [&sync] { sync.zugangGeaendert(); };
        a.syncBeobachten = [&sync](QObject* kontext, std::function<void()> handler) {
            QObject::connect(&sync, &WortschatzSync::letzterFehlerGeaendert, kontext, handler);
            QObject::connect(&sync, &WortschatzSync::letzterAbgleichGeaendert, kontext, handler);
        };
        return u;
    }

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

    // A new server needs the keyring: for its own password, or to remove the old one. As in the
    // application, the keys kept in memory sit between the tab and the keyring; the old password
    // was saved earlier in this session, so the keyring's first answers are kept there. Only the
    // keyring's own word that the old password is gone lets the new address in.
    void webdavMitGesperrtemSchluesselbund_data()
    {
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<Stoerung>("stoerung");
        QTest::addColumn<bool>("gesperrt"); // says so; otherwise that the keyring kept the old value
        QTest::addRow("neues Passwort") << QStringLiteral("pw2") << Stoerung::gesperrtSchonBeimOeffnen << true;
        QTest::addRow("ohne Passwort") << QString() << Stoerung::gesperrtSchonBeimOeffnen << true;
        QTest::addRow("neues Passwort, erst beim Sichern gesperrt")
            << QStringLiteral("pw2") << Stoerung::gesperrtErstBeimSichern << true;
        QTest::addRow("ohne Passwort, erst beim Sichern gesperrt")
            << QString() << Stoerung::gesperrtErstBeimSichern << true;
        QTest::addRow("ohne Passwort, beim Löschen gesperrt") << QString() << Stoerung::gesperrtBeimLoeschen << true;
        QTest::addRow("ohne Passwort, Löschen ohne Wirkung") << QString() << Stoerung::loeschenOhneWirkung << false;
    }
    void webdavMitGesperrtemSchluesselbund()
    {
        QFETCH(QString, passwort);
        QFETCH(Stoerung, stoerung);
        QFETCH(bool, gesperrt);
        GestoerterTresor schluesselbund(p.tresor);
        TresorZwischenspeicher zwischenspeicher(schluesselbund);
        const Keychain::TresorErsatz ersatz(zwischenspeicher);
        const QString alt = QStringLiteral("https://alt.example/dav");
        {
            WortschatzTab frueher(p.umgebung());
            QVERIFY(frueher.webdavSichern(alt, QStringLiteral("alt-ich"), QStringLiteral("pw")));
        }
        if (stoerung == Stoerung::gesperrtSchonBeimOeffnen)
            p.tresor.status = TresorStatus::gesperrt;
        WortschatzTab tab(p.umgebung());
        if (stoerung == Stoerung::gesperrtErstBeimSichern)
            p.tresor.status = TresorStatus::gesperrt;
        else
            schluesselbund.beimLoeschen = stoerung;

        QVERIFY(!tab.webdavSichern(QStringLiteral("https://neu.example/dav"), QStringLiteral("ich"), passwort));
        QCOMPARE(tab.webdavMeldung(), std::optional(gesperrt ? Schluesselablage::nichtErreichbarText()
                                                             : Schluesselablage::nichtGesichertText()));
        QVERIFY(!tab.webdavMeldung()->contains(QStringLiteral("entfernt")));
        // Nothing half-saved: address and user stay as they were, and the password with them.
        QCOMPARE(tab.webdavAdresse(), alt);
        QCOMPARE(tab.webdavBenutzer(), QStringLiteral("alt-ich"));
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()), QByteArray("pw"));
        QVERIFY(tab.passwortGespeichert());
    }

    // The sync's status line tells what holds for the folder as saved now: a saved change of
    // password, user or server takes back what the last run found with the old ones, until the
    // next run says what holds for the new ones. A save that changes nothing keeps it.
    void statusNachNeuemZugang_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("vorherPasswort");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("neuPasswort");
        QTest::addColumn<QString>("vorherFehler");
        QTest::addColumn<bool>("bleibt");
        QTest::addColumn<QString>("danachFehler");
        const QString server = QStringLiteral("http://127.0.0.1:%1/dav"); // answers 401
        const QString stumm = QStringLiteral("http://localhost:9/dav");   // nobody listens
        const QString fehlt = QStringLiteral("WebDAV-Passwort fehlt — bitte im Tab „Wortschatz“ eingeben");
        const QString unerreichbar = QStringLiteral("WebDAV-Server nicht erreichbar — Sync pausiert");
        const QString abgelehnt = QStringLiteral("WebDAV-Anmeldung fehlgeschlagen — Sync pausiert");
        QTest::addRow("Passwort gesichert")
            << server << QString() << server << QStringLiteral("pw") << fehlt << false << abgelehnt;
        QTest::addRow("anderer Server") << stumm << QStringLiteral("pw") << server << QStringLiteral("neu")
                                        << unerreichbar << false << abgelehnt;
        QTest::addRow("anderer Server ohne Passwort")
            << stumm << QStringLiteral("pw") << server << QString() << unerreichbar << false << fehlt;
        QTest::addRow("nichts geändert") << stumm << QStringLiteral("pw") << stumm << QString() << unerreichbar << true
                                         << unerreichbar;
    }
    void statusNachNeuemZugang()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, vorherPasswort);
        QFETCH(QString, neu);
        QFETCH(QString, neuPasswort);
        QFETCH(QString, vorherFehler);
        QFETCH(bool, bleibt);
        QFETCH(QString, danachFehler);
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        for (QString* adresse : {&vorher, &neu})
            adresse->replace(QStringLiteral("%1"), QString::number(server.port()));
        s.set(Einstellung::wortschatzSync.name(), true);
        {
            WortschatzTab frueher(p.umgebung());
            QVERIFY(frueher.webdavSichern(vorher, QStringLiteral("ich"), vorherPasswort));
        }
        WortschatzSync sync(s, p.uhr, std::make_unique<WebDavWolke>(p.uhr));
        QVERIFY(abwarten(sync.abgleichen()));
        WortschatzTab tab(mitSync(sync));
        QCOMPARE(tab.syncFehler(), std::optional(vorherFehler));

        QVERIFY(tab.webdavSichern(neu, QStringLiteral("ich"), neuPasswort));
        QCOMPARE(tab.syncFehler(), bleibt ? std::optional(vorherFehler) : std::nullopt);
        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(tab.syncFehler(), std::optional(danachFehler));
    }

    // A run still waiting for the old server when the new one is saved: what it finds out is not
    // shown for the new server.
    void laufenderAbgleichUrteiltNichtUeberDenNeuenServer()
    {
        FakeHttpServer alt;
        alt.antworten(FakeHttpServer::Antwort::nie());
        FakeHttpServer neu;
        neu.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        s.set(Einstellung::wortschatzSync.name(), true);
        {
            WortschatzTab frueher(p.umgebung());
            QVERIFY(frueher.webdavSichern(alt.adresse(QStringLiteral("/dav")).toString(), QStringLiteral("ich"),
                                          QStringLiteral("pw")));
        }
        WortschatzSync sync(s, p.uhr, std::make_unique<WebDavWolke>(p.uhr));
        WortschatzTab tab(mitSync(sync));
        QCoro::Task<> lauf = sync.abgleichen();
        QTRY_COMPARE(alt.anfragen().size(), 1);

        QVERIFY(tab.webdavSichern(neu.adresse(QStringLiteral("/dav")).toString(), QStringLiteral("ich"),
                                  QStringLiteral("neu")));
        p.uhr.vorspulen(WebDavWolke::frist);
        QVERIFY(abwarten(std::move(lauf)));
        QVERIFY(!sync.istAbgleichAktiv());
        QCOMPARE(tab.syncFehler(), std::nullopt);
        QVERIFY(neu.anfragen().isEmpty());

        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(tab.syncFehler(), std::optional(QStringLiteral("WebDAV-Anmeldung fehlgeschlagen — Sync pausiert")));
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzTab)
#include "tst_WortschatzTab.moc"
