// The vocabulary tab's state and rules: spoken variants and when a rule can be added, replacing
// rules that share a spoken form, the learning hint, deleting, nothing learned elsewhere lost, the
// vocabulary text and the sync, and the WebDAV folder with its password in the secret store.
#include "AufgabeAbwarten.h"
#include "EinstellungsPruefstand.h"
#include "FakeHttpServer.h"
#include "FakeSchluesselbund.h"
#include "PrivaterSitzungsbus.h"
#include "SchluesselbundWeg.h"
#include "TestMain.h"

#include "einstellungen/Anbindungen.h"
#include "einstellungen/Schluesselablage.h"
#include "einstellungen/WortschatzTab.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/TresorZwischenspeicher.h"
#include "grund/WebDavPasswort.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/linux/WebDavWolke.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimer>

#include <memory>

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
Q_DECLARE_METATYPE(FakeSchluesselbund::Verhalten)

class TestWortschatzTab : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // the desktop keyring's double lives there
    EinstellungsPruefstand p;
    UserDefaults& s = UserDefaults::standard();

    QList<Ersetzungsregel> gespeichert() const { return Ersetzungsregel::laden(UserDefaults::standard()); }

    // A save to its end: whether it saved; none when it did not end.
    static std::optional<bool> sichern(WortschatzTab& tab, const QString& adresse, const QString& benutzer,
                                       const QString& passwort)
    {
        return abwarten(tab.webdavSichern(adresse, benutzer, passwort));
    }
    // What the keychain holds for a password saved for this folder and user.
    static QByteArray gebunden(const QString& passwort, const QString& adresse, const QString& benutzer)
    {
        return WebDavPasswort::gebunden(passwort, WebDavPasswort::bindung(adresse, benutzer)).toUtf8();
    }

    // The tab on a real sync: its status is the one the sync's runs leave.
    EinstellungsUmgebung mitSync(WortschatzSync& sync)
    {
        EinstellungsUmgebung u = p.umgebung();
        Anbindungen& a = u.anbindungen;
        a.syncFehler = [&sync] { return sync.letzterFehler(); };
        a.letzterAbgleich = [&sync] { return sync.letzterAbgleich(); };
        a.zugangGeaendert = [&sync] { sync.zugangGeaendert(); };
        a.passwortGeaendert = [&sync] { sync.passwortGeaendert(); };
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
        QCOMPARE(sichern(tab, adresse, QStringLiteral(" ich "), passwort), std::optional(gut));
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
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()),
                 passwort.isEmpty() ? QByteArray() : gebunden(passwort, adresse, QStringLiteral("ich")));
        // The password is in the secret store only, never in the settings.
        QVERIFY(!QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(s.storedValues())).toJson())
                     .contains(QStringLiteral("geheim")));
    }

    void webdavOhnePasswortBehaeltEsUndLeereAdresseEntferntEs()
    {
        WortschatzTab tab(p.umgebung());
        QCOMPARE(sichern(tab, QStringLiteral("https://a.example/dav"), QStringLiteral("ich"), QStringLiteral("pw")),
                 std::optional(true));
        QCOMPARE(sichern(tab, QStringLiteral("https://a.example/anders"), QStringLiteral("ich"), QString()),
                 std::optional(true));
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()),
                 gebunden(QStringLiteral("pw"), QStringLiteral("https://a.example/dav"), QStringLiteral("ich")));
        QVERIFY(tab.passwortGespeichert());
        QCOMPARE(sichern(tab, QString(), QString(), QString()), std::optional(true));
        QVERIFY(!p.tresor.eintraege.contains(Keychain::webdavKonto()));
        QVERIFY(!tab.passwortGespeichert());
        QCOMPARE(tab.webdavAdresse(), QString());
    }

    // A stored password belongs to its server and user: another scheme, host, port or user without
    // a new password removes it, and the next sync sends no credentials there, also when the
    // keyring was locked while the settings window opened. A password is stored as typed. An entry
    // from before passwords were bound belongs to the address and user saved with it.
    void passwortGehoertZumServer_data()
    {
        QTest::addColumn<QString>("alt");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<QString>("gespeichert"); // empty: none
        QTest::addColumn<bool>("andererServer");
        QTest::addColumn<bool>("gesperrtBeimOeffnen");
        QTest::addColumn<bool>("vonFrueher");                             // the bare password of an older version
        const QString server = QStringLiteral("http://127.0.0.1:%1/dav"); // the fake server
        const QString ich = QStringLiteral("ich");
        QTest::addRow("gleicher Server, neuer Pfad") << QStringLiteral("http://127.0.0.1:%1/alt") << server << ich
                                                     << QString() << QStringLiteral("pw") << false << false << false;
        QTest::addRow("Host anders geschrieben")
            << QStringLiteral("https://Cloud.Example/dav") << QStringLiteral("https://cloud.example/neu") << ich
            << QString() << QStringLiteral("pw") << false << false << false;
        QTest::addRow("anderer Server ohne Passwort") << QStringLiteral("https://cloud.example/dav") << server << ich
                                                      << QString() << QString() << true << false << false;
        QTest::addRow("anderer Server, Schlüsselbund beim Öffnen gesperrt")
            << QStringLiteral("https://cloud.example/dav") << server << ich << QString() << QString() << true << true
            << false;
        QTest::addRow("gleicher Server, Schlüsselbund beim Öffnen gesperrt")
            << QStringLiteral("http://127.0.0.1:%1/alt") << server << ich << QString() << QStringLiteral("pw") << false
            << true << false;
        QTest::addRow("anderer Port") << QStringLiteral("https://cloud.example/dav")
                                      << QStringLiteral("https://cloud.example:8443/dav") << ich << QString()
                                      << QString() << true << false << false;
        QTest::addRow("anderes Schema") << QStringLiteral("https://127.0.0.1:%1/dav") << server << ich << QString()
                                        << QString() << true << false << false;
        QTest::addRow("anderer Benutzer")
            << server << server << QStringLiteral("du") << QString() << QString() << true << false << false;
        QTest::addRow("anderer Server mit neuem Passwort")
            << QStringLiteral("https://cloud.example/dav") << server << ich << QStringLiteral("neu")
            << QStringLiteral("neu") << true << false << false;
        QTest::addRow("Passwort mit Leerzeichen")
            << QStringLiteral("https://cloud.example/dav") << server << ich << QStringLiteral("  ge heim ")
            << QStringLiteral("  ge heim ") << true << false << false;
        QTest::addRow("Eintrag von früher, gleicher Server")
            << QStringLiteral("http://127.0.0.1:%1/alt") << server << ich << QString() << QStringLiteral("pw") << false
            << false << true;
        QTest::addRow("Eintrag von früher, anderer Server") << QStringLiteral("https://cloud.example/dav") << server
                                                            << ich << QString() << QString() << true << false << true;
    }
    void passwortGehoertZumServer()
    {
        QFETCH(QString, alt);
        QFETCH(QString, neu);
        QFETCH(QString, benutzer);
        QFETCH(QString, passwort);
        QFETCH(QString, gespeichert);
        QFETCH(bool, andererServer);
        QFETCH(bool, gesperrtBeimOeffnen);
        QFETCH(bool, vonFrueher);
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        for (QString* adresse : {&alt, &neu})
            adresse->replace(QStringLiteral("%1"), QString::number(server.port()));

        if (vonFrueher) {
            Einstellung::webdavAdresse.schreiben(s, alt);
            Einstellung::webdavBenutzer.schreiben(s, QStringLiteral("ich"));
            p.tresor.eintraege.insert(Keychain::webdavKonto(), "pw");
        } else {
            WortschatzTab frueher(p.umgebung());
            QCOMPARE(sichern(frueher, alt, QStringLiteral("ich"), QStringLiteral("pw")), std::optional(true));
        }
        // The settings window opens again, the keyring perhaps locked at that moment; it is open
        // again when the user saves.
        if (gesperrtBeimOeffnen)
            p.tresor.status = TresorStatus::gesperrt;
        WortschatzTab tab(p.umgebung());
        p.tresor.status = TresorStatus::ok;
        // While typed, the field says whether the stored password can stay, or that the keyring
        // could not say when the tab opened.
        QCOMPARE(tab.passwortPlatzhalter(neu, benutzer).startsWith(QStringLiteral("Neues Passwort nötig")),
                 andererServer && !gesperrtBeimOeffnen);
        QCOMPARE(tab.passwortUnbekannt(), gesperrtBeimOeffnen);
        QCOMPARE(sichern(tab, neu, benutzer, passwort), std::optional(true));
        QCOMPARE(WebDavPasswort::fuer(neu, benutzer).wert.value_or(QString()), gespeichert);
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
            QCOMPARE(anmeldung, "Basic " + (benutzer + u':' + gespeichert).toUtf8().toBase64());
        }
    }

    // Whatever the settings name, a password goes only to the server and user it was typed for:
    // one saved for another server, or by another user, counts as none.
    void passwortNurFuerSeinenServer_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<bool>("gesendet");
        QTest::addRow("sein Server") << QStringLiteral("http://127.0.0.1:%1/dav") << QStringLiteral("ich") << true;
        QTest::addRow("anderer Server") << QStringLiteral("http://localhost:%1/dav") << QStringLiteral("ich") << false;
        QTest::addRow("anderer Benutzer") << QStringLiteral("http://127.0.0.1:%1/dav") << QStringLiteral("du") << false;
    }
    void passwortNurFuerSeinenServer()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, benutzer);
        QFETCH(bool, gesendet);
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        const QString port = QString::number(server.port());
        p.tresor.eintraege.insert(
            Keychain::webdavKonto(),
            gebunden(QStringLiteral("pw"), QStringLiteral("http://127.0.0.1:%1/").arg(port), QStringLiteral("ich")));
        Einstellung::webdavAdresse.schreiben(s, adresse.arg(port));
        Einstellung::webdavBenutzer.schreiben(s, benutzer);
        WebDavWolke wolke(p.uhr);
        const auto konto = QCoro::waitFor(wolke.kontoStatus(Abbruch::nie()));
        QVERIFY(konto);
        QCOMPARE(*konto, gesendet ? WortschatzWolke::Konto::nichtAngemeldet : WortschatzWolke::Konto::passwortFehlt);
        QCOMPARE(server.anfragen().size(), gesendet ? 1 : 0);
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
            QCOMPARE(sichern(frueher, alt, QStringLiteral("alt-ich"), QStringLiteral("pw")), std::optional(true));
        }
        if (stoerung == Stoerung::gesperrtSchonBeimOeffnen)
            p.tresor.status = TresorStatus::gesperrt;
        WortschatzTab tab(p.umgebung());
        if (stoerung == Stoerung::gesperrtErstBeimSichern)
            p.tresor.status = TresorStatus::gesperrt;
        else
            schluesselbund.beimLoeschen = stoerung;

        QCOMPARE(sichern(tab, QStringLiteral("https://neu.example/dav"), QStringLiteral("ich"), passwort),
                 std::optional(false));
        QCOMPARE(tab.webdavMeldung(), std::optional(gesperrt ? Schluesselablage::nichtErreichbarText()
                                                             : Schluesselablage::nichtGesichertText()));
        QVERIFY(!tab.webdavMeldung()->contains(QStringLiteral("entfernt")));
        // Nothing half-saved: address and user stay as they were, and the password with them.
        QCOMPARE(tab.webdavAdresse(), alt);
        QCOMPARE(tab.webdavBenutzer(), QStringLiteral("alt-ich"));
        QCOMPARE(p.tresor.eintraege.value(Keychain::webdavKonto()),
                 gebunden(QStringLiteral("pw"), alt, QStringLiteral("alt-ich")));
        QVERIFY(tab.passwortGespeichert());
    }

    // The desktop's keyring locked as the user moves the folder to another server, its unlock
    // prompt cancelled, by a keyring that lists its locked items and by one that lists nothing of
    // them; the password saved by this version or, bare, by an earlier one. The save is refused;
    // once the keyring is open the next run goes to the old server with its password, the new one
    // receives nothing, and a save with the keyring open removes the old password. An earlier
    // version's bare password is bound to the server and user saved at its first read from the
    // open keyring. Through the application's own keyring layers, libsecret and the real WebDAV
    // client against two local servers.
    void andererServerBeiVerborgenemPasswort_data()
    {
        QTest::addColumn<bool>("vorDerSperreGeoeffnet");
        QTest::addColumn<bool>("listet");
        QTest::addColumn<bool>("frueheresFormat");
        for (const bool frueher : {false, true})
            for (const bool listet : {true, false}) {
                const char* art = listet ? "" : ", listet Gesperrtes nicht";
                const char* form = frueher ? ", früheres Format" : "";
                QTest::addRow("Fenster vor dem Sperren geöffnet%s%s", art, form) << true << listet << frueher;
                QTest::addRow("Fenster danach geöffnet%s%s", art, form) << false << listet << frueher;
            }
    }
    void andererServerBeiVerborgenemPasswort()
    {
        QFETCH(bool, vorDerSperreGeoeffnet);
        QFETCH(bool, listet);
        QFETCH(bool, frueheresFormat);
        SchluesselbundWeg weg;
        FakeSchluesselbund& bund = weg.bund;
        bund.setListetGesperrte(listet);
        FakeHttpServer alt;
        FakeHttpServer neu;
        for (FakeHttpServer* server : {&alt, &neu})
            server->antworten(FakeHttpServer::Antwort::text(401, "nein"));
        const QString altAdresse = alt.adresse(QStringLiteral("/dav")).toString();
        const QString neuAdresse = neu.adresse(QStringLiteral("/dav")).toString();
        if (frueheresFormat) {
            Einstellung::webdavAdresse.schreiben(s, altAdresse);
            Einstellung::webdavBenutzer.schreiben(s, QStringLiteral("ich"));
            bund.setzen(Keychain::webdavKonto(), "pw-alt");
        } else {
            WortschatzTab frueher(p.umgebung());
            QCOMPARE(sichern(frueher, altAdresse, QStringLiteral("ich"), QStringLiteral("pw-alt")),
                     std::optional(true));
        }

        std::optional<WortschatzTab> tab;
        if (vorDerSperreGeoeffnet)
            tab.emplace(p.umgebung());
        bund.setVerhalten(FakeSchluesselbund::Verhalten::verborgen);
        if (!tab) {
            // As in a new run: nothing of the keyring's earlier answers is kept in memory.
            weg.zwischenspeicher.vergessen();
            tab.emplace(p.umgebung());
        }
        QCOMPARE(tab->passwortUnbekannt(), !vorDerSperreGeoeffnet);
        QCOMPARE(sichern(*tab, neuAdresse, QStringLiteral("ich"), QString()), std::optional(false));
        QCOMPARE(tab->webdavMeldung(), std::optional(Schluesselablage::nichtErreichbarText()));
        QCOMPARE(tab->webdavAdresse(), altAdresse);
        QVERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        QVERIFY(!bund.aufrufe().contains(QStringLiteral("Delete")));
        QVERIFY(bund.wert(Keychain::webdavKonto()));

        // The keyring is unlocked; the next run (as after a restart: nothing kept in memory) goes
        // where the settings say, with the password saved for that server.
        bund.setVerhalten(FakeSchluesselbund::Verhalten::normal);
        bund.entsperren();
        weg.zwischenspeicher.vergessen();
        WebDavWolke wolke(p.uhr);
        const auto vorher = QCoro::waitFor(wolke.kontoStatus(Abbruch::nie()));
        QVERIFY(vorher);
        QCOMPARE(*vorher, WortschatzWolke::Konto::nichtAngemeldet);
        QCOMPARE(alt.anfragen().last().kopf("Authorization"), "Basic " + QByteArray("ich:pw-alt").toBase64());
        QVERIFY(neu.anfragen().isEmpty());
        // Bound now to the server and user it was saved with, whatever the settings say later.
        QCOMPARE(bund.wert(Keychain::webdavKonto()),
                 std::optional(gebunden(QStringLiteral("pw-alt"), altAdresse, QStringLiteral("ich"))));
        Einstellung::webdavAdresse.schreiben(s, neuAdresse);
        weg.zwischenspeicher.vergessen();
        const auto umgestellt = QCoro::waitFor(wolke.kontoStatus(Abbruch::nie()));
        QVERIFY(umgestellt);
        QCOMPARE(*umgestellt, WortschatzWolke::Konto::passwortFehlt);
        QVERIFY(neu.anfragen().isEmpty());
        Einstellung::webdavAdresse.schreiben(s, altAdresse);

        QCOMPARE(sichern(*tab, neuAdresse, QStringLiteral("ich"), QString()), std::optional(true));
        QVERIFY(!bund.wert(Keychain::webdavKonto()));
        const auto nachher = QCoro::waitFor(wolke.kontoStatus(Abbruch::nie()));
        QVERIFY(nachher);
        QCOMPARE(*nachher, WortschatzWolke::Konto::passwortFehlt);
        QVERIFY(neu.anfragen().isEmpty());
    }

    // "Jetzt abgleichen" with the keyring locked: the user asked, so its prompt may ask for the
    // password, and the run waits for the person past the keyring's time limit; unlocked, the run
    // takes the password to its server; Escape, and the run says the keyring is locked. A run the
    // user did not ask for asks nobody and says the same.
    void abgleichenAufWunsch_data()
    {
        QTest::addColumn<int>("antwort"); // 1: the password typed, 0: Escape, -1: a run nobody asked for
        QTest::addRow("Passwort eingegeben") << 1;
        QTest::addRow("Escape") << 0;
        QTest::addRow("ungefragter Lauf") << -1;
    }
    void abgleichenAufWunsch()
    {
        QFETCH(int, antwort);
        SchluesselbundWeg weg(std::chrono::milliseconds(300));
        FakeSchluesselbund& bund = weg.bund;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::text(401, "nein"));
        const QString adresse = server.adresse(QStringLiteral("/dav")).toString();
        Einstellung::webdavAdresse.schreiben(s, adresse);
        Einstellung::webdavBenutzer.schreiben(s, QStringLiteral("ich"));
        s.set(WortschatzSync::schalterSchluessel, true);
        bund.setzen(Keychain::webdavKonto(), gebunden(QStringLiteral("pw"), adresse, QStringLiteral("ich")));
        bund.setVerhalten(FakeSchluesselbund::Verhalten::wartet);

        bool fertig = false;
        [](int a, bool* f) -> QCoro::Task<> {
            if (a < 0)
                co_await WortschatzSync::shared().abgleichen();
            else
                co_await Anbindungen::system().abgleichen();
            *f = true;
        }(antwort, &fertig);
        if (antwort >= 0) {
            QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
            QTest::qWait(800);
            QVERIFY(!fertig);
            if (antwort == 1)
                bund.entsperren();
            else
                bund.promptAbweisen();
        }
        QTRY_VERIFY_WITH_TIMEOUT(fertig, 15000);
        QCOMPARE(bund.aufrufe().contains(QStringLiteral("Prompt")), antwort >= 0);
        QByteArray anmeldung;
        for (const FakeHttpServer::Anfrage& a : server.anfragen())
            if (!a.kopf("Authorization").isEmpty())
                anmeldung = a.kopf("Authorization");
        QCOMPARE(anmeldung, antwort == 1 ? "Basic " + QByteArray("ich:pw").toBase64() : QByteArray());
        QCOMPARE(WortschatzSync::shared().letzterFehler(),
                 std::optional(antwort == 1 ? QStringLiteral("WebDAV-Anmeldung fehlgeschlagen — Sync pausiert")
                                            : QStringLiteral("Schlüsselbund gesperrt — WebDAV-Passwort nicht lesbar, "
                                                             "Sync pausiert")));
    }

    // A keyring that never answers, or one that goes away in the middle of the save: the save
    // ends at the keyring's time limit with the unreachable text, the window's loop turns
    // meanwhile, and address, user and password stay as they were.
    void schluesselbundOhneAntwort_data()
    {
        QTest::addColumn<FakeSchluesselbund::Verhalten>("verhalten");
        QTest::addRow("schweigt") << FakeSchluesselbund::Verhalten::stumm;
        QTest::addRow("verschwindet") << FakeSchluesselbund::Verhalten::verschwindet;
    }
    void schluesselbundOhneAntwort()
    {
        QFETCH(FakeSchluesselbund::Verhalten, verhalten);
        SchluesselbundWeg weg(std::chrono::milliseconds(500));
        FakeSchluesselbund& bund = weg.bund;
        const QString alt = QStringLiteral("https://alt.example/dav");
        WortschatzTab tab(p.umgebung());
        QCOMPARE(sichern(tab, alt, QStringLiteral("ich"), QStringLiteral("pw-alt")), std::optional(true));
        const QByteArray gespeichert = *bund.wert(Keychain::webdavKonto());

        bund.setVerhalten(verhalten);
        bool fertig = false;
        int schlaegeWaehrendDesSicherns = 0;
        QTimer takt;
        connect(&takt, &QTimer::timeout, this, [&] { schlaegeWaehrendDesSicherns += fertig ? 0 : 1; });
        takt.start(10);
        const std::optional<bool> gesichert =
            sichern(tab, QStringLiteral("https://neu.example/dav"), QStringLiteral("du"), QStringLiteral("pw-neu"));
        fertig = true;
        QCOMPARE(gesichert, std::optional(false));
        QCOMPARE(tab.webdavMeldung(), std::optional(Schluesselablage::nichtErreichbarText()));
        if (verhalten == FakeSchluesselbund::Verhalten::stumm)
            QVERIFY(schlaegeWaehrendDesSicherns > 0);
        QCOMPARE(tab.webdavAdresse(), alt);
        QCOMPARE(tab.webdavBenutzer(), QStringLiteral("ich"));
        if (bund.imBus())
            QCOMPARE(bund.wert(Keychain::webdavKonto()), std::optional(gespeichert));
    }

    // "Sichern" of a new folder with the keyring locked, and the window closed while its prompt
    // asks for the password: once the password is typed, address, user and password are stored
    // together; after Escape none of them is, and the old folder stays whole.
    void sichernUndFensterZu_data()
    {
        QTest::addColumn<bool>("entsperrt");
        QTest::addRow("Passwort eingegeben") << true;
        QTest::addRow("Escape") << false;
    }
    void sichernUndFensterZu()
    {
        QFETCH(bool, entsperrt);
        SchluesselbundWeg weg(std::chrono::milliseconds(300));
        FakeSchluesselbund& bund = weg.bund;
        const QString alt = QStringLiteral("https://alt.example/dav");
        const QString neu = QStringLiteral("https://neu.example/dav");
        {
            WortschatzTab frueher(p.umgebung());
            QCOMPARE(sichern(frueher, alt, QStringLiteral("ich"), QStringLiteral("pw-alt")), std::optional(true));
        }
        bund.setVerhalten(FakeSchluesselbund::Verhalten::wartet);
        auto tab = std::make_unique<WortschatzTab>(p.umgebung());
        bool fertig = false;
        [](WortschatzTab& t, QString adresse, bool* f) -> QCoro::Task<> {
            co_await t.webdavSichern(adresse, QStringLiteral("du"), QStringLiteral("pw-neu"));
            *f = true;
        }(*tab, neu, &fertig);
        QTRY_VERIFY(bund.aufrufe().contains(QStringLiteral("Prompt")));
        tab.reset();
        if (entsperrt)
            bund.entsperren();
        else
            bund.promptAbweisen();
        QTRY_VERIFY(fertig);
        bund.setVerhalten(FakeSchluesselbund::Verhalten::normal);
        QCOMPARE(Einstellungen::webdavAdresse(), entsperrt ? neu : alt);
        QCOMPARE(Einstellungen::webdavBenutzer(), entsperrt ? QStringLiteral("du") : QStringLiteral("ich"));
        QCOMPARE(bund.wert(Keychain::webdavKonto()),
                 std::optional(entsperrt ? gebunden(QStringLiteral("pw-neu"), neu, QStringLiteral("du"))
                                         : gebunden(QStringLiteral("pw-alt"), alt, QStringLiteral("ich"))));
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
            QCOMPARE(sichern(frueher, vorher, QStringLiteral("ich"), vorherPasswort), std::optional(true));
        }
        WortschatzSync sync(s, p.uhr, std::make_unique<WebDavWolke>(p.uhr), WortschatzStand::standardDatei());
        QVERIFY(abwarten(sync.abgleichen()));
        WortschatzTab tab(mitSync(sync));
        QCOMPARE(tab.syncFehler(), std::optional(vorherFehler));

        QCOMPARE(sichern(tab, neu, QStringLiteral("ich"), neuPasswort), std::optional(true));
        QCOMPARE(tab.syncFehler(), bleibt ? std::optional(vorherFehler) : std::nullopt);
        QVERIFY(abwarten(sync.abgleichen()));
        QCOMPARE(tab.syncFehler(), std::optional(danachFehler));
    }

    // What the sync knows of the record (its base) belongs to the folder: a password typed for the
    // same address and user keeps it (the address written with or without its closing slash), so
    // the device that lacked the password does not bring back what the others removed meanwhile;
    // another user or another folder is another record.
    void standBleibtBeimSelbenOrdner_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("benutzer");
        QTest::addColumn<QString>("passwort");
        QTest::addColumn<bool>("bleibt");
        const QString ordner = QStringLiteral("https://dav.example.org/remote.php/dav/files/ich/Wortfang");
        QTest::addRow("Passwort für denselben Ordner")
            << ordner << QStringLiteral("ich") << QStringLiteral("neu") << true;
        QTest::addRow("derselbe Ordner mit Schrägstrich")
            << ordner + QStringLiteral("/") << QStringLiteral("ich") << QStringLiteral("neu") << true;
        QTest::addRow("nichts geändert") << ordner << QStringLiteral("ich") << QString() << true;
        QTest::addRow("anderer Benutzer") << ordner << QStringLiteral("du") << QStringLiteral("neu") << false;
        QTest::addRow("anderer Ordner") << ordner + QStringLiteral("2") << QStringLiteral("ich")
                                        << QStringLiteral("neu") << false;
    }
    void standBleibtBeimSelbenOrdner()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, benutzer);
        QFETCH(QString, passwort);
        QFETCH(bool, bleibt);
        const QString ordner = QStringLiteral("https://dav.example.org/remote.php/dav/files/ich/Wortfang");
        {
            WortschatzTab frueher(p.umgebung());
            QCOMPARE(sichern(frueher, ordner, QStringLiteral("ich"), QStringLiteral("alt")), std::optional(true));
        }
        WortschatzSync sync(s, p.uhr, std::make_unique<WebDavWolke>(p.uhr), WortschatzStand::standardDatei());
        s.set(Einstellung::customVocabulary.name(), QStringLiteral("Alpha, Beta"));
        WortschatzDatensatz gleich;
        gleich.ersetzungenJSON = QStringLiteral("[]");
        gleich.vokabularText = QStringLiteral("Alpha, Beta");
        sync.mergen(gleich);
        QCOMPARE(sync.basis(WortschatzSync::Teil::vokabular), std::optional(QStringLiteral("Alpha, Beta")));

        WortschatzTab tab(mitSync(sync));
        QCOMPARE(sichern(tab, adresse, benutzer, passwort), std::optional(true));
        QCOMPARE(sync.basis(WortschatzSync::Teil::vokabular),
                 bleibt ? std::optional(QStringLiteral("Alpha, Beta")) : std::nullopt);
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
            QCOMPARE(sichern(frueher, alt.adresse(QStringLiteral("/dav")).toString(), QStringLiteral("ich"),
                             QStringLiteral("pw")),
                     std::optional(true));
        }
        WortschatzSync sync(s, p.uhr, std::make_unique<WebDavWolke>(p.uhr), WortschatzStand::standardDatei());
        WortschatzTab tab(mitSync(sync));
        QCoro::Task<> lauf = sync.abgleichen();
        QTRY_COMPARE(alt.anfragen().size(), 1);

        QCOMPARE(
            sichern(tab, neu.adresse(QStringLiteral("/dav")).toString(), QStringLiteral("ich"), QStringLiteral("neu")),
            std::optional(true));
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
