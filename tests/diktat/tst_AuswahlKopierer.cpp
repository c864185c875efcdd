#include "AblageInhalte.h"
#include "StandardLeeren.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestMain.h"
#include "TestTastatur.h"
#include "TestUhr.h"
#include "TestVordergrund.h"

#include "diktat/AuswahlKopierer.h"
#include "diktat/Kuerzeltasten.h"
#include "diktat/Rueckmeldung.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"

#include <QGuiApplication>

#include <cmath>
#include <limits>

using namespace std::chrono_literals;
using Ergebnis = AuswahlKopierer::Ergebnis;

namespace {

AblageElement nutzerInhalt()
{
    AblageElement e;
    e.setzen(QStringLiteral("text/plain"), "Nutzertext");
    e.setzen(QStringLiteral("image/png"), "bild");
    return e;
}

} // namespace

Q_DECLARE_METATYPE(Ergebnis)
Q_DECLARE_METATYPE(AblageElement)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint32>)

class TestAuswahlKopierer : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    TestAblage m_ablage;
    TestTastatur m_tastatur;
    TestVordergrund m_vorne;
    TestBedienungshilfen m_hilfen;
    std::optional<Ergebnis> m_ergebnis;
    std::shared_ptr<Zustellstand> m_stand = std::make_shared<Zustellstand>();
    // The hints shown, in order.
    QStringList m_hinweise;

    QCoro::Task<> laufen(std::optional<qint32> pid, Abbruch abbruch)
    {
        m_ergebnis = co_await AuswahlKopierer::kopiereAuswahl(m_stand, pid, abbruch);
    }
    // Runs a copy to its end: real time for the worker reads, test time for the polls.
    void kopierenLassen(std::optional<qint32> pid = 100, Abbruch abbruch = Abbruch::nie())
    {
        m_ergebnis.reset();
        laufen(pid, abbruch);
        for (int i = 0; i < 400 && !m_ergebnis; ++i) {
            QTest::qWait(2);
            m_uhr.vorspulen(10ms);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        Zustellplattform::setzen({&m_ablage, &m_tastatur, &m_vorne, &m_hilfen, &m_uhr});
        Kuerzeltasten::installieren([] { return QList<quint32>{TestTastatur::kuerzeltaste}; });
        Rueckmeldung rueckmeldung;
        rueckmeldung.hinweis = [this](const QString& text, HinweisArt, std::optional<OverlayAktion>) {
            m_hinweise.append(text);
        };
        Rueckmeldung::installieren(std::move(rueckmeldung));
    }

    void init()
    {
        standardLeeren();
        m_ablage.fremdSchreiben(nutzerInhalt());
        m_ablage.protokollLeeren();
        m_hinweise.clear();
        m_tastatur.drucke.clear();
        m_tastatur.beimDruck = nullptr;
        m_tastatur.gehaltenFuer = 0;
        m_vorne.programm =
            Vordergrund::Programm{100, QStringLiteral("org.example.editor"), QStringLiteral("Editor"), std::nullopt};
        m_stand = std::make_shared<Zustellstand>();
    }

    void kopieren_data()
    {
        QTest::addColumn<std::optional<QString>>("auswahl");
        QTest::addColumn<Ergebnis>("erwartet");

        const QString emoji = QStringLiteral("\U0001F600");
        QTest::addRow("Text") << std::optional<QString>(QStringLiteral("Hallo Welt"))
                              << Ergebnis{Ergebnis::Art::text, QStringLiteral("Hallo Welt")};
        QTest::addRow("Zeilenumbruch bleibt") << std::optional<QString>(QStringLiteral("Zeile\n"))
                                              << Ergebnis{Ergebnis::Art::text, QStringLiteral("Zeile\n")};
        QTest::addRow("nur Leerraum") << std::optional<QString>(QStringLiteral(" \n\t\u00a0")) << Ergebnis::keine();
        QTest::addRow("8000 Zeichen") << std::optional<QString>(QString(8000, u'a'))
                                      << Ergebnis{Ergebnis::Art::text, QString(8000, u'a')};
        QTest::addRow("8001 Zeichen") << std::optional<QString>(QString(8001, u'a'))
                                      << Ergebnis{Ergebnis::Art::zuLang, QString()};
        // 8002 UTF-16 units, but 4001 characters.
        QTest::addRow("Emoji zaehlen als ein Zeichen")
            << std::optional<QString>(emoji.repeated(4001)) << Ergebnis{Ergebnis::Art::text, emoji.repeated(4001)};
        QTest::addRow("Programm reagiert nicht")
            << std::optional<QString>() << Ergebnis{Ergebnis::Art::ohneAntwort, QString()};
    }

    void kopieren()
    {
        QFETCH(std::optional<QString>, auswahl);
        if (auswahl) {
            m_tastatur.beimDruck = [this, a = *auswahl](Tastatur::Taste t) {
                if (t == Tastatur::Taste::kopieren)
                    m_ablage.fremdSchreiben(textInhalt(a));
            };
        }
        const std::chrono::nanoseconds start = m_uhr.monoton();
        kopierenLassen(100);
        QVERIFY(m_ergebnis);
        QTEST(*m_ergebnis, "erwartet");
        QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::kopieren, false}}));
        // The user's content is back (or, without a change, never touched).
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        if (!auswahl) {
            QVERIFY(m_ablage.geschrieben().isEmpty());
            QVERIFY(m_uhr.monoton() - start >= 1000ms);
        }
    }

    // The hotkey's key still down: the copy keystroke waits for its release (the grab would take it),
    // but not forever: a key held past a second is the user's, and the copy goes ahead.
    void kopiertNachDemLoslassen_data()
    {
        QTest::addColumn<int>("gehalten");
        QTest::addColumn<int>("beimDruckNochGehalten");
        QTest::addRow("losgelassen") << 0 << 0;
        QTest::addRow("noch fünf Abfragen gehalten") << 5 << 0;
        // Asked once more after the last wait.
        QTest::addRow("länger gehalten als die Frist") << 1000 << 1000 - TextEinfueger::loslassAbfragen - 1;
    }

    void kopiertNachDemLoslassen()
    {
        QFETCH(int, gehalten);
        QFETCH(int, beimDruckNochGehalten);
        m_tastatur.gehaltenFuer = gehalten;
        std::optional<int> beimDruck;
        m_tastatur.beimDruck = [&](Tastatur::Taste) {
            beimDruck = m_tastatur.gehaltenFuer;
            m_ablage.fremdSchreiben(textInhalt(QStringLiteral("Auswahl")));
        };
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::text, QStringLiteral("Auswahl")}));
        QCOMPARE(beimDruck, std::optional(beimDruckNochGehalten));
    }

    // A busy program answers Ctrl+C after the wait: the edit has been told there was no answer, and
    // the copy that comes now gives the user's content back, while it is the copy the keystroke made
    // (it carries the keystroke's time) within the bound. Any other change is left alone: a copy the
    // user makes meanwhile, also in the same program, is theirs.
    void spaeteKopie_data()
    {
        QTest::addColumn<int>("nachMs"); // after the keystroke
        QTest::addColumn<bool>("vomZiel");
        QTest::addColumn<bool>("zurTaste"); // the copy's time is the keystroke's
        QTest::addColumn<bool>("zurueck");
        QTest::addRow("Ziel kopiert nach 2.5 s") << 2500 << true << true << true;
        QTest::addRow("Ziel kopiert kurz vor der Frist") << 7900 << true << true << true;
        QTest::addRow("Ziel kopiert nach der Frist") << 8100 << true << true << false;
        QTest::addRow("anderes Programm kopiert nach 2.5 s") << 2500 << false << false << false;
        QTest::addRow("Nutzer kopiert im Ziel nach 2.5 s") << 2500 << true << false << false;
    }

    void spaeteKopie()
    {
        QFETCH(int, nachMs);
        QFETCH(bool, vomZiel);
        QFETCH(bool, zurTaste);
        QFETCH(bool, zurueck);
        constexpr quint32 zielFenster = 0x1400007;
        constexpr quint32 anderesFenster = 0x2200001;
        m_vorne.programm->fenster = zielFenster;
        std::optional<quint32> tastenZeit;
        m_tastatur.beimDruck = [&](Tastatur::Taste) { tastenZeit = m_ablage.zeit(); };
        const std::chrono::nanoseconds start = m_uhr.monoton();
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::ohneAntwort, QString()}));
        QVERIFY(tastenZeit);
        const auto seitStart = std::chrono::duration_cast<std::chrono::milliseconds>(m_uhr.monoton() - start);
        m_uhr.vorspulen(std::chrono::milliseconds(nachMs) - seitStart);
        const AblageElement kopie = textInhalt(QStringLiteral("Auswahl"));
        m_ablage.fremdSchreiben(kopie, vomZiel ? zielFenster : anderesFenster, zurTaste ? tastenZeit : std::nullopt);
        m_uhr.vorspulen(100ms);
        QCOMPARE(m_ablage.inhalt(), zurueck ? nutzerInhalt() : kopie);
        // Watched once: a later change stays.
        m_ablage.fremdSchreiben(kopie, zielFenster, tastenZeit);
        m_uhr.vorspulen(10s);
        QCOMPARE(m_ablage.inhalt(), kopie);
    }

    // A copy after the wait whose owner gives no time of its own with the change (CurrentTime, as a
    // program does that takes the clipboard when its copy is finally made): by the target's program
    // it is the late copy, and the user's content comes back; by another program it is the user's
    // and stays. A time the owner tells when asked (TIMESTAMP) decides as a time given with the
    // change does. Where the late copy and the user's cannot be told apart (the owner's program
    // unknown, or a later time of its own in the target's program) the copy stays, and the user is
    // told that the clipboard holds it now.
    void spaeteKopieOhneEigeneZeit_data()
    {
        QTest::addColumn<QString>("besitzer");    // "ziel", "anderes", "unbekannt"
        QTest::addColumn<QString>("zeitstempel"); // what the TIMESTAMP target tells: "", "taste", "spaeter"
        QTest::addColumn<bool>("zurueck");
        QTest::addColumn<bool>("gemeldet");
        QTest::addRow("Ziel, ohne Zeit") << QStringLiteral("ziel") << QString() << true << false;
        QTest::addRow("anderes Programm, ohne Zeit") << QStringLiteral("anderes") << QString() << false << false;
        QTest::addRow("unbekannter Besitzer, ohne Zeit") << QStringLiteral("unbekannt") << QString() << false << true;
        QTest::addRow("unbekannter Besitzer, nennt die Zeit der Taste")
            << QStringLiteral("unbekannt") << QStringLiteral("taste") << true << false;
        QTest::addRow("Ziel, nennt eine spätere Zeit")
            << QStringLiteral("ziel") << QStringLiteral("spaeter") << false << true;
        QTest::addRow("anderes Programm, nennt eine spätere Zeit")
            << QStringLiteral("anderes") << QStringLiteral("spaeter") << false << false;
    }

    void spaeteKopieOhneEigeneZeit()
    {
        QFETCH(QString, besitzer);
        QFETCH(QString, zeitstempel);
        QFETCH(bool, zurueck);
        QFETCH(bool, gemeldet);
        constexpr quint32 zielFenster = 0x1400007;
        constexpr quint32 anderesFenster = 0x2200001;
        m_vorne.programm->fenster = zielFenster;
        std::optional<quint32> tastenZeit;
        m_tastatur.beimDruck = [&](Tastatur::Taste) { tastenZeit = m_ablage.zeit(); };
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::ohneAntwort, QString()}));
        QVERIFY(tastenZeit);
        m_uhr.vorspulen(1500ms);
        AblageElement kopie = textInhalt(QStringLiteral("Auswahl"));
        if (!zeitstempel.isEmpty()) {
            const quint32 zeit = zeitstempel == QStringLiteral("taste") ? *tastenZeit : m_ablage.zeit() + 100;
            kopie.setzen(QStringLiteral("TIMESTAMP"), QByteArray(reinterpret_cast<const char*>(&zeit), 4));
        }
        const std::optional<quint32> fenster = besitzer == QStringLiteral("ziel")      ? std::optional(zielFenster)
                                               : besitzer == QStringLiteral("anderes") ? std::optional(anderesFenster)
                                                                                       : std::nullopt;
        m_ablage.fremdSchreibenOhneZeit(kopie, fenster);
        // The owner's time is asked on a worker.
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(5);
            m_uhr.vorspulen(50ms);
        }
        QTRY_COMPARE(m_ablage.inhalt(), zurueck ? nutzerInhalt() : kopie);
        m_uhr.vorspulen(10s);
        QCOMPARE(m_ablage.inhalt(), zurueck ? nutzerInhalt() : kopie);
        const QString meldung =
            QStringLiteral("Die Zwischenablage enthält jetzt die Auswahl, nicht mehr deinen vorigen Inhalt.");
        QCOMPARE(m_hinweise.contains(meldung), gemeldet);
    }

    // An empty clipboard before the copy is empty again after it.
    void leereAblageBleibtLeer()
    {
        m_ablage.fremdSchreiben(AblageElement());
        m_tastatur.beimDruck = [this](Tastatur::Taste) {
            m_ablage.fremdSchreiben(textInhalt(QStringLiteral("Auswahl")));
        };
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::text, QStringLiteral("Auswahl")}));
        QCOMPARE(m_ablage.inhalt(), AblageElement());
    }

    void keinTastendruckBeiFalschemProgramm_data()
    {
        QTest::addColumn<qint32>("vorne");
        QTest::addColumn<std::optional<qint32>>("erwartet");
        QTest::addRow("eigene App") << qint32(4242) << std::optional<qint32>();
        QTest::addRow("anderer Prozess") << qint32(101) << std::optional<qint32>(100);
    }

    void keinTastendruckBeiFalschemProgramm()
    {
        QFETCH(qint32, vorne);
        QFETCH(std::optional<qint32>, erwartet);
        m_vorne.programm->pid = vorne;
        kopierenLassen(erwartet);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis::keine()));
        QVERIFY(m_tastatur.drucke.isEmpty());
    }

    void ohneVordergrundWirdKopiert()
    {
        m_vorne.programm.reset();
        m_tastatur.beimDruck = [this](Tastatur::Taste) { m_ablage.fremdSchreiben(textInhalt(QStringLiteral("x"))); };
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::text, QStringLiteral("x")}));
    }

    // A terminal copies with Ctrl+Shift+C; xterm's Ctrl+Shift+C would interrupt what runs in it,
    // and nothing there copies to the clipboard: no keystroke.
    void terminalKopiertMitUmschalt_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<bool>("gedrueckt");
        QTest::addRow("kitty") << QStringLiteral("kitty") << true;
        QTest::addRow("xterm") << QStringLiteral("xterm") << false;
    }

    void terminalKopiertMitUmschalt()
    {
        QFETCH(QString, appID);
        QFETCH(bool, gedrueckt);
        m_vorne.programm->appID = appID;
        kopierenLassen(100);
        const QList<TestTastatur::Druck> erwartet{{Tastatur::Taste::kopieren, true}};
        QCOMPARE(m_tastatur.drucke, gedrueckt ? erwartet : QList<TestTastatur::Druck>());
        if (!gedrueckt)
            QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis::keine()));
    }

    void verborgenerEintragBleibtUnberuehrt()
    {
        AblageElement geheim;
        geheim.setzen(QStringLiteral("text/plain"), "kennwort");
        geheim.setzen(Zwischenablage::verborgenTyp, QByteArray());
        m_ablage.fremdSchreiben(geheim);
        m_tastatur.beimDruck = [this](Tastatur::Taste) {
            m_ablage.fremdSchreiben(textInhalt(QStringLiteral("Auswahl")));
        };
        kopierenLassen(100);
        QCOMPARE(m_ergebnis, std::optional<Ergebnis>(Ergebnis{Ergebnis::Art::text, QStringLiteral("Auswahl")}));
        // No backup: the copied selection stays; the secret was never read.
        QCOMPARE(m_ablage.inhalt(), textInhalt(QStringLiteral("Auswahl")));
        QCOMPARE(m_ablage.gelesen(), QStringList{QStringLiteral("UTF8_STRING")});
        QVERIFY(m_ablage.geschrieben().isEmpty());
    }

    void abgebrochenLaeuftOhneWarten()
    {
        Abbruch abbruch;
        abbruch.abbrechen();
        m_ergebnis.reset();
        laufen(100, abbruch);
        QVERIFY(QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 5000));
        QCOMPARE(*m_ergebnis, Ergebnis::keine());
        QVERIFY(m_tastatur.drucke.isEmpty());
    }

    void rechteckeWeichenAb_data()
    {
        QTest::addColumn<QRectF>("a");
        QTest::addColumn<QRectF>("b");
        QTest::addColumn<bool>("weicht");
        const qreal inf = std::numeric_limits<qreal>::infinity();
        const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
        QTest::addRow("gleich") << QRectF(10, 20, 30, 40) << QRectF(10, 20, 30, 40) << false;
        QTest::addRow("Breite 0.5") << QRectF(10, 20, 30, 40) << QRectF(10, 20, 30.5, 40) << false;
        QTest::addRow("y 0.6") << QRectF(10, 20, 30, 40) << QRectF(10, 20.6, 30, 40) << true;
        QTest::addRow("x 1") << QRectF(10, 20, 30, 40) << QRectF(11, 20, 30, 40) << true;
        QTest::addRow("Hoehe -0.7") << QRectF(10, 20, 30, 40) << QRectF(10, 20, 30, 39.3) << true;
        QTest::addRow("unendliche Breite") << QRectF(10, 20, inf, 40) << QRectF(10, 20, 30, 40) << false;
        QTest::addRow("unendliche Breite, y weicht ab") << QRectF(10, 20, inf, 40) << QRectF(10, 25, 30, 40) << true;
        QTest::addRow("NaN") << QRectF(nan, 20, 30, 40) << QRectF(500, 20, 30, 40) << false;
    }

    void rechteckeWeichenAb()
    {
        QFETCH(QRectF, a);
        QFETCH(QRectF, b);
        QTEST(::rechteckeWeichenAb(a, b), "weicht");
    }
};

WORTFANG_TEST_GUI_MAIN(TestAuswahlKopierer)
#include "tst_AuswahlKopierer.moc"
