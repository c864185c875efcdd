// The polish tab's state and rules: the route, the ChatGPT login (the login page opened once, the
// pasted code handed over as typed, disconnecting), the own key's row, and the local language-model
// server's address, model and check.
#include "../politur/KIDienstAntworten.h"
#include "../politur/LokalesModellPruefstand.h"
#include "../politur/PoliturTestHilfen.h"
#include "AufgabeAbwarten.h"
#include "EinstellungsPruefstand.h"
#include "FakeHttpServer.h"
#include "FakeSchluesselbund.h"
#include "PrivaterSitzungsbus.h"
#include "SchluesselbundWeg.h"
#include "TestMain.h"

#include "einstellungen/PoliturTab.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/SchluesselNachricht.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTAuth.h"
#include "politur/ChatGPTTokenProvider.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QUrlQuery>

class TestPoliturTab : public QObject {
    Q_OBJECT

    PrivaterSitzungsbus m_bus; // the desktop keyring's double lives there
    EinstellungsPruefstand p;

    // The tab on the application's own ChatGPT login.
    EinstellungsUmgebung mitAnmeldung()
    {
        EinstellungsUmgebung u = p.umgebung();
        const Anbindungen anwendung = Anbindungen::system();
        u.anbindungen.chatgptVerbunden = anwendung.chatgptVerbunden;
        u.anbindungen.chatgptAnmeldeAdresse = anwendung.chatgptAnmeldeAdresse;
        u.anbindungen.chatgptStatusText = anwendung.chatgptStatusText;
        u.anbindungen.chatgptAnmeldungStarten = anwendung.chatgptAnmeldungStarten;
        u.anbindungen.chatgptCodeEinloesen = anwendung.chatgptCodeEinloesen;
        u.anbindungen.chatgptTrennen = anwendung.chatgptTrennen;
        u.anbindungen.chatgptNeuLesen = anwendung.chatgptNeuLesen;
        u.anbindungen.chatgptBeobachten = anwendung.chatgptBeobachten;
        return u;
    }
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_DE"))); }
    void init() { p.neu(); }

    void wegWirdGespeichertUndSonstNichts()
    {
        PoliturTab tab(p.umgebung());
        QCOMPARE(tab.politur(), MacPolitur(MacPolitur::fmLokal));
        tab.setPolitur(MacPolitur::chatgpt);
        QCOMPARE(s.string(Einstellung::macPolitur.name()), std::optional<QString>(QStringLiteral("chatgpt")));
        QCOMPARE(p.anmeldungen, 0);
        QVERIFY(p.flaeche.geoeffnet.isEmpty());
        // Changed elsewhere: the tab follows.
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        p.abarbeiten();
        QCOMPARE(tab.politur(), MacPolitur(MacPolitur::byoKey));
    }

    void wegFussnote()
    {
        PoliturTab tab(p.umgebung());
        QVERIFY(tab.wegFussnote().startsWith(QStringLiteral("Das lokale Sprachmodell poliert alle vier Modi")));
        p.lokalerGrund = QStringLiteral("In den iOS-Einstellungen ausgeschaltet.");
        QCOMPARE(tab.wegFussnote(), QStringLiteral("In den Systemeinstellungen ausgeschaltet."));
    }

    void anmeldungOeffnetDieSeiteEinmal()
    {
        const QUrl seite(QStringLiteral("https://auth.openai.com/oauth/authorize?state=abc"));
        p.adresseNachStart = seite;
        PoliturTab tab(p.umgebung());
        QVERIFY(!tab.anmeldeAdresse());
        tab.verbinden();
        QCOMPARE(p.anmeldungen, 1);
        QCOMPARE(tab.anmeldeAdresse(), std::optional(seite));
        // The login announces its new state as well: the page still opens only once.
        p.chatgptMelden();
        QCOMPARE(p.flaeche.geoeffnet, QList<QUrl>{seite});
        tab.loginSeiteOeffnen();
        QCOMPARE(p.flaeche.geoeffnet.size(), 2);
        // The attempt ends without an address: nothing opens.
        p.anmeldeAdresse.reset();
        p.chatgptMelden();
        QCOMPARE(p.flaeche.geoeffnet.size(), 2);
    }

