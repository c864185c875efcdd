#include "FakeSprachmodellServer.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "TestUhr.h"

#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/LocalPolishService.h"
#include "politur/MacMotor.h"
#include "politur/MacPolitur.h"
#include "politur/linux/LokalerModellServer.h"

#include <QCoroTask>

Q_DECLARE_METATYPE(std::optional<QString>)

class TestMacPolitur : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    std::optional<Keychain::TresorErsatz> m_ersatz;

    static void setzen(const QString& schluessel, const QVariant& wert)
    {
        UserDefaults::standard().set(schluessel, wert);
    }
    static MacPolitur::Ergebnis polieren(const QString& text, DictationMode modus,
                                         std::optional<MacPolitur> weg = std::nullopt)
    {
        return QCoro::waitFor(MacPolitur::polieren(text, modus, std::nullopt, weg, QStringLiteral("de-DE")));
    }

private Q_SLOTS:
    void initTestCase() { m_ersatz.emplace(m_tresor); }
    void init()
    {
        standardLeeren();
        m_tresor.eintraege.clear();
    }

    void motorAusDerEinstellung_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<int>("motor");
        QTest::addRow("fehlt") << QVariant() << int(MacMotor::appleLokal);
        QTest::addRow("whisper") << QVariant(QStringLiteral("whisper")) << int(MacMotor::whisperLokal);
        QTest::addRow("cloud") << QVariant(QStringLiteral("cloud")) << int(MacMotor::cloud);
        QTest::addRow("Großbuchstabe") << QVariant(QStringLiteral("Apple")) << int(MacMotor::appleLokal);
        QTest::addRow("Blank am Ende") << QVariant(QStringLiteral("whisper ")) << int(MacMotor::appleLokal);
    }

    void motorAusDerEinstellung()
    {
        QFETCH(QVariant, wert);
        QFETCH(int, motor);
        setzen(QStringLiteral("macMotor"), wert);
        QCOMPARE(MacMotor::aktuell(), MacMotor(MacMotor::Fall(motor)));
    }

    void wegAusDerEinstellung_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<int>("weg");
        QTest::addRow("fehlt") << QVariant() << int(MacPolitur::fmLokal);
        QTest::addRow("key") << QVariant(QStringLiteral("key")) << int(MacPolitur::byoKey);
        QTest::addRow("chatgpt") << QVariant(QStringLiteral("chatgpt")) << int(MacPolitur::chatgpt);
        QTest::addRow("Fallname") << QVariant(QStringLiteral("byoKey")) << int(MacPolitur::fmLokal);
    }

    void wegAusDerEinstellung()
    {
        QFETCH(QVariant, wert);
        QFETCH(int, weg);
        setzen(QStringLiteral("macPolitur"), wert);
        QCOMPARE(MacPolitur::aktuell(), MacPolitur(MacPolitur::Fall(weg)));
    }

    void namen()
    {
        QCOMPARE(MacMotor(MacMotor::appleLokal).label(), QStringLiteral("Geräte-Erkennung"));
        QCOMPARE(MacMotor(MacMotor::whisperLokal).label(), QStringLiteral("Whisper lokal"));
        QCOMPARE(MacMotor(MacMotor::cloud).label(), QStringLiteral("Cloud (eigener Schlüssel)"));
        QCOMPARE(MacPolitur(MacPolitur::fmLokal).label(), QStringLiteral("Lokales Sprachmodell"));
        QCOMPARE(MacPolitur(MacPolitur::chatgpt).label(), QStringLiteral("ChatGPT-Abo"));
        MacMotor::setzen(MacMotor::cloud);
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("macMotor")), std::optional(QStringLiteral("cloud")));
        MacPolitur::setzen(MacPolitur::byoKey);
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("macPolitur")), std::optional(QStringLiteral("key")));
    }

    void bereitschaft()
    {
        QVERIFY(!MacPolitur::bereit(MacPolitur::chatgpt));
        m_tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
        QVERIFY(MacPolitur::bereit(MacPolitur::chatgpt));
        setzen(QStringLiteral("labs.chatgptConnect"), false);
        QVERIFY(!MacPolitur::bereit(MacPolitur::chatgpt));
        // An ElevenLabs key serves only the recogniser.
        m_tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk_eleven");
        QVERIFY(!MacPolitur::bereit(MacPolitur::byoKey));
        m_tresor.eintraege.insert(QStringLiteral("cleanup-api-key"), "sk-openai");
        QVERIFY(MacPolitur::bereit(MacPolitur::byoKey));
        QVERIFY(!MacPolitur::bereit(MacPolitur::fmLokal));
    }

    void rohUndLeerBleibenUnberuehrt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modus");
        QTest::addColumn<int>("weg");
        QTest::addRow("roh über ChatGPT ohne Anmeldung")
            << "hallo welt" << int(DictationMode::raw) << int(MacPolitur::chatgpt);
        QTest::addRow("roh über das lokale Modell")
            << "hallo welt" << int(DictationMode::raw) << int(MacPolitur::fmLokal);
        QTest::addRow("leerer Text") << "" << int(DictationMode::note) << int(MacPolitur::byoKey);
    }

    void rohUndLeerBleibenUnberuehrt()
    {
        QFETCH(QString, text);
        QFETCH(int, modus);
        QFETCH(int, weg);
        const auto e = polieren(text, DictationMode(DictationMode::Fall(modus)), MacPolitur(MacPolitur::Fall(weg)));
        QCOMPARE(e, (MacPolitur::Ergebnis{text, false, std::nullopt}));
    }

    void routenOhneVerbindung_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("meldung");
        QTest::addRow("ChatGPT") << QVariant(QStringLiteral("chatgpt")) << false
                                 << "ChatGPT nicht verbunden — Rohtext verwendet";
        QTest::addRow("ChatGPT angemeldet, aber ohne Route")
            << QVariant(QStringLiteral("chatgpt")) << true << "ChatGPT nicht verbunden — Rohtext verwendet";
        QTest::addRow("eigener Schlüssel")
            << QVariant(QStringLiteral("key")) << false << "Kein API-Schlüssel hinterlegt — Rohtext verwendet";
    }

    void routenOhneVerbindung()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(bool, token);
        QFETCH(QString, meldung);
        setzen(QStringLiteral("macPolitur"), gespeichert);
        if (token)
            m_tresor.eintraege.insert(QStringLiteral("chatgpt-refresh-token"), "token");
        // A single blank is a text, so it reaches the route.
        for (const QString& text : {QStringLiteral("hallo welt das ist ein test"), QStringLiteral(" ")}) {
            const auto e = polieren(text, DictationMode::message);
            QCOMPARE(e.poliert, false);
            QCOMPARE(e.meldung, std::optional(meldung));
            QCOMPARE(e.text, text);
        }
    }

    // The local route: the rule road without a model, quietly when none is set up, with the reason
    // when one is set up but cannot answer; the model's text when it can.
    void lokalerWeg_data()
    {
        QTest::addColumn<QString>("server"); // "": none set, "tot", "fehler", "gut"
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("poliert");
        QTest::addColumn<std::optional<QString>>("meldung");
        using O = std::optional<QString>;
        const QString regeln = QStringLiteral("Hallo welt? Wie geht es dir, alles gut?");
        QTest::addRow("kein server") << QString() << regeln << false << O();
        QTest::addRow("server aus") << QStringLiteral("tot") << regeln << false
                                    << O(QStringLiteral(
                                           "Lokales Sprachmodell nicht erreichbar — nur Regeln angewendet"));
        QTest::addRow("modell scheitert")
            << QStringLiteral("fehler") << regeln << false
            << O(QStringLiteral("KI-Politur auf dem Gerät fehlgeschlagen — nur Regeln angewendet"));
        QTest::addRow("modell poliert") << QStringLiteral("gut")
                                        << QStringLiteral("Hallo Welt? Wie geht es dir, alles gut.") << true << O();
    }

    void lokalerWeg()
    {
        QFETCH(QString, server);
        QFETCH(QString, text);
        QFETCH(bool, poliert);
        QFETCH(std::optional<QString>, meldung);
        TestUhr uhr;
        FakeSprachmodellServer fake;
        if (server == QStringLiteral("tot"))
            fake.modellAntwort = FakeSprachmodellServer::abgebrochen();
        else if (server == QStringLiteral("fehler"))
            fake.standard = FakeHttpServer::Antwort::json(500, R"({"error":{"message":"x"}})");
        if (server == QStringLiteral("gut")) {
            fake.antworten.insert(QStringLiteral("hallo welt"),
                                  FakeSprachmodellServer::text(QStringLiteral("Hallo Welt")));
            fake.antworten.insert(QStringLiteral("wie geht es dir Komma alles gut"),
                                  FakeSprachmodellServer::text(QStringLiteral("Wie geht es dir, alles gut.")));
        }
        if (!server.isEmpty())
            setzen(QStringLiteral("lokalesModellAdresse"), fake.adresse());
        LokalerModellServer modell(uhr);
        LocalPolishService::ModellErsatz ersatz(modell);
        QTRY_VERIFY(modell.verfuegbarkeit() != Sprachmodell::Verfuegbarkeit::ungeprueft);
        const auto e =
            polieren(QStringLiteral("hallo welt Fragezeichen wie geht es dir Komma alles gut"), DictationMode::message);
        QCOMPARE(e.text, text);
        QCOMPARE(e.poliert, poliert);
        QCOMPARE(e.meldung, meldung);
        if (server.isEmpty())
            QVERIFY(fake.server.anfragen().isEmpty());
    }

    void systemeinstellungenStatt()
    {
        QCOMPARE(MacPolitur::systemeinstellungenStatt(
                     QStringLiteral("iOS-Einstellungen öffnen, dann iOS-Einstellungen schließen")),
                 QStringLiteral("Systemeinstellungen öffnen, dann Systemeinstellungen schließen"));
    }

    void bearbeiten_data()
    {
        QTest::addColumn<QVariant>("weg");
        QTest::addColumn<QString>("anweisung");
        QTest::addColumn<std::optional<QString>>("meldung");
        using O = std::optional<QString>;
        QTest::addRow("leere Anweisung") << QVariant(QStringLiteral("chatgpt")) << ""
                                         << O(QStringLiteral("Keine Anweisung verstanden — nichts ersetzt."));
        QTest::addRow("lokales Modell")
            << QVariant() << "förmlicher"
            << O(QStringLiteral("Kein lokales Sprachmodell eingerichtet — Adresse eines lokalen Sprachmodell-Servers "
                                "in den Einstellungen eintragen."));
        QTest::addRow("ChatGPT") << QVariant(QStringLiteral("chatgpt")) << "förmlicher"
                                 << O(QStringLiteral("ChatGPT nicht verbunden — nichts ersetzt."));
        QTest::addRow("Schlüssel") << QVariant(QStringLiteral("key")) << " "
                                   << O(QStringLiteral("Kein API-Schlüssel hinterlegt — nichts ersetzt."));
    }

    void bearbeiten()
    {
        QFETCH(QVariant, weg);
        QFETCH(QString, anweisung);
        QFETCH(std::optional<QString>, meldung);
        setzen(QStringLiteral("macPolitur"), weg);
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(QStringLiteral("Hallo Anna"), anweisung));
        QCOMPARE(e, (MacPolitur::Bearbeitung{QStringLiteral("Hallo Anna"), false, meldung}));
    }
};

WORTFANG_TEST_MAIN(TestMacPolitur)
#include "tst_MacPolitur.moc"
