#include "LogLeser.h"
#include "LokalesModellPruefstand.h"
#include "PoliturTestHilfen.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "politur/MacPolitur.h"
#include "textregeln/MiniPolitur.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Antwort = FakeHttpServer::Antwort;
using V = Sprachmodell::Verfuegbarkeit;
using namespace PoliturTestHilfen;

Q_DECLARE_METATYPE(FakeHttpServer::Antwort)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString auswahl = u"hallo frau meier danke fuer die unterlagen"_s;
const QString anweisung = u"mach das förmlicher"_s;
const QString geraetFehlgeschlagen = u"Bearbeiten auf dem Gerät fehlgeschlagen — nichts ersetzt."_s;
const QString protokollAnfang = u"Mac-Bearbeiten (FM) fehlgeschlagen: "_s;

QStringList fehlschlaege()
{
    return LogLeser::meldungen().filter(protokollAnfang);
}

} // namespace

// An edit by spoken instruction on the local route: the instruction carried out by the language-model
// server on the user's machine (a scripted one on 127.0.0.1), on a clock that moves only when told.
// Only a checked answer replaces the selection; every failure replaces nothing and leaves a log line.
class TestMacPoliturLokal : public QObject {
    Q_OBJECT

    LokalesModellPruefstand p;

    static MacPolitur::Bearbeitung bearbeiten() { return QCoro::waitFor(MacPolitur::bearbeiten(auswahl, anweisung)); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(p.aufbauen());
        LogLeser::leeren();
    }
    void cleanupTestCase() { p.abbauen(); }