    void codeUebernehmen_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<bool>("moeglich");
        QTest::addRow("nur Leerraum") << QStringLiteral("  \n\t ") << false;
        QTest::addRow("leer") << QString() << false;
        QTest::addRow("mit Rand") << QStringLiteral("  http://localhost:1455/auth/callback?code=x&state=y \n") << true;
    }
    void codeUebernehmen()
    {
        QFETCH(QString, eingabe);
        QFETCH(bool, moeglich);
        PoliturTab tab(p.umgebung());
        tab.setHandEingabe(eingabe);
        QCOMPARE(tab.codeUebernehmenMoeglich(), moeglich);
        if (!moeglich)
            return;
        p.chatgptVerbunden = true;
        QCoro::waitFor(tab.codeUebernehmen());
        // Handed over exactly as typed; the field is empty at once.
        QCOMPARE(p.eingeloest, QStringList{eingabe});
        QCOMPARE(tab.handEingabe(), QString());
        QVERIFY(tab.chatgptVerbunden());
    }

    void trennen()
    {
        s.set(Einstellung::macPolitur.name(), QStringLiteral("chatgpt"));
        p.chatgptVerbunden = true;
        p.loginStatus = QStringLiteral("Angemeldet als jemand@example.org");
        const int vorher = p.neuGelesen;
        PoliturTab tab(p.umgebung());
        // The stored login is read again whenever the tab is made: the keyring may have been
        // unlocked since.
        QCOMPARE(p.neuGelesen, vorher + 1);
        QVERIFY(tab.chatgptVerbunden());
        QVERIFY(abwarten(tab.trennen()));
        QVERIFY(!tab.chatgptVerbunden());
        QCOMPARE(p.getrennt, 1);
        // The route and the login's text stay.
        QCOMPARE(s.string(Einstellung::macPolitur.name()), std::optional<QString>(QStringLiteral("chatgpt")));
        QCOMPARE(tab.chatgptStatusText(), p.loginStatus);
        // The settings mirror was written again.
        QVERIFY(s.contains(Einstellung::cleanupActive.name()));
    }

    void schluesselZeile()
    {
        PoliturTab tab(p.umgebung());
        tab.schluesselPruefen();
        QVERIFY(!tab.schluesselVorhanden());
        QCOMPARE(tab.schluesselZeilenText(),
                 QStringLiteral("Kein Schlüssel hinterlegt — im Tab „Erkennung“ ins Feld „API-Schlüssel“ eintragen."));
        // A key for recognition only leaves the row open.
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk_elevenlabs");
        SchluesselNachricht::shared().senden();
        QVERIFY(!tab.schluesselVorhanden());
        p.tresor.eintraege.insert(Keychain::cloudKonto(), "AIzaGemini");
        // Also when the key was changed elsewhere and the user comes back.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(tab.schluesselVorhanden());
        QCOMPARE(tab.schluesselZeilenText(),
                 QStringLiteral("Schlüssel hinterlegt — bedient die Politur, nicht die Cloud-Erkennung."));
    }

    void adresse_data()
    {
        QTest::addColumn<QString>("eingabe");
        QTest::addColumn<bool>("gut");
        QTest::addRow("Schleife http") << QStringLiteral("http://127.0.0.1:8080") << true;
        QTest::addRow("localhost") << QStringLiteral(" http://localhost:11434 ") << true;
        QTest::addRow("https entfernt") << QStringLiteral("https://llm.example.org/v1") << true;
        QTest::addRow("leer: keiner") << QString() << true;
        QTest::addRow("ohne Schema") << QStringLiteral("127.0.0.1:8080") << false;
        QTest::addRow("http ins Netz") << QStringLiteral("http://192.168.1.5:8080") << false;
        QTest::addRow("Leerzeichen") << QStringLiteral("http://127.0.0.1: 8080") << false;
        QTest::addRow("ftp") << QStringLiteral("ftp://127.0.0.1/") << false;
        QTest::addRow("Nutzer in der Adresse") << QStringLiteral("https://ich:geheim@llm.example.org") << false;
    }
    void adresse()
    {
        QFETCH(QString, eingabe);
        QFETCH(bool, gut);
        s.set(Einstellung::lokalesModellAdresse.name(), QStringLiteral("http://127.0.0.1:9999"));
        PoliturTab tab(p.umgebung());
        QCOMPARE(tab.setLokalesModellAdresse(eingabe), gut);
        QCOMPARE(tab.adresseFehler().has_value(), !gut);
        QCOMPARE(s.string(Einstellung::lokalesModellAdresse.name()),
                 std::optional<QString>(gut ? eingabe.trimmed() : QStringLiteral("http://127.0.0.1:9999")));
    }

    void verbindungPruefen()
    {
        PoliturTab tab(p.umgebung());
        tab.setLokalesModellName(QStringLiteral("  qwen2.5:7b "));
        QCOMPARE(s.string(Einstellung::lokalesModellName.name()), std::optional<QString>(QStringLiteral("qwen2.5:7b")));
        p.lokalerGrundNachPruefung = QStringLiteral("Server unter http://127.0.0.1:8080 nicht erreichbar");
        QCoro::waitFor(tab.verbindungPruefen());
        QVERIFY(!tab.pruefungOK());
        QCOMPARE(tab.pruefErgebnis(), p.lokalerGrundNachPruefung);
        p.lokalerGrundNachPruefung.reset();
        QCoro::waitFor(tab.verbindungPruefen());
        QVERIFY(tab.pruefungOK());
        QVERIFY(tab.pruefErgebnis()->startsWith(QStringLiteral("Verbunden")));
        QVERIFY(!tab.pruefungLaeuft());
    }

    // "Verbindung prüfen" asks the local model's server itself: stopped after a good check, the
    // server is told as not reachable at once, not when the next periodic check comes round.
    void verbindungPruefenFragtDenServer()
    {
        LokalesModellPruefstand lokal;
        QVERIFY(lokal.aufbauen());
        const auto aufraeumen = qScopeGuard([&lokal] { lokal.abbauen(); });
        EinstellungsUmgebung u = p.umgebung();
        const Anbindungen anwendung = Anbindungen::system();
        u.anbindungen.lokalesModellGrund = anwendung.lokalesModellGrund;
        u.anbindungen.lokalesModellPruefen = anwendung.lokalesModellPruefen;
        PoliturTab tab(u);
        QCoro::waitFor(tab.verbindungPruefen());
        QVERIFY(tab.pruefungOK());
        QCOMPARE(tab.pruefErgebnis(), QStringLiteral("Verbunden — das lokale Sprachmodell antwortet und poliert."));
        const int abfragen = lokal.fake->modellAbfragen();
        QVERIFY(abfragen >= 2);
        lokal.fake.reset();
        QCoro::waitFor(tab.verbindungPruefen());
        QVERIFY(!tab.pruefungOK());
        QCOMPARE(tab.pruefErgebnis(), QStringLiteral("Lokales Sprachmodell nicht erreichbar — Server starten oder das "
                                                     "Feld „Adresse“ unter Einstellungen → Politur prüfen."));
    }

    // A check's result speaks of the address it checked: a refused or another address takes it away,
    // so no old "nicht erreichbar" stands beside the new address or its error.
    void pruefErgebnisGehoertZurAdresse_data()
    {
        QTest::addColumn<QString>("neu");
        QTest::addColumn<bool>("bleibt");
        QTest::addRow("abgelehnte Adresse") << QStringLiteral("192.168.1.5:8080") << false;
        QTest::addRow("andere Adresse") << QStringLiteral("http://127.0.0.1:11434") << false;
        QTest::addRow("dieselbe Adresse") << QStringLiteral(" http://127.0.0.1:8080 ") << true;
    }
    void pruefErgebnisGehoertZurAdresse()
    {
        QFETCH(QString, neu);
        QFETCH(bool, bleibt);
        PoliturTab tab(p.umgebung());
        QVERIFY(tab.setLokalesModellAdresse(QStringLiteral("http://127.0.0.1:8080")));
        p.lokalerGrundNachPruefung = QStringLiteral("Lokales Sprachmodell nicht erreichbar");
        QCoro::waitFor(tab.verbindungPruefen());
        QVERIFY(tab.pruefErgebnis().has_value());
        tab.setLokalesModellAdresse(neu);
        QCOMPARE(tab.pruefErgebnis().has_value(), bleibt);
    }

    // The application's own login behind the tab: "Verbinden" opens the login page once, the
    // browser's return to the loopback receiver has the code exchanged, and the tab shows itself
    // connected without being asked again; "Trennen" ends it.
    void anmeldungDerAnwendung()
    {
        FakeHttpServer anmeldestelle;
        anmeldestelle.setBehandlung([](const FakeHttpServer::Anfrage& a) {
            if (a.pfad == "/oauth/token")
                return KIDienstAntworten::token(KIDienstAntworten::zugangsToken(QStringLiteral("acc-tab")),
                                                QStringLiteral("erneuerung-tab"), 3600);
            return FakeHttpServer::Antwort::text(404, "");
        });
        qputenv("WORTFANG_OPENAI_ANMELDUNG_BASIS", anmeldestelle.basis().toString().toUtf8());
        qputenv("WORTFANG_CHATGPT_EMPFANGSPORT", QByteArray::number(PoliturTestHilfen::freierPort()));
        PoliturTab tab(mitAnmeldung());
        QVERIFY(!tab.chatgptVerbunden());

        tab.verbinden();
        QCOMPARE(p.flaeche.geoeffnet.size(), 1);
        const QUrl seite = p.flaeche.geoeffnet.first();
        QCOMPARE(seite.path(), QStringLiteral("/oauth/authorize"));
        QCOMPARE(tab.anmeldeAdresse(), std::optional(seite));

        // The browser comes back to the receiver with the code.
        const QUrlQuery anfrage(seite);
        const QUrl rueckruf(anfrage.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
        QTcpSocket browser;
        QByteArray zurueck;
        connect(&browser, &QTcpSocket::readyRead, this, [&] { zurueck += browser.readAll(); });
        browser.connectToHost(QHostAddress::LocalHost, quint16(rueckruf.port()));
        QVERIFY(browser.waitForConnected(5000));
        browser.write("GET " + rueckruf.path().toUtf8() +
                      "?code=ac_tab&state=" + anfrage.queryItemValue(QStringLiteral("state")).toUtf8() +
                      " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(zurueck.contains("Verbunden"), 20000);
        QTRY_VERIFY(tab.chatgptVerbunden());
        QCOMPARE(anmeldestelle.anfrageZeilen(), QList<QByteArray>{"POST /oauth/token"});
        QCOMPARE(p.flaeche.geoeffnet.size(), 1);
        QCOMPARE(Keychain::lesen(Keychain::chatgptKontoIdKonto()), std::optional(QStringLiteral("acc-tab")));

        p.tresor.eintraege.insert(Keychain::cloudKonto(), "sk-bleibt");
        QVERIFY(abwarten(tab.trennen()));
        QVERIFY(!tab.chatgptVerbunden());
        QVERIFY(!ChatGPTAuth::shared().isConnected());
        QVERIFY(!ChatGPTAuth::hatRefreshToken());
        // The login's four accounts are gone, every other stays.
        QCOMPARE(p.tresor.eintraege.keys(), QList<QString>{Keychain::cloudKonto()});
        QCOMPARE(tab.chatgptStatusText(), std::nullopt);
    }

    // "Trennen" while the desktop's keyring is locked and its unlock prompt cancelled, by a keyring
    // that lists its locked items and by one that lists nothing of them: the tokens cannot go yet,
    // but the disconnect holds. No request ever carries them, also once the keyring is open and as
    // the next start reads the login; the status line says where they are; showing the settings
    // again opens no prompt; and they are removed as soon as the keyring is unlocked, without the
    // settings shown again.
    void trennenBeiGesperrtemSchluesselbund_data()
    {
        QTest::addColumn<bool>("listet");
        QTest::addRow("listet Gesperrtes") << true;
        QTest::addRow("listet Gesperrtes nicht") << false;
    }
    void trennenBeiGesperrtemSchluesselbund()
    {
        QFETCH(bool, listet);
        SchluesselbundWeg weg;
        FakeSchluesselbund& bund = weg.bund;
        bund.setListetGesperrte(listet);
        FakeHttpServer anmeldestelle;
        anmeldestelle.antworten(KIDienstAntworten::token(KIDienstAntworten::zugangsToken(QStringLiteral("acc")),
                                                         QStringLiteral("erneuerung-neu"), 3600));
        qputenv("WORTFANG_OPENAI_ANMELDUNG_BASIS", anmeldestelle.basis().toString().toUtf8());
        bund.setzen(Keychain::chatgptZugangKonto(), "zugang-alt");
        bund.setzen(Keychain::chatgptErneuerungKonto(), "erneuerung-alt");
        bund.setzen(Keychain::chatgptAblaufKonto(), "1.0"); // expired: a connected login would renew it
        bund.setzen(Keychain::chatgptKontoIdKonto(), "acc");
        ChatGPTAuth::shared().anmeldungNeuLesen();
        PoliturTab tab(mitAnmeldung());
        QVERIFY(tab.chatgptVerbunden());

        bund.setVerhalten(FakeSchluesselbund::Verhalten::verborgen);
        QVERIFY(abwarten(tab.trennen()));
        QVERIFY(!tab.chatgptVerbunden());
        QCOMPARE(tab.chatgptStatusText(), std::optional(ChatGPTAuth::trennungOffenText()));
        QCOMPARE(bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        QVERIFY(!bund.aufrufe().contains(QStringLiteral("Delete")));
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QVERIFY2(bund.wert(konto), qPrintable(konto));

        // The settings shown again, as on a return to the window: nothing asks for the password.
        {
            PoliturTab wieder(mitAnmeldung());
            QTest::qWait(300);
            QVERIFY(!wieder.chatgptVerbunden());
        }
        QCOMPARE(bund.aufrufe().count(QStringLiteral("Prompt")), 1);
        // As the next start reads it: still disconnected, nothing sent.
        weg.zwischenspeicher.vergessen();
        QCOMPARE(ChatGPTAnmeldedaten::stand(), ChatGPTAnmeldedaten::Stand::getrennt);
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken()), std::nullopt);
        QVERIFY(anmeldestelle.anfragen().isEmpty());

        // Unlocked in the keyring's own dialog: the tokens go then.
        bund.setVerhalten(FakeSchluesselbund::Verhalten::normal);
        bund.entsperren();
        for (const QString& konto : ChatGPTAnmeldedaten::konten())
            QTRY_VERIFY2(!bund.wert(konto), qPrintable(konto));
        QTRY_VERIFY(!s.contains(Einstellung::chatgptGetrennt.name()));
        QTRY_COMPARE(tab.chatgptStatusText(), std::nullopt);
        QVERIFY(!ChatGPTAuth::hatRefreshToken());
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().gueltigesToken()), std::nullopt);
        QCOMPARE(QCoro::waitFor(ChatGPTTokenProvider::shared().erneuern()), std::nullopt);
        QVERIFY(anmeldestelle.anfragen().isEmpty());
        QVERIFY(!tab.chatgptVerbunden());
    }
};

WORTFANG_TEST_GUI_MAIN(TestPoliturTab)
#include "tst_PoliturTab.moc"
