#include "LogLeser.h"
#include "LokalesModellPruefstand.h"
#include "TestMain.h"

#include "politur/SprachBestimmung.h"
#include "textregeln/StilVorgabe.h"

#include <QCoroTask>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using namespace LocalPolishService;

// The tone stage against a scripted local model server: when it is skipped, its time limit on the
// test clock, and the verdict deciding between the rewrite and the first pass.
class TestTonStufe : public QObject {
    Q_OBJECT

    LokalesModellPruefstand p;
    TestUhr& m_uhr = p.uhr;
    std::unique_ptr<FakeSprachmodellServer>& m_fake = p.fake;
    // The recogniser's verdict on made-up texts is not the subject here: German unless a test says so.
    struct Deutsch : SprachBestimmung {
        std::optional<Vermutung> dominant(const QString&) const override { return Vermutung{u"de"_s, 0.99}; }
    } m_deutsch;
    SprachBestimmung::Ersatz m_deutschErsatz{m_deutsch};

    static std::shared_ptr<const StilVorgabe> stil(const QString& satz)
    {
        return std::make_shared<const StilVorgabe>(satz);
    }

    Tonergebnis ton(const QString& text, const QString& satz, DictationMode modus = DictationMode::message,
                    const QString& sprache = u"de-DE"_s)
    {
        return QCoro::waitFor(tonStufe(text, stil(satz), sprache, modus, Abbruch::nie()));
    }

    static QStringList tonLog()
    {
        QStringList zeilen;
        for (const QString& z : LogLeser::meldungen()) {
            if (z.startsWith(u"LocalPolish: Ton-Stufe"))
                zeilen.append(z.mid(13));
        }
        return zeilen;
    }

    static QString woerter(int n)
    {
        QStringList w;
        for (int i = 0; i < n; ++i)
            w.append(i % 2 ? u"Bootssteg"_s : u"wir"_s);
        return w.join(u' ');
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(p.aufbauen());
        LogLeser::leeren();
    }

    void frist()
    {
        QCOMPARE(tonFrist(10), 8000ms);
        QCOMPARE(tonFrist(120), 8000ms);
        QCOMPARE(tonFrist(140), 9000ms);
        QCOMPARE(tonFrist(150), 9500ms);
        QCOMPARE(tonFrist(400), 12000ms);
    }