    void anfrage()
    {
        p.fake->standard = FakeSprachmodellServer::text(u"Sehr geehrte Frau Meier, vielen Dank für die Unterlagen."_s);
        QCOMPARE(bearbeiten(), (MacPolitur::Bearbeitung{u"Sehr geehrte Frau Meier, vielen Dank für die Unterlagen."_s,
                                                        true, std::nullopt}));
        // One request: a fresh session of the edit prompt alone, then the instruction with the text;
        // a little sampling freedom, everything else as the server likes it.
        const QList<QJsonObject> anfragen = p.fake->chatAnfragen();
        QCOMPARE(anfragen.size(), 1);
        const QJsonObject& a = anfragen.first();
        const QJsonArray n = a.value(u"messages"_s).toArray();
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[0].toObject().value(u"role"_s).toString(), u"system"_s);
        QCOMPARE(n[0].toObject().value(u"content"_s).toString(), MacPolitur::bearbeitungsPrompt());
        QCOMPARE(n[1].toObject().value(u"role"_s).toString(), u"user"_s);
        QCOMPARE(n[1].toObject().value(u"content"_s).toString(), MacPolitur::bearbeitungsAnfrage(auswahl, anweisung));
        QCOMPARE(a.value(u"model"_s).toString(), u"testmodell"_s);
        QCOMPARE(a.value(u"temperature"_s).toDouble(), 0.3);
        for (const QString& offen : {u"top_k"_s, u"seed"_s, u"max_tokens"_s})
            QVERIFY2(!a.contains(offen), qPrintable(offen));
        QVERIFY(fehlschlaege().isEmpty());
    }

    void antworten_data()
    {
        QTest::addColumn<Antwort>("antwort");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("geaendert");
        QTest::addColumn<std::optional<QString>>("meldung");
        QTest::addColumn<QString>("protokoll"); // what the log line says; empty: no log line
        using O = std::optional<QString>;
        QTest::addRow("getrimmt ersetzt") << FakeSprachmodellServer::text(u"\n  Sehr geehrte Frau Meier,\n"_s)
                                          << u"Sehr geehrte Frau Meier,"_s << true << O() << QString();
        QTest::addRow("gleich der Auswahl")
            << FakeSprachmodellServer::text(auswahl) << auswahl << true << O() << QString();
        QTest::addRow("nur Zeilenumbrüche") << FakeSprachmodellServer::text(u"\n\n"_s) << auswahl << false
                                            << O(u"KI lieferte kein Ergebnis — nichts ersetzt."_s) << QString();
        QTest::addRow("Ablehnung") << FakeSprachmodellServer::text(u"Tut mir leid, das kann ich nicht."_s) << auswahl
                                   << false << O(u"KI antwortete statt zu bearbeiten — nichts ersetzt."_s) << QString();
        QTest::addRow("Status 500") << Antwort::json(500, R"({"error":{"code":"intern"}})") << auswahl << false
                                    << O(geraetFehlgeschlagen) << u"HTTP 500"_s;
        Antwort abgerissen = FakeSprachmodellServer::text(u"Sehr geehrte Frau Meier"_s);
        abgerissen.abbruchNach = 20;
        QTest::addRow("Antwort bricht ab")
            << abgerissen << auswahl << false << O(geraetFehlgeschlagen) << protokollAnfang;
        QTest::addRow("kein Chat-Format") << Antwort::json(200, R"({"ergebnis":"x"})") << auswahl << false
                                          << O(geraetFehlgeschlagen) << u"keine Chat-Antwort"_s;
        // The server stopped the model early: half an edit replaces nothing.
        QTest::addRow("abgeschnitten") << FakeSprachmodellServer::text(u"Sehr geehrte Frau Meier, vielen"_s, 0,
                                                                       u"length"_s)
                                       << auswahl << false << O(u"KI-Antwort unvollständig — nichts ersetzt."_s)
                                       << u"Antwort verworfen (Ende „length“)"_s;
        // A reasoning model's thinking never replaces the selection.
        QTest::addRow("Denken davor") << FakeSprachmodellServer::text(
                                             u"<think>\nFörmlich heißt: Anrede mit Sie.\n</think>\n\nSehr geehrte "
                                             u"Frau Meier, vielen Dank für die Unterlagen."_s)
                                      << u"Sehr geehrte Frau Meier, vielen Dank für die Unterlagen."_s << true << O()
                                      << QString();
        QTest::addRow("nur Denken") << FakeSprachmodellServer::text(u"<think>Frau Meier, danke für die Unterlagen"_s)
                                    << auswahl << false << O(u"KI lieferte kein Ergebnis — nichts ersetzt."_s)
                                    << QString();
    }

    void antworten()
    {
        QFETCH(Antwort, antwort);
        QFETCH(QString, text);
        QFETCH(bool, geaendert);
        QFETCH(std::optional<QString>, meldung);
        QFETCH(QString, protokoll);
        p.fake->standard = antwort;
        QCOMPARE(bearbeiten(), (MacPolitur::Bearbeitung{text, geaendert, meldung}));
        // No second attempt, no rule road: one request, whatever came back.
        QCOMPARE(p.fake->chatAnfragen().size(), 1);
        if (protokoll.isEmpty()) {
            QVERIFY(fehlschlaege().isEmpty());
            return;
        }
        QTRY_COMPARE(fehlschlaege().size(), 1);
        QVERIFY2(fehlschlaege().first().contains(protokoll), qPrintable(fehlschlaege().first()));
        // The log names the failure, never the text.
        QVERIFY(!fehlschlaege().first().contains(u"meier"_s));
    }

    // An instruction to shorten, delete or rephrase lets go of what it removes; a fact put in
    // another's place or a negation turned round replaces nothing, and the message says which.
    void bearbeitungsfaelle_data() { bearbeitungsTabelle(); }

    void bearbeitungsfaelle()
    {
        QFETCH(QString, auswahl);
        QFETCH(QString, anweisung);
        QFETCH(QString, antwort);
        QFETCH(QString, ersetzt);
        QFETCH(QString, meldung);
        p.fake->standard = FakeSprachmodellServer::text(antwort);
        const auto e = QCoro::waitFor(MacPolitur::bearbeiten(auswahl, anweisung));
        if (ersetzt.isEmpty())
            QCOMPARE(e, (MacPolitur::Bearbeitung{auswahl, false, meldung}));
        else
            QCOMPARE(e, (MacPolitur::Bearbeitung{ersetzt, true, std::nullopt}));
    }

    // A long run behind the dictation, with numbers or without any, through the dispatch on this
    // route: turned down by its length in characters, the rules' polish goes out.
    void anhang_data() { anhangTabelle(); }

    void anhang()
    {
        QFETCH(QString, gesprochen);
        QFETCH(QString, antwort);
        p.fake->standard = FakeSprachmodellServer::text(antwort);
        const auto e = QCoro::waitFor(
            MacPolitur::polieren(gesprochen, DictationMode::message, std::nullopt, MacPolitur::fmLokal, u"de-DE"_s));
        QCOMPARE(e, (MacPolitur::Ergebnis{PoliturNachbereitung::miniPoliturSaetze(gesprochen, u"de-DE"_s), false,
                                          u"KI-Politur auf dem Gerät fehlgeschlagen — nur Regeln angewendet"_s}));
    }

    void zeitlimit()
    {
        p.fake->standard = Antwort::nie();
        std::optional<MacPolitur::Bearbeitung> e;
        nebenherWarten(MacPolitur::bearbeiten(auswahl, anweisung, Abbruch()), &e);
        QTRY_COMPARE(p.fake->chatAnfragen().size(), 1);
        p.uhr.vorspulen(14999ms);
        QTest::qWait(50);
        QVERIFY(!e.has_value());
        p.uhr.vorspulen(1ms);
        QTRY_VERIFY(e.has_value());
        QCOMPARE(*e, (MacPolitur::Bearbeitung{auswahl, false, geraetFehlgeschlagen}));
        QTRY_COMPARE(fehlschlaege(), QStringList{protokollAnfang + u"Zeitlimit von 15 s überschritten"_s});
        // The request was given up, not left hanging.
        QTRY_COMPARE(p.fake->server.offeneVerbindungen(), 0);
    }

    // Without a model that can answer, nothing is asked: the edit gives the model's reason, and the
    // edit's start check reads the same state in a few words.
    void ohneModell_data()
    {
        QTest::addColumn<QString>("lage");
        QTest::addColumn<int>("stand");
        QTest::addColumn<QString>("grund");
        QTest::addColumn<QString>("kurz");
        QTest::addRow("keine Adresse") << u"keine"_s << int(V::keineAdresse)
                                       << u"Kein lokales Sprachmodell eingerichtet — Adresse eines lokalen "
                                          u"Sprachmodell-Servers im Feld „Adresse“ unter Einstellungen → Politur "
                                          u"eintragen."_s
                                       << u"Kein lokales Sprachmodell eingerichtet"_s;
        QTest::addRow("nicht erreichbar") << u"tot"_s << int(V::nichtErreichbar)
                                          << u"Lokales Sprachmodell nicht erreichbar — Server starten oder das Feld "
                                             u"„Adresse“ unter Einstellungen → Politur prüfen."_s
                                          << u"Lokales Sprachmodell nicht erreichbar"_s;
        QTest::addRow("lädt noch") << u"laedt"_s << int(V::laedt)
                                   << u"Das lokale Sprachmodell wird noch geladen — die KI-Politur startet "
                                      u"automatisch, sobald es bereit ist."_s
                                   << u"Lokales Sprachmodell lädt noch"_s;
    }

    void ohneModell()
    {
        QFETCH(QString, lage);
        QFETCH(int, stand);
        QFETCH(QString, grund);
        QFETCH(QString, kurz);
        if (lage == u"keine") {
            UserDefaults::standard().remove(Einstellung::lokalesModellAdresse.name());
        } else {
            p.fake->modellAntwort = lage == u"tot" ? FakeSprachmodellServer::abgebrochen()
                                                   : Antwort::json(503, R"({"error":{"message":"loading"}})");
            p.modell->pruefen();
        }
        QTRY_COMPARE(int(p.modell->verfuegbarkeit()), stand);
        QCOMPARE(bearbeiten(), (MacPolitur::Bearbeitung{auswahl, false, grund}));
        QVERIFY(p.fake->chatAnfragen().isEmpty());
        const std::optional<MacPolitur::Hindernis> h = MacPolitur::hindernis(MacPolitur::fmLokal);
        QVERIFY(h);
        QCOMPARE(h->art, MacPolitur::Hindernis::Art::lokalesModell);
        QCOMPARE(h->grund, std::optional<QString>(kurz));
    }
};

WORTFANG_TEST_MAIN(TestMacPoliturLokal)
#include "tst_MacPoliturLokal.moc"