    // No preset (another language, an e-mail, a style without tone), or nothing to rewrite: silent.
    void ohneVariante_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("text");
        QTest::addRow("englisch") << u"förmlich"_s << int(DictationMode::message) << u"en-US"_s << u"Hi there."_s;
        QTest::addRow("mail") << u"förmlich"_s << int(DictationMode::email) << u"de-DE"_s << u"Hallo."_s;
        QTest::addRow("nur form") << u"keine Emojis"_s << int(DictationMode::message) << u"de-DE"_s << u"Hallo."_s;
        QTest::addRow("leerer text") << u"förmlich"_s << int(DictationMode::message) << u"de-DE"_s << u" \n"_s;
    }

    void ohneVariante()
    {
        QFETCH(QString, satz);
        QFETCH(int, modus);
        QFETCH(QString, sprache);
        QFETCH(QString, text);
        const Tonergebnis e = ton(text, satz, DictationMode(DictationMode::Fall(modus)), sprache);
        QCOMPARE(e.text, text);
        QVERIFY(!e.tonVerworfen);
        QVERIFY(m_fake->chatAnfragen().isEmpty());
        QVERIFY(tonLog().isEmpty());
    }

    void deckel()
    {
        m_fake->standard = FakeSprachmodellServer::text(woerter(150));
        const Tonergebnis lang = ton(woerter(151), u"förmlich"_s);
        QCOMPARE(lang.text, woerter(151));
        QVERIFY(lang.tonVerworfen);
        QCOMPARE(tonLog(), QStringList{u"Ton-Stufe übersprungen — 151 Wörter (Deckel 150)"_s});
        QVERIFY(m_fake->chatAnfragen().isEmpty());
        // 150 words run the stage.
        (void)ton(woerter(150), u"förmlich"_s);
        QCOMPARE(m_fake->chatAnfragen().size(), 1);
    }

    void nichtDeutsch()
    {
        struct Englisch : SprachBestimmung {
            std::optional<Vermutung> dominant(const QString&) const override { return Vermutung{u"en"_s, 0.95}; }
        } englisch;
        SprachBestimmung::Ersatz ersatz(englisch);
        const Tonergebnis e = ton(u"Please send the files today."_s, u"förmlich"_s);
        QCOMPARE(e.text, u"Please send the files today."_s);
        QVERIFY(e.tonVerworfen);
        QCOMPARE(tonLog(), QStringList{u"Ton-Stufe übersprungen — Text nicht deutsch"_s});
    }

    // 8 s for a short text; after it the first pass stays.
    void fristAbgelaufen()
    {
        m_fake->standard = FakeHttpServer::Antwort::nie();
        auto t = tonStufe(u"Hast du grad Zeit für die Deichkrone?"_s, stil(u"förmlich"_s), u"de-DE"_s,
                          DictationMode::message, Abbruch::nie());
        QTRY_COMPARE(m_fake->chatAnfragen().size(), 1);
        m_uhr.vorspulen(7999ms);
        QTest::qWait(20);
        QVERIFY(!t.isReady());
        m_uhr.vorspulen(1ms);
        QTRY_VERIFY(t.isReady());
        const Tonergebnis e = QCoro::waitFor(t);
        QCOMPARE(e.text, u"Hast du grad Zeit für die Deichkrone?"_s);
        QVERIFY(e.tonVerworfen);
        QCOMPARE(tonLog(), QStringList{u"Ton-Stufe ohne Antwort/Frist — erste Stufe bleibt"_s});
        // The session is the tone session of the variant.
        const QJsonArray n = m_fake->chatAnfragen().first()[u"messages"_s].toArray();
        QCOMPARE(n.first()[u"content"_s].toString(), tonInstruktionen(TonStufe2::Variante::foermlich));
        QCOMPARE(n.size(), 1 + 2 * 11 + 1);
    }

    // An empty verdict takes the rewrite; reasons keep the first pass and name themselves in the log.
    void urteil()
    {
        const QString quelle = u"Hast du grad Zeit für die Deichkrone am Freitag?"_s;
        m_fake->antworten.insert(
            quelle, FakeSprachmodellServer::text(u"Haben Sie gerade Zeit für die Deichkrone am Freitag?"_s));
        Tonergebnis e = ton(quelle, u"förmlich"_s);
        QCOMPARE(e.text, u"Haben Sie gerade Zeit für die Deichkrone am Freitag?"_s);
        QVERIFY(!e.tonVerworfen);
        QVERIFY(tonLog().isEmpty());

        m_fake->antworten.insert(quelle, FakeSprachmodellServer::text(u"Haben Sie gerade Zeit für die Deichkrone?"_s));
        e = ton(quelle, u"förmlich"_s);
        QCOMPARE(e.text, quelle);
        QVERIFY(e.tonVerworfen);
        QCOMPARE(tonLog(), QStringList{u"Ton-Stufe Rückfall (fakten:tag) — erste Stufe bleibt"_s});

        // A reasoning model's thinking is no part of the rewrite; a rewrite its server cut off is none.
        const QString foermlich = u"Haben Sie gerade Zeit für die Deichkrone am Freitag?"_s;
        m_fake->antworten.insert(
            quelle, FakeSprachmodellServer::text(u"<think>Förmlich heißt: Sie statt du.</think>\n\n"_s + foermlich));
        QCOMPARE(ton(quelle, u"förmlich"_s).text, foermlich);
        LogLeser::leeren();
        m_fake->antworten.insert(quelle, FakeSprachmodellServer::text(foermlich, 0, u"length"_s));
        e = ton(quelle, u"förmlich"_s);
        QCOMPARE(e.text, quelle);
        QVERIFY(e.tonVerworfen);
        QCOMPARE(tonLog(), QStringList{u"Ton-Stufe ohne Antwort/Frist — erste Stufe bleibt"_s});
    }

    // The whole polish: first pass, then the tone the style asks for, then its form rules.
    void polierenMitTon()
    {
        m_fake->antworten.insert(u"bring die schlüssel für den bootssteg mit"_s,
                                 FakeSprachmodellServer::text(u"Bring die Schlüssel für den Bootssteg mit."_s));
        m_fake->antworten.insert(u"Bring die Schlüssel für den Bootssteg mit."_s,
                                 FakeSprachmodellServer::text(u"Bringen Sie die Schlüssel für den Bootssteg mit!"_s));
        const Ergebnis e = QCoro::waitFor(
            LocalPolishService::polieren(u"bring die schlüssel für den bootssteg mit"_s, DictationMode::message, 10.0,
                                         u"de-DE"_s, u"förmlich, keine Ausrufezeichen, mit Emojis"_s));
        QCOMPARE(e.text, u"Bringen Sie die Schlüssel für den Bootssteg mit."_s);
        QVERIFY(e.poliert);
        QVERIFY(!e.tonVerworfen);
        QCOMPARE(e.nichtUmgesetzt, QStringList{u"mit Emojis"_s});
    }
};

WORTFANG_TEST_MAIN(TestTonStufe)
#include "tst_TonStufe.moc"
