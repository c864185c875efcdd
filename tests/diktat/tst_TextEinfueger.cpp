#include "AblageInhalte.h"
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "StufenLeser.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestMain.h"
#include "TestTastatur.h"
#include "TestUhr.h"
#include "TestVordergrund.h"

#include "diktat/AuswahlKopierer.h"
#include "diktat/Einfuegung.h"
#include "diktat/Kuerzeltasten.h"
#include "diktat/Stufenzeiten.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"

#include <QGuiApplication>

using namespace std::chrono_literals;
using Ziel = TextEinfueger::Ziel;

namespace {

const QString zielUnsicher = QStringLiteral("Ziel nicht sicher — der Text bleibt im Verlauf.");
const QString kopiert = QStringLiteral("In Zwischenablage kopiert");

// What the user had copied: a text and an image.
AblageElement nutzerInhalt()
{
    AblageElement e;
    e.setzen(QStringLiteral("text/plain"), "Nutzertext");
    e.setzen(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n-bild-", 14));
    return e;
}

MacAXIdentitaet element(const QString& pfad)
{
    return {QStringLiteral(":1.7"), pfad};
}

// A readable field of process 100.
Ziel feld(const QString& pfad = QStringLiteral("/feld"), const QString& fenster = QStringLiteral("/fenster"))
{
    Ziel z;
    z.pid = 100;
    z.fokus = element(pfad);
    z.fenster = element(fenster);
    z.fokusLesbar = true;
    z.fokusPID = 100;
    return z;
}

} // namespace

Q_DECLARE_METATYPE(Ziel)
Q_DECLARE_METATYPE(HinweisArt)

class TestTextEinfueger : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    TestAblage m_ablage;
    TestTastatur m_tastatur;
    TestVordergrund m_vorne;
    TestBedienungshilfen m_hilfen;
    std::optional<bool> m_ergebnis;
    Stufenzeiten* m_stufen = nullptr;
    // What the pastes of one case leave behind.
    std::shared_ptr<Zustellstand> m_stand = std::make_shared<Zustellstand>();

    QCoro::Task<> laufen(QString t, std::optional<Ziel> ziel, bool autoSend, bool ersetzen,
                         std::optional<QString> kopie, Abbruch abbruch)
    {
        m_ergebnis = co_await TextEinfueger::einfuegen(m_stand, t, ziel, kopie, autoSend, ersetzen, abbruch, m_stufen);
    }
    std::optional<AuswahlKopierer::Ergebnis> m_kopie;
    QCoro::Task<> kopierenLaufen() { m_kopie = co_await AuswahlKopierer::kopiereAuswahl(m_stand, 100); }
    void starten(const QString& t, std::optional<Ziel> ziel = feld(), bool autoSend = false, bool ersetzen = false,
                 std::optional<QString> kopie = std::nullopt, Abbruch abbruch = Abbruch::nie())
    {
        m_ergebnis.reset();
        laufen(t, std::move(ziel), autoSend, ersetzen, std::move(kopie), std::move(abbruch));
    }
    // Waits (in real time, the test clock standing still) until the backup ran and the text is written.
    bool geschrieben(int anzahl = 1)
    {
        return QTest::qWaitFor([&] { return m_ablage.geschrieben().size() >= anzahl; }, 5000);
    }
    bool geschriebenMit(const QString& t)
    {
        return QTest::qWaitFor(
            [&] {
                for (const AblageElement& e : m_ablage.geschrieben()) {
                    if (text(e) == t)
                        return true;
                }
                return false;
            },
            5000);
    }
    QString hinweis() const
    {
        const auto h = OverlayFenster::shared().aktuellerHinweis();
        return h ? h->text : QString();
    }
    static bool gezeigt(const QString& text)
    {
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf()) {
            if (h.text == text)
                return true;
        }
        return false;
    }
    void einfuegenBisTaste(const QString& t, std::optional<Ziel> ziel = feld(), bool autoSend = false)
    {
        m_ablage.protokollLeeren();
        starten(t, std::move(ziel), autoSend);
        QVERIFY(geschriebenMit(t));
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
    }

private Q_SLOTS:
    void initTestCase()
    {
        Zustellplattform::setzen({&m_ablage, &m_tastatur, &m_vorne, &m_hilfen, &m_uhr});
        Rueckmeldung::installieren(overlayRueckmeldung(OverlayFenster::shared()));
        Kuerzeltasten::installieren([] { return QList<quint32>{TestTastatur::kuerzeltaste}; });
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        OverlayFenster::shared().verlaufLeeren();
        OverlayFenster::shared().zustellort.reset();
        m_ablage.setHaengt(false);
        m_ablage.setSofortAbgeholt(true);
        m_ablage.fremdSchreiben(nutzerInhalt());
        m_ablage.protokollLeeren();
        m_tastatur.drucke.clear();
        m_tastatur.gelingt = true;
        m_tastatur.vorhanden = true;
        m_tastatur.beimDruck = nullptr;
        m_tastatur.gehaltenFuer = 0;
        m_tastatur.gehalteneTaste = TestTastatur::kuerzeltaste;
        m_vorne.programm =
            Vordergrund::Programm{100, QStringLiteral("org.example.editor"), QStringLiteral("Editor"), std::nullopt};
        m_hilfen.recht = true;
        m_hilfen.passwortfeld = false;
        m_hilfen.ziel = feld();
        m_hilfen.erfassung = nullptr;
        m_hilfen.caret = QRectF(40, 60, 0, 14);
        m_hilfen.uhr = &m_uhr;
        m_hilfen.erfassungsDauer = 0ms;
        m_hilfen.erfassungen.clear();
        m_hilfen.caretGelesen = 0;
        m_vorne.beendet.clear();
        m_stand = std::make_shared<Zustellstand>();
    }

    // Every follow-up of a case runs out before the next one starts.
    void cleanup()
    {
        m_stufen = nullptr;
        m_uhr.vorspulen(200s);
    }

    void einfuegenUndZurueckgeben()
    {
        const QDateTime start = m_uhr.jetzt();
        starten(QStringLiteral("Guten Morgen"));
        QVERIFY(geschrieben());
        // The paste write: the text, marked transient, with the source.
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::zumEinfuegen(QStringLiteral("Guten Morgen")));
        QVERIFY(m_ablage.inhalt().hat(Zwischenablage::fluechtigTyp));
        QVERIFY(m_tastatur.drucke.isEmpty());
        m_uhr.vorspulen(59ms);
        QVERIFY(m_tastatur.drucke.isEmpty());
        m_uhr.vorspulen(1ms);
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, false}}));
        // Without a confirmation bar (the default) the caret is not read: nothing would show it.
        QCOMPARE(m_hilfen.caretGelesen, 0);
        QVERIFY(!OverlayFenster::shared().zustellort);
        QCOMPARE(m_stand->letztesZiel, std::optional<Ziel>(feld()));
        QVERIFY(m_stand->einfuegeID);
        QVERIFY(m_stand->satzanschluss.letzte);
        QCOMPARE(m_stand->satzanschluss.letzte->text, QStringLiteral("Guten Morgen"));
        QCOMPARE(m_stand->satzanschluss.letzte->zeit, start.addMSecs(60));
        QVERIFY(OverlayFenster::shared().verlauf().isEmpty());

        // The user's text and image come back 1.5 s after the keystroke, not before.
        m_uhr.vorspulen(1499ms);
        QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Guten Morgen"));
        m_uhr.vorspulen(1ms);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        // The backup read the targets, nothing of our own.
        QCOMPARE(m_ablage.gelesen(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("image/png")}));

        m_uhr.vorspulen(88499ms);
        QVERIFY(m_stand->letztesZiel);
        m_uhr.vorspulen(1ms);
        QVERIFY(!m_stand->letztesZiel);
        QVERIFY(!m_stand->einfuegeID);
    }

    void caretNurFuerDieLeiste()
    {
        // The confirmation bar shows under the caret: then the caret is read, during the pause.
        UserDefaults::standard().set(Einstellung::blaseFunkePreset.name(), QStringLiteral("sparsam"));
        m_hilfen.caretGelesen = 0;
        einfuegenBisTaste(QStringLiteral("Guten Morgen"));
        QCOMPARE(m_hilfen.caretGelesen, 1);
        QCOMPARE(OverlayFenster::shared().zustellort, std::optional<QRectF>(QRectF(40, 60, 0, 14)));
    }

    void zielNichtMehrDa_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("waehrendDerPause");
        QTest::addColumn<bool>("textInAblage");
        QTest::addRow("Programm beendet vor dem Schreiben") << QStringLiteral("beendet") << false << true;
        QTest::addRow("kein Fenster vorne vor dem Schreiben") << QStringLiteral("keinFenster") << false << true;
        QTest::addRow("Programm beendet in der Pause") << QStringLiteral("beendet") << true << true;
        QTest::addRow("kein Fenster vorne in der Pause") << QStringLiteral("keinFenster") << true << true;
        QTest::addRow("beendet, danach fremd kopiert") << QStringLiteral("beendetFremd") << true << false;
    }

    void zielNichtMehrDa()
    {
        // The target window was closed while the user spoke: no keystroke goes into whatever is
        // left, and the user learns where the text is.
        QFETCH(QString, fall);
        QFETCH(bool, waehrendDerPause);
        QFETCH(bool, textInAblage);
        const auto schliessen = [&] {
            if (fall == QStringLiteral("keinFenster"))
                m_vorne.programm.reset();
            else
                m_vorne.beendet.insert(100);
        };
        AblageElement anderes;
        anderes.setzen(QStringLiteral("text/plain"), "neu kopiert");
        if (!waehrendDerPause)
            schliessen();
        starten(QStringLiteral(" Hallo"), feld(), false, false, QStringLiteral("Hallo"));
        if (waehrendDerPause) {
            QVERIFY(geschrieben());
            schliessen();
            if (fall == QStringLiteral("beendetFremd"))
                m_ablage.fremdSchreiben(anderes);
            m_uhr.vorspulen(60ms);
        }
        m_vorne.beendet.clear();

        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_tastatur.drucke.isEmpty());
        const QString hinweisText =
            textInAblage ? QStringLiteral("Ziel nicht mehr da — der Text liegt in der Zwischenablage und im Verlauf.")
                         : QStringLiteral("Ziel nicht mehr da — der Text bleibt im Verlauf.");
        QCOMPARE(hinweis(), hinweisText);
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->art, HinweisArt::warnung);
        QCOMPARE(m_stand->letzteWarnung, std::optional<QString>(hinweisText));
        QVERIFY(!m_stand->letztesZiel);
        // The truth in the log, without the text.
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("Einfügen abgelehnt")),
                 QStringList{QStringLiteral("Einfügen abgelehnt: Ziel nicht mehr da")});
        QVERIFY(!LogLeser::meldungen().join(u'\n').contains(QStringLiteral("Hallo")));
        // The copy text waits on the clipboard for the user, and nothing takes it back later; a
        // newer content of another program stays.
        const AblageElement erwartet = textInAblage ? Zwischenablage::fuerNutzer(QStringLiteral("Hallo")) : anderes;
        QCOMPARE(m_ablage.inhalt(), erwartet);
        m_uhr.vorspulen(5s);
        QCOMPARE(m_ablage.inhalt(), erwartet);
        if (!textInAblage) {
            QVERIFY(OverlayFenster::shared().aktionAusloesen());
            QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("Hallo")));
        }
    }

    void ohneErwartetesZielOhneFensterWirdEingefuegt()
    {
        // Paste-last with no window in front: there was never a target to lose, and the paste
        // goes ahead as before.
        m_vorne.programm.reset();
        einfuegenBisTaste(QStringLiteral("Hallo"), std::nullopt);
        QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, false}}));
    }

    void jederSchrittInSeinerStufe()
    {
        // Each read of the target takes 10 ms: the check before the clipboard is the target's
        // stage, the one after the pause belongs to the keystrokes.
        m_hilfen.erfassungsDauer = 10ms;
        Stufenzeiten stufen(m_uhr);
        m_stufen = &stufen;
        starten(QStringLiteral("Guten Morgen"));
        QVERIFY(QTest::qWaitFor([&] { return m_hilfen.erfassungen.size() == 1; }, 5000));
        m_uhr.vorspulen(10ms);
        QVERIFY(geschrieben());
        m_uhr.vorspulen(60ms);
        QVERIFY(QTest::qWaitFor([&] { return m_hilfen.erfassungen.size() == 2; }, 5000));
        m_uhr.vorspulen(10ms);
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        m_uhr.vorspulen(5ms); // after the paste: in no stage, only in the total
        QCOMPARE(stufen.zeile(),
                 QStringLiteral("Stufen: Datei 0 ms · Motor 0 ms · Netz 0 ms · Regeln 0 ms · Politur 0 ms · "
                                "Verlauf 0 ms · Ziel 10 ms · Zwischenablage 0 ms · Pause 60 ms · "
                                "Tasten 10 ms · gesamt 85 ms"));
    }

    // A terminal pastes with Ctrl+Shift+V; xterm has no key that pastes the clipboard (its
    // Ctrl+Shift+V types ^V into the shell): it is sent nothing, and the clipboard is not touched.
    void terminalTasten_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<bool>("eingefuegt");
        QTest::addRow("GNOME Terminal") << QStringLiteral("org.gnome.Terminal") << true;
        QTest::addRow("xterm") << QStringLiteral("xterm") << false;
        QTest::addRow("uxterm") << QStringLiteral("UXTerm") << false;
    }

    void terminalTasten()
    {
        QFETCH(QString, appID);
        QFETCH(bool, eingefuegt);
        m_vorne.programm->appID = appID;
        if (eingefuegt) {
            einfuegenBisTaste(QStringLiteral("ls"));
            QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, true}}));
            return;
        }
        starten(QStringLiteral("ls"));
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_tastatur.drucke.isEmpty());
        QVERIFY(m_ablage.geschrieben().isEmpty());
        QCOMPARE(hinweis(), zielUnsicher);
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Einfügen abgelehnt: keine Einfügetaste im Ziel")));
        // xterm pastes the primary selection (middle click, Shift+Insert): "Text kopieren" fills it too.
        QVERIFY(OverlayFenster::shared().aktionAusloesen());
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("ls")));
        QCOMPARE(m_ablage.auswahl(), Zwischenablage::schlicht(QStringLiteral("ls")));
    }

    // A shortcut fires on its press, and its grab takes every keystroke while its key is down: the
    // paste (and the automatic Return) waits until the key is up, on every road. Another key held (a
    // stuck one, another program's) takes nothing from us and is not waited for.
    void wartetAufLosgelasseneTaste_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<int>("gehalten");
        QTest::addColumn<bool>("kuerzeltaste");
        QTest::addRow("Diktat") << QStringLiteral("diktat") << 5 << true;
        QTest::addRow("Bearbeiten") << QStringLiteral("bearbeiten") << 5 << true;
        QTest::addRow("Letztes einfügen") << QStringLiteral("letztes") << 5 << true;
        QTest::addRow("automatisches Return") << QStringLiteral("return") << 5 << true;
        QTest::addRow("klemmende fremde Taste") << QStringLiteral("diktat") << 1000 << false;
        QTest::addRow("klemmende fremde Taste, automatisches Return") << QStringLiteral("return") << 1000 << false;
    }

    void wartetAufLosgelasseneTaste()
    {
        QFETCH(QString, weg);
        QFETCH(int, gehalten);
        QFETCH(bool, kuerzeltaste);
        if (!kuerzeltaste)
            m_tastatur.gehalteneTaste = TestTastatur::kuerzeltaste + 1;
        Tastatur::Taste taste = Tastatur::Taste::einfuegen;
        if (weg == QStringLiteral("return")) {
            einfuegenBisTaste(QStringLiteral("Frage?"), feld(), true);
            m_tastatur.gehaltenFuer = gehalten;
            m_uhr.vorspulen(600ms);
            taste = Tastatur::Taste::eingabe;
        } else {
            m_tastatur.gehaltenFuer = gehalten;
            if (weg == QStringLiteral("letztes")) {
                m_stand->letztesPoliert = QStringLiteral("Zuletzt");
                TextEinfueger::letztesDiktatEinfuegen(m_stand);
            } else {
                starten(QStringLiteral("Hallo"), feld(), false, weg == QStringLiteral("bearbeiten"));
            }
            QVERIFY(geschrieben());
            m_uhr.vorspulen(60ms);
        }
        const auto gedrueckt = [&] { return !m_tastatur.drucke.isEmpty() && m_tastatur.drucke.last().taste == taste; };
        if (!kuerzeltaste) {
            QVERIFY(gedrueckt());
            QCOMPARE(m_tastatur.gehaltenFuer, gehalten);
            QVERIFY(LogLeser::meldungen().filter(QStringLiteral("noch gedrückt")).isEmpty());
            return;
        }
        m_uhr.vorspulen(TextEinfueger::loslassTakt * gehalten - 1ms);
        QVERIFY(!gedrueckt());
        m_uhr.vorspulen(1ms);
        QVERIFY(gedrueckt());
        QCOMPARE(m_tastatur.gehaltenFuer, 0);
    }

    // The key of a shortcut still down after the wait: a keystroke would reach that shortcut's grab,
    // not the target. None is sent; the user learns why, the text stays safe, and the log says so.
    void tasteUeberDieFristGehalten_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addRow("Diktat") << QStringLiteral("diktat");
        QTest::addRow("Bearbeiten") << QStringLiteral("bearbeiten");
        QTest::addRow("Letztes einfügen") << QStringLiteral("letztes");
        QTest::addRow("automatisches Return") << QStringLiteral("return");
    }

    void tasteUeberDieFristGehalten()
    {
        QFETCH(QString, weg);
        const auto frist = TextEinfueger::loslassTakt * TextEinfueger::loslassAbfragen;
        if (weg == QStringLiteral("return")) {
            einfuegenBisTaste(QStringLiteral("Frage?"), feld(), true);
            m_tastatur.gehaltenFuer = 1000;
            m_uhr.vorspulen(600ms);
            m_uhr.vorspulen(frist);
            QCOMPARE(m_tastatur.drucke.size(), 1);
            QCOMPARE(hinweis(), QStringLiteral("Nicht automatisch gesendet — Ziel und Text bitte prüfen."));
        } else {
            m_tastatur.gehaltenFuer = 1000;
            if (weg == QStringLiteral("letztes")) {
                m_stand->letztesPoliert = QStringLiteral("Hallo");
                TextEinfueger::letztesDiktatEinfuegen(m_stand);
            } else {
                starten(QStringLiteral("Hallo"), feld(), false, weg == QStringLiteral("bearbeiten"));
            }
            QVERIFY(geschrieben());
            m_uhr.vorspulen(60ms);
            m_uhr.vorspulen(frist - 1ms);
            QVERIFY(m_tastatur.drucke.isEmpty());
            m_uhr.vorspulen(1ms);
            QVERIFY(m_tastatur.drucke.isEmpty());
            if (weg != QStringLiteral("letztes"))
                QCOMPARE(m_ergebnis, std::optional<bool>(false));
            QCOMPARE(
                hinweis(),
                QStringLiteral("Nicht eingefügt — das Tastenkürzel war noch gedrückt. Der Text bleibt im Verlauf."));
            QCOMPARE(m_stand->letzteWarnung, std::optional<QString>(hinweis()));
            // The user's content is back at once; the text is on offer.
            QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
            QVERIFY(!m_stand->letztesZiel);
            QVERIFY(OverlayFenster::shared().aktionAusloesen());
            QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("Hallo")));
        }
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Tastenkürzel nach 1.0 s noch gedrückt")));
        m_uhr.vorspulen(10s);
        QCOMPARE(m_tastatur.drucke.size(), weg == QStringLiteral("return") ? 1 : 0);
    }

    void ohneZielWirdErfasst()
    {
        einfuegenBisTaste(QStringLiteral("Hallo"), std::nullopt);
        QCOMPARE(m_stand->letztesZiel, std::optional<Ziel>(feld()));
        // Start, first and second verification.
        QCOMPARE(m_hilfen.erfassungen.size(), 3);
        QCOMPARE(m_hilfen.erfassungen.first().first.pid, 100);
        QCOMPARE(m_hilfen.erfassungen.first().second, MacZielLesezweck::identitaet);
    }

    void leererTextOderAbgebrochen()
    {
        m_ergebnis.reset();
        starten(QString());
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        Abbruch abbruch;
        abbruch.abbrechen();
        starten(QStringLiteral("Hallo"), feld(), false, false, std::nullopt, abbruch);
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        QVERIFY(m_ablage.geschrieben().isEmpty());
        QVERIFY(OverlayFenster::shared().verlauf().isEmpty());
    }

    void textBleibtFuerDenNutzer_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<HinweisArt>("art");
        QTest::addColumn<QString>("knopf");

        QTest::addRow("nur Zwischenablage")
            << QStringLiteral("nurZwischenablage") << true << kopiert << HinweisArt::info << QString();
        QTest::addRow("keine Tasten (XTest fehlt)")
            << QStringLiteral("keineTasten") << false
            << QStringLiteral("Wortfang kann hier keine Tasten senden (XTest fehlt) — der Text liegt in der "
                              "Zwischenablage (mit Strg+V einfügen).")
            << HinweisArt::warnung << QString();
        QTest::addRow("Passwortfeld")
            << QStringLiteral("passwortfeld") << false
            << QStringLiteral("Ein anderes Programm blockiert gerade die Tastatureingabe (sichere Eingabe). Der Text "
                              "liegt in der Zwischenablage — mit Strg+V einfügen.")
            << HinweisArt::warnung << QString();
    }

    void textBleibtFuerDenNutzer()
    {
        QFETCH(QString, fall);
        if (fall == QStringLiteral("nurZwischenablage"))
            UserDefaults::standard().set(fall, true);
        m_tastatur.vorhanden = fall != QStringLiteral("keineTasten");
        m_hilfen.passwortfeld = fall == QStringLiteral("passwortfeld");

        starten(QStringLiteral("Text mit Blank"), feld(), false, false, QStringLiteral("Text"));
        QVERIFY(m_ergebnis);
        QTEST(*m_ergebnis, "ergebnis");
        QVERIFY(m_tastatur.drucke.isEmpty());
        // The copy text, marked as left for the user.
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::fuerNutzer(QStringLiteral("Text")));
        QVERIFY(m_ablage.inhalt().hat(Zwischenablage::automatischTyp));
        const auto h = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(h);
        QTEST(h->text, "hinweis");
        QTEST(h->art, "art");
        QTEST(h->aktion ? h->aktion->titel : QString(), "knopf");
        // A warning is kept for the tray's status lines.
        QCOMPARE(m_stand->letzteWarnung.has_value(), h->art == HinweisArt::warnung);
        // Nothing to restore later.
        m_uhr.vorspulen(5s);
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::fuerNutzer(QStringLiteral("Text")));
    }

    void einfuegenOhneBedienungshilfenBus()
    {
        // Keystrokes need XTest only: without the accessibility bus the target is known by its
        // program alone (as an unknown target), and the paste goes ahead.
        m_hilfen.recht = false;
        Ziel nurProgramm;
        nurProgramm.pid = 100;
        m_hilfen.ziel = nurProgramm;
        einfuegenBisTaste(QStringLiteral("Ohne Bus"), nurProgramm);
        const QList<TestTastatur::Druck> erwartet{{Tastatur::Taste::einfuegen, false}};
        QCOMPARE(m_tastatur.drucke, erwartet);
        QVERIFY(!m_stand->letzteWarnung);
    }

    // A write the server ignored (the toolkit had not yet read another program's copy) is made
    // again: Ctrl+V goes out once, when the clipboard holds the text. A write that never takes sends
    // no key and leaves the user's clipboard as it was; the user is told and can copy the text.
    void schreibenNichtUebernommen_data()
    {
        QTest::addColumn<int>("ignoriert");
        QTest::addRow("einmal") << 1;
        QTest::addRow("dreimal") << 3;
        QTest::addRow("nie uebernommen") << 1000;
    }

    void schreibenNichtUebernommen()
    {
        QFETCH(int, ignoriert);
        m_ablage.schreibenIgnorieren(ignoriert);
        starten(QStringLiteral("Hallo"));
        for (int i = 0; i < 500 && !m_ergebnis; ++i) {
            QTest::qWait(1);
            m_uhr.vorspulen(10ms);
        }
        m_ablage.schreibenIgnorieren(0);
        if (ignoriert < 1000) {
            QCOMPARE(m_ergebnis, std::optional<bool>(true));
            QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, false}}));
            QCOMPARE(text(m_ablage.geschrieben().first()), QStringLiteral("Hallo"));
            m_uhr.vorspulen(10s);
            QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
            return;
        }
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_tastatur.drucke.isEmpty());
        QVERIFY(m_ablage.geschrieben().isEmpty());
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        QCOMPARE(hinweis(), zielUnsicher);
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Einfügen abgelehnt: Zwischenablage nicht übernommen")));
        QVERIFY(OverlayFenster::shared().aktionAusloesen());
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("Hallo")));
    }

    void zielUnsicherVorDemSchreiben_data()
    {
        QTest::addColumn<Ziel>("jetzt");
        QTest::addColumn<bool>("ersetzen");
        Ziel anderesFenster = feld(QStringLiteral("/feld2"), QStringLiteral("/fenster2"));
        QTest::addRow("anderes Fenster") << anderesFenster << false;
        Ziel eigene = feld();
        eigene.ausgeschlossen = true;
        QTest::addRow("eigene App") << eigene << false;
        Ziel verschoben = feld();
        verschoben.auswahl = TextBereich{11, 0};
        QTest::addRow("Auswahl verschoben beim Bearbeiten") << verschoben << true;
    }

    void zielUnsicherVorDemSchreiben()
    {
        QFETCH(Ziel, jetzt);
        QFETCH(bool, ersetzen);
        Ziel erwartet = feld();
        erwartet.auswahl = TextBereich{10, 0};
        m_hilfen.ziel = jetzt;
        starten(QStringLiteral("Hallo"), erwartet, false, ersetzen, QStringLiteral("Hallo!"));
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_ablage.geschrieben().isEmpty());
        QCOMPARE(hinweis(), zielUnsicher);
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->art, HinweisArt::warnung);
        // The refusal's reason is in the log, the text is not.
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Einfügen abgelehnt: Ziel vor dem Einfügen gewechselt")));
        QVERIFY(!LogLeser::meldungen().join(u'\n').contains(QStringLiteral("Hallo")));

        // "Text kopieren" puts the copy text on the clipboard without markers.
        QVERIFY(OverlayFenster::shared().aktionAusloesen());
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("Hallo!")));
        QCOMPARE(hinweis(), kopiert);
    }

    // Without the accessibility bus the target is its program and its active window: another
    // window of the same program (a second one, or the one left when the target's was closed) gets
    // no Ctrl+V, no replace and no Return, whenever it comes to the front.
    void fensterDesselbenProgramms_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("wann");
        QTest::addRow("Diktat, vor dem Schreiben") << QStringLiteral("diktat") << QStringLiteral("vorher");
        QTest::addRow("Diktat, in der Pause") << QStringLiteral("diktat") << QStringLiteral("pause");
        QTest::addRow("Diktat, bei der letzten Prüfung") << QStringLiteral("diktat") << QStringLiteral("pruefung");
        QTest::addRow("Bearbeiten, in der Pause") << QStringLiteral("bearbeiten") << QStringLiteral("pause");
        QTest::addRow("automatisches Return") << QStringLiteral("return") << QString();
    }

    void fensterDesselbenProgramms()
    {
        QFETCH(QString, weg);
        QFETCH(QString, wann);
        constexpr quint32 zielFenster = 0x1400007;
        constexpr quint32 anderesFenster = 0x1400012;
        m_hilfen.recht = false;
        m_hilfen.ziel = Ziel{};
        m_vorne.programm->fenster = zielFenster;
        Ziel start;
        start.pid = 100;
        start.aktivesFenster = zielFenster;
        const auto wechseln = [&] { m_vorne.programm->fenster = anderesFenster; };

        if (weg == QStringLiteral("return")) {
            einfuegenBisTaste(QStringLiteral("Frage?"), start, true);
            wechseln();
            m_uhr.vorspulen(600ms);
            QCOMPARE(m_tastatur.drucke.size(), 1);
            QCOMPARE(hinweis(), QStringLiteral("Nicht automatisch gesendet — Ziel und Text bitte prüfen."));
            return;
        }
        if (wann == QStringLiteral("vorher"))
            wechseln();
        if (wann == QStringLiteral("pruefung")) {
            // Right after the last capture, before the keystroke.
            m_hilfen.erfassung = [&](const MacZielApp&, MacZielLesezweck) {
                if (m_hilfen.erfassungen.size() == 2)
                    wechseln();
                Ziel nurProgramm;
                nurProgramm.pid = 100;
                return nurProgramm;
            };
        }
        starten(QStringLiteral("Hallo"), start, false, weg == QStringLiteral("bearbeiten"));
        if (wann != QStringLiteral("vorher")) {
            QVERIFY(geschrieben());
            if (wann == QStringLiteral("pause"))
                wechseln();
            m_uhr.vorspulen(60ms);
        }
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_tastatur.drucke.isEmpty());
        QCOMPARE(hinweis(), zielUnsicher);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        QVERIFY(!m_stand->letztesZiel);
    }

    void nachDemSchreibenAbgebrochen_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("nutzerInhaltZurueck");
        QTest::addColumn<QString>("hinweis");
        QTest::addColumn<QString>("grund");
        QTest::addRow("anderes Fenster") << QStringLiteral("fenster") << true << zielUnsicher
                                         << QStringLiteral("Ziel während der Pause gewechselt");
        QTest::addRow("eigene App vorne") << QStringLiteral("eigeneApp") << true << zielUnsicher
                                          << QStringLiteral("Ziel während der Pause gewechselt");
        QTest::addRow("anderes Programm vorne") << QStringLiteral("programm") << true << zielUnsicher
                                                << QStringLiteral("Ziel während der Pause gewechselt");
        QTest::addRow("Passwortfeld") << QStringLiteral("passwort") << true << zielUnsicher
                                      << QStringLiteral("sichere Eingabe während der Pause");
        QTest::addRow("fremder Eintrag") << QStringLiteral("fremd") << false << zielUnsicher
                                         << QStringLiteral("Zwischenablage während der Pause geändert");
        QTest::addRow("abgebrochen") << QStringLiteral("abbruch") << true << QString() << QString();
        QTest::addRow("Tasten nicht erzeugbar")
            << QStringLiteral("tasten") << true << zielUnsicher << QStringLiteral("Tastendruck nicht gesendet");
    }

    void nachDemSchreibenAbgebrochen()
    {
        QFETCH(QString, fall);
        Abbruch abbruch;
        starten(QStringLiteral("Hallo"), feld(), false, false, std::nullopt, abbruch);
        QVERIFY(geschrieben());
        // The user acts during the 0.06 s wait.
        AblageElement anderes;
        anderes.setzen(QStringLiteral("text/plain"), "neu kopiert");
        if (fall == QStringLiteral("fenster"))
            m_hilfen.ziel = feld(QStringLiteral("/feld"), QStringLiteral("/fenster2"));
        else if (fall == QStringLiteral("eigeneApp"))
            m_vorne.programm->pid = m_vorne.eigene;
        else if (fall == QStringLiteral("programm"))
            m_vorne.programm->pid = 101;
        else if (fall == QStringLiteral("passwort"))
            m_hilfen.passwortfeld = true;
        else if (fall == QStringLiteral("fremd"))
            m_ablage.fremdSchreiben(anderes);
        else if (fall == QStringLiteral("abbruch"))
            abbruch.abbrechen();
        else if (fall == QStringLiteral("tasten"))
            m_tastatur.gelingt = false;
        m_uhr.vorspulen(60ms);

        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(m_tastatur.drucke.isEmpty());
        QFETCH(bool, nutzerInhaltZurueck);
        // Restored at once, unless another program's newer content is there.
        QCOMPARE(m_ablage.inhalt(), nutzerInhaltZurueck ? nutzerInhalt() : anderes);
        QTEST(hinweis(), "hinweis");
        QVERIFY(!m_stand->letztesZiel);
        QFETCH(QString, grund);
        const QStringList abgelehnt = LogLeser::meldungen().filter(QStringLiteral("Einfügen abgelehnt"));
        QCOMPARE(abgelehnt,
                 grund.isEmpty() ? QStringList() : QStringList{QStringLiteral("Einfügen abgelehnt: ") + grund});
    }

    void automatischSenden()
    {
        einfuegenBisTaste(QStringLiteral("Frage?"), feld(), true);
        m_uhr.vorspulen(599ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        m_uhr.vorspulen(1ms);
        QCOMPARE(m_tastatur.drucke,
                 (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, false}, {Tastatur::Taste::eingabe, false}}));
        // A sent message is not continued.
        QVERIFY(!m_stand->satzanschluss.letzte);
        m_uhr.vorspulen(900ms);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
    }

    void rueckgabeWartetAufReturn()
    {
        einfuegenBisTaste(QStringLiteral("Frage?"), feld(), true);
        // The target answers slowly: the Return step ends 1.8 s after the paste.
        m_hilfen.erfassungsDauer = 1200ms;
        m_uhr.vorspulen(1700ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Frage?"));
        m_uhr.vorspulen(100ms);
        QCOMPARE(m_tastatur.drucke.size(), 2);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
    }

    void keinReturnInAnderesZiel()
    {
        einfuegenBisTaste(QStringLiteral("Frage?"), feld(), true);
        m_hilfen.ziel = feld(QStringLiteral("/anderes"));
        m_uhr.vorspulen(600ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        QCOMPARE(hinweis(), QStringLiteral("Nicht automatisch gesendet — Ziel und Text bitte prüfen."));
        QVERIFY(m_stand->satzanschluss.letzte);
    }

    void neuerPasteUeberholtDasReturnNicht()
    {
        einfuegenBisTaste(QStringLiteral("eins"), feld(), true);
        m_hilfen.erfassungsDauer = 1000ms;
        m_ablage.protokollLeeren();
        starten(QStringLiteral("zwei"), feld());
        m_uhr.vorspulen(1500ms);
        // The first sequence's Return comes 0.6 s + 1.0 s after its paste; the second paste waits.
        QCOMPARE(m_tastatur.drucke.size(), 1);
        QVERIFY(m_ablage.geschrieben().isEmpty());
        m_hilfen.erfassungsDauer = 0ms;
        m_uhr.vorspulen(100ms);
        QCOMPARE(m_tastatur.drucke.size(), 2);
        QCOMPARE(m_tastatur.drucke.last().taste, Tastatur::Taste::eingabe);
        QVERIFY(geschriebenMit(QStringLiteral("zwei")));
    }

    // A paste, or the edit's selection copy, while the restore of a paste before it is still owed:
    // it starts from that restore's backup, not from the transient text on the clipboard, so the
    // user's content comes back whichever runs last.
    void nutzerInhaltUeberZweiVorgaenge_data()
    {
        QTest::addColumn<QString>("zweiter");
        QTest::addColumn<int>("abstandMs");
        QTest::addRow("zweiter Paste nach 0.3 s") << QStringLiteral("paste") << 300;
        QTest::addRow("zweiter Paste nach 1.3 s") << QStringLiteral("paste") << 1300;
        QTest::addRow("zweiter Paste nach 1.75 s") << QStringLiteral("paste") << 1750;
        QTest::addRow("Letztes einfügen gleich danach") << QStringLiteral("letztes") << 0;
        QTest::addRow("zweiter Paste abgelehnt") << QStringLiteral("abgelehnt") << 300;
        QTest::addRow("Auswahl kopieren gleich danach") << QStringLiteral("kopieren") << 0;
    }

    void nutzerInhaltUeberZweiVorgaenge()
    {
        QFETCH(QString, zweiter);
        QFETCH(int, abstandMs);
        einfuegenBisTaste(QStringLiteral("eins"));
        m_uhr.vorspulen(std::chrono::milliseconds(abstandMs));
        if (zweiter == QStringLiteral("paste")) {
            einfuegenBisTaste(QStringLiteral("zwei"));
        } else if (zweiter == QStringLiteral("letztes")) {
            m_stand->letztesPoliert = QStringLiteral("eins");
            m_ablage.protokollLeeren();
            TextEinfueger::letztesDiktatEinfuegen(m_stand);
            QVERIFY(geschrieben());
            m_uhr.vorspulen(60ms);
            QCOMPARE(m_tastatur.drucke.size(), 2);
        } else if (zweiter == QStringLiteral("abgelehnt")) {
            m_ablage.protokollLeeren();
            starten(QStringLiteral("zwei"));
            QVERIFY(geschrieben());
            m_hilfen.ziel = feld(QStringLiteral("/feld"), QStringLiteral("/fenster2"));
            m_uhr.vorspulen(60ms);
            QCOMPARE(m_ergebnis, std::optional<bool>(false));
        } else {
            m_tastatur.beimDruck = [this](Tastatur::Taste t) {
                if (t == Tastatur::Taste::kopieren)
                    m_ablage.fremdSchreiben(textInhalt(QStringLiteral("Auswahl")));
            };
            m_kopie.reset();
            kopierenLaufen();
            for (int i = 0; i < 100 && !m_kopie; ++i) {
                QTest::qWait(2);
                m_uhr.vorspulen(10ms);
            }
            QCOMPARE(m_kopie, std::optional(AuswahlKopierer::Ergebnis{AuswahlKopierer::Ergebnis::Art::text,
                                                                      QStringLiteral("Auswahl")}));
        }
        m_uhr.vorspulen(5s);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
    }

    void zweiPastesZehnSekundenAuseinander()
    {
        einfuegenBisTaste(QStringLiteral("eins"));
        m_uhr.vorspulen(10s);
        const Ziel zweites = feld(QStringLiteral("/feld2"));
        m_hilfen.ziel = zweites;
        einfuegenBisTaste(QStringLiteral("zwei"), zweites);
        m_uhr.vorspulen(85s);
        QCOMPARE(m_stand->letztesZiel, std::optional<Ziel>(zweites));
        m_uhr.vorspulen(5s);
        QVERIFY(!m_stand->letztesZiel);
    }

    void ersetzenFuehrtKeinenSatz()
    {
        starten(QStringLiteral("neu"), feld(), false, true);
        QVERIFY(geschrieben());
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(!m_stand->satzanschluss.letzte);
        QCOMPARE(m_hilfen.erfassungen.last().second, MacZielLesezweck::bearbeitung);
    }

    void rueckgabeRegeln_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("zurueck");
        QTest::addRow("eigener Text fuer den Nutzer") << QStringLiteral("eigenerText") << true;
        QTest::addRow("verborgener Eintrag") << QStringLiteral("verborgen") << false;
        QTest::addRow("KDE-Passwort") << QStringLiteral("kde") << false;
        QTest::addRow("leer") << QStringLiteral("leer") << true;
        QTest::addRow("behalten eingestellt") << QStringLiteral("behalten") << false;
        QTest::addRow("Nutzer kopiert nach dem Paste") << QStringLiteral("neuKopiert") << false;
        QTest::addRow("Nutzer kopiert während der Sicherung") << QStringLiteral("kopiertWaehrendSicherung") << false;
    }

    void rueckgabeRegeln()
    {
        QFETCH(QString, fall);
        AblageElement vorher = nutzerInhalt();
        if (fall == QStringLiteral("eigenerText")) {
            vorher = Zwischenablage::fuerNutzer(QStringLiteral("frueher"));
        } else if (fall == QStringLiteral("verborgen")) {
            vorher = AblageElement();
            vorher.setzen(QStringLiteral("text/plain"), "kennwort123");
            vorher.setzen(Zwischenablage::verborgenTyp, QByteArray());
        } else if (fall == QStringLiteral("kde")) {
            vorher = AblageElement();
            vorher.setzen(QStringLiteral("text/plain"), "kennwort123");
            vorher.setzen(Zwischenablage::kdeHinweisTyp, "secret");
        } else if (fall == QStringLiteral("leer")) {
            vorher = AblageElement();
        } else if (fall == QStringLiteral("behalten")) {
            UserDefaults::standard().set(Einstellung::zwischenablageBehalten.name(), true);
        }
        m_ablage.fremdSchreiben(vorher);
        AblageElement neu;
        neu.setzen(QStringLiteral("text/plain"), "vom Nutzer");
        if (fall == QStringLiteral("kopiertWaehrendSicherung")) {
            // The owner of the old content is slow to deliver it; the user copies something else
            // meanwhile. The old content the read still returns is stale.
            m_ablage.setHaengt(true);
            m_ablage.protokollLeeren();
            starten(QStringLiteral("Diktat"));
            QVERIFY(QTest::qWaitFor([&] { return m_ablage.laufendeLesungen() == 1; }, 5000));
            m_ablage.fremdSchreiben(neu);
            m_ablage.setHaengt(false);
            QVERIFY(geschriebenMit(QStringLiteral("Diktat")));
            m_uhr.vorspulen(60ms);
            QCOMPARE(m_ergebnis, std::optional<bool>(true));
        } else {
            einfuegenBisTaste(QStringLiteral("Diktat"));
        }
        if (fall == QStringLiteral("neuKopiert"))
            m_ablage.fremdSchreiben(neu);
        m_uhr.vorspulen(1500ms);

        QFETCH(bool, zurueck);
        // The content before the dictation comes back only when it was still the content then.
        if (fall == QStringLiteral("kopiertWaehrendSicherung"))
            QVERIFY(m_ablage.inhalt() != vorher);
        if (zurueck)
            QCOMPARE(m_ablage.inhalt(), vorher);
        else if (fall == QStringLiteral("neuKopiert"))
            QCOMPARE(m_ablage.inhalt(), neu);
        else
            QCOMPARE(m_ablage.inhalt(), Zwischenablage::zumEinfuegen(QStringLiteral("Diktat")));
        // A secret is never read.
        QVERIFY(!m_ablage.gelesen().contains(QStringLiteral("text/plain")) || fall == QStringLiteral("eigenerText") ||
                fall == QStringLiteral("behalten") || fall == QStringLiteral("neuKopiert") ||
                fall == QStringLiteral("kopiertWaehrendSicherung"));
    }

    void haengenderBesitzer()
    {
        m_ablage.setHaengt(true);
        starten(QStringLiteral("Hallo"));
        QVERIFY(QTest::qWaitFor([&] { return m_ablage.laufendeLesungen() == 1; }, 5000));
        m_uhr.vorspulen(999ms);
        QVERIFY(m_ablage.geschrieben().isEmpty());
        m_uhr.vorspulen(1ms);
        QVERIFY(geschrieben());
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("Zwischenablage-Sicherung nach 1.0 s abgebrochen — die Besitzer-App "
                                            "liefert nicht, kein Zurückschreiben")});
        // The read that was given up ends.
        QVERIFY(QTest::qWaitFor([&] { return m_ablage.laufendeLesungen() == 0; }, 5000));
        m_ablage.setHaengt(false);
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        m_uhr.vorspulen(1500ms);
        QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Hallo"));
    }

    // What the target does with Ctrl+V: only a text it fetched after the keystroke is pasted. One
    // that fetches nothing (a read-only field, a program that took the keys for something else) gets
    // no Return, and the paste ends as not pasted with the text on offer; what another program
    // fetches (a clipboard manager, at every new owner) never reached the target. A busy target may
    // fetch seconds late: until the bound the text stays on the clipboard, so the late fetch gets the
    // text and never the user's content, and the user is told where it is.
    void abholung_data()
    {
        QTest::addColumn<QString>("abholer"); // "ziel", "anderes" (another program), "keiner"
        QTest::addColumn<int>("nachMs");      // after the keystroke; -1: during the pause before it
        QTest::addColumn<bool>("eingefuegt");
        QTest::addRow("holt sofort ab") << QStringLiteral("ziel") << 0 << true;
        QTest::addRow("holt nach 0.3 s ab") << QStringLiteral("ziel") << 300 << true;
        QTest::addRow("holt nach 2.5 s ab") << QStringLiteral("ziel") << 2500 << true;
        QTest::addRow("holt nie ab") << QStringLiteral("keiner") << 0 << false;
        QTest::addRow("ein anderes Programm holt in der Pause ab") << QStringLiteral("anderes") << -1 << false;
        QTest::addRow("ein anderes Programm holt nach der Taste ab") << QStringLiteral("anderes") << 300 << false;
    }

    void abholung()
    {
        QFETCH(QString, abholer);
        QFETCH(int, nachMs);
        QFETCH(bool, eingefuegt);
        constexpr quint32 zielFenster = 0x1400007;
        constexpr quint32 anderesFenster = 0x2200001;
        const QString nochNicht = QStringLiteral("Noch nicht abgeholt — der Text liegt in der Zwischenablage.");
        m_vorne.programm->fenster = zielFenster;
        m_ablage.setSofortAbgeholt(abholer == QStringLiteral("ziel") && nachMs == 0);
        starten(QStringLiteral("Frage?"), feld(), true);
        QVERIFY(geschriebenMit(QStringLiteral("Frage?")));
        const quint32 von = abholer == QStringLiteral("ziel") ? zielFenster : anderesFenster;
        if (nachMs < 0)
            m_ablage.abholen(von);
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_tastatur.drucke, (QList<TestTastatur::Druck>{{Tastatur::Taste::einfuegen, false}}));
        int seitDerTaste = 0;
        if (nachMs > 0 && abholer != QStringLiteral("keiner")) {
            m_uhr.vorspulen(std::chrono::milliseconds(nachMs));
            seitDerTaste = nachMs;
            QVERIFY(!m_ergebnis);
            QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Frage?"));
            QCOMPARE(gezeigt(nochNicht), nachMs >= 1500);
            m_ablage.abholen(von);
            m_uhr.vorspulen(0ms);
        }
        if (!eingefuegt) {
            // Told at the restore's time where the text is, and still ours until the bound.
            m_uhr.vorspulen(std::chrono::milliseconds(std::max(0, 1500 - seitDerTaste)));
            QVERIFY(!m_ergebnis);
            QCOMPARE(hinweis(), nochNicht);
            QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Frage?"));
            m_uhr.vorspulen(TextEinfueger::abholFrist - 1500ms - 1ms);
            QVERIFY(!m_ergebnis);
            QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Frage?"));
            m_uhr.vorspulen(1ms);
            QCOMPARE(m_ergebnis, std::optional<bool>(false));
            // Restored then, told as not pasted, the text on offer; no Return, ever.
            QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
            QCOMPARE(hinweis(), zielUnsicher);
            QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Einfügen abgelehnt: Text nicht abgeholt")));
            QVERIFY(!m_stand->letztesZiel);
            m_uhr.vorspulen(5s);
            QCOMPARE(m_tastatur.drucke.size(), 1);
            return;
        }
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        if (nachMs >= 1500)
            QCOMPARE(hinweis(), QStringLiteral("Eingefügt — das Ziel hat den Text abgeholt."));
        else
            QVERIFY(!gezeigt(nochNicht));
        // The Return 0.6 s after the text was fetched; the restore 1.5 s after the keystroke, and not
        // before the Return step.
        m_uhr.vorspulen(599ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        m_uhr.vorspulen(1ms);
        QCOMPARE(m_tastatur.drucke.last().taste, Tastatur::Taste::eingabe);
        const int rueckgabe = std::max(1500, nachMs + 600);
        if (rueckgabe > nachMs + 600) {
            m_uhr.vorspulen(std::chrono::milliseconds(rueckgabe - nachMs - 600 - 1));
            QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Frage?"));
            m_uhr.vorspulen(1ms);
        }
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
    }

    // How a wait for a late fetch ends other than by the fetch: the target's window destroyed or its
    // process ended (at once, told, the user's content back), the paste discarded (nothing told here,
    // no Return; the clipboard holds nothing a target could paste until the bound, then the user's
    // content; a fetch after the discard counts for nothing), another owner's copy (it stays), or
    // the bound (told, the user's content back).
    void wartenEndet_data()
    {
        QTest::addColumn<QString>("ereignis");
        QTest::addColumn<int>("nachMs"); // after the keystroke
        QTest::addColumn<QString>("meldung");
        QTest::addRow("Ziel endet") << QStringLiteral("zielEndet") << 300
                                    << QStringLiteral("Ziel nicht mehr da — der Text bleibt im Verlauf.");
        QTest::addRow("verworfen") << QStringLiteral("verwerfen") << 300 << QString();
        QTest::addRow("verworfen nach dem Hinweis") << QStringLiteral("verwerfen") << 2400 << QString();
        QTest::addRow("anderswo kopiert") << QStringLiteral("kopiert") << 300 << zielUnsicher;
        QTest::addRow("Frist abgelaufen") << QStringLiteral("frist") << 8000 << zielUnsicher;
    }

    void wartenEndet()
    {
        QFETCH(QString, ereignis);
        QFETCH(int, nachMs);
        QFETCH(QString, meldung);
        const QString nochNicht = QStringLiteral("Noch nicht abgeholt — der Text liegt in der Zwischenablage.");
        const AblageElement kopie = textInhalt(QStringLiteral("neu kopiert"));
        m_ablage.setSofortAbgeholt(false);
        Abbruch verwerfen;
        starten(QStringLiteral("Frage?"), feld(), true, false, std::nullopt, verwerfen);
        QVERIFY(geschriebenMit(QStringLiteral("Frage?")));
        m_uhr.vorspulen(60ms);
        m_uhr.vorspulen(std::chrono::milliseconds(nachMs - 1));
        QVERIFY(!m_ergebnis);
        m_uhr.vorspulen(1ms);
        if (ereignis == QStringLiteral("zielEndet"))
            m_ablage.zielBeenden();
        else if (ereignis == QStringLiteral("verwerfen"))
            verwerfen.abbrechen();
        else if (ereignis == QStringLiteral("kopiert"))
            m_ablage.fremdSchreiben(kopie);
        QVERIFY(QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 2000));
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        if (meldung.isEmpty())
            QVERIFY(hinweis().isEmpty() || hinweis() == nochNicht);
        else
            QCOMPARE(hinweis(), meldung);
        const std::shared_ptr<Einfuegung> einfuegung = m_stand->einfuegung;
        QVERIFY(einfuegung);
        if (ereignis == QStringLiteral("verwerfen")) {
            QCOMPARE(einfuegung->stand(), Einfuegung::Stand::verworfen);
            QVERIFY(LogLeser::meldungen().contains(
                QStringLiteral("Einfügen verworfen, bevor das Ziel den Text abgeholt hat")));
            QCOMPARE(m_ablage.inhalt(), Zwischenablage::nichtsEinfuegbar());
            m_ablage.abholen();
            m_uhr.vorspulen(TextEinfueger::abholFrist - std::chrono::milliseconds(nachMs) - 1ms);
            QCOMPARE(m_ablage.inhalt(), Zwischenablage::nichtsEinfuegbar());
            QVERIFY(!einfuegung->frei());
            m_uhr.vorspulen(1ms);
            QVERIFY(einfuegung->frei());
        } else {
            QCOMPARE(einfuegung->stand(), Einfuegung::Stand::aufgegeben);
        }
        const AblageElement danach = ereignis == QStringLiteral("kopiert") ? kopie : nutzerInhalt();
        QCOMPARE(m_ablage.inhalt(), danach);
        m_uhr.vorspulen(20s);
        QCOMPARE(m_ablage.inhalt(), danach);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        QVERIFY(!m_stand->letztesZiel);
    }

    // A paste that comes while another waits for its target writes nothing until that one has
    // released the clipboard, and says so; the user's content backed up before the first is the one
    // restored after the second. A discarded paste keeps the next one back until its bound.
    void einPasteNachDemAnderen_data()
    {
        QTest::addColumn<QString>("erster"); // "abgeholt" after 2 s, or "verworfen" at 0.5 s
        QTest::addColumn<int>("freiNachMs"); // after the first keystroke
        QTest::addRow("erster wird spät abgeholt") << QStringLiteral("abgeholt") << 2000;
        QTest::addRow("erster wird verworfen") << QStringLiteral("verworfen") << 8000;
    }

    void einPasteNachDemAnderen()
    {
        QFETCH(QString, erster);
        QFETCH(int, freiNachMs);
        m_ablage.setSofortAbgeholt(false);
        Abbruch verwerfen;
        starten(QStringLiteral("eins"), feld(), false, false, std::nullopt, verwerfen);
        QVERIFY(geschriebenMit(QStringLiteral("eins")));
        m_uhr.vorspulen(60ms);
        m_ablage.protokollLeeren();
        std::optional<bool> zweites;
        const auto zweiterLauf = [&]() -> QCoro::Task<> {
            zweites =
                co_await TextEinfueger::einfuegen(m_stand, QStringLiteral("zwei"), feld(), std::nullopt, false, false);
        };
        zweiterLauf();
        QTRY_COMPARE(hinweis(), QStringLiteral("Wartet auf das vorige Einfügen — dieser Text folgt danach."));
        QVERIFY(m_stand->einfuegungWartet());
        m_uhr.vorspulen(500ms);
        if (erster == QStringLiteral("verworfen")) {
            verwerfen.abbrechen();
            QTest::qWait(20);
            // The target answers the discarded keystroke (it gets nothing); a target that has not
            // answered keeps the next paste back longer (`schuldHaeltDenNaechstenZurueck`).
            m_ablage.schuldBegleichen();
        }
        QTest::qWait(20);
        m_uhr.vorspulen(std::chrono::milliseconds(freiNachMs - 500 - 1));
        QTest::qWait(20);
        // Nothing of the second before the first released the clipboard (a discarded one holds
        // nothing to paste).
        for (const AblageElement& e : m_ablage.geschrieben())
            QVERIFY(!e.hat(Zwischenablage::textTyp));
        if (erster == QStringLiteral("abgeholt"))
            m_ablage.abholen();
        else
            m_uhr.vorspulen(1ms);
        QVERIFY(geschriebenMit(QStringLiteral("zwei")));
        QCOMPARE(m_ergebnis, std::optional<bool>(erster == QStringLiteral("abgeholt")));
        m_uhr.vorspulen(60ms);
        m_ablage.abholen();
        QTRY_COMPARE(zweites, std::optional<bool>(true));
        m_uhr.vorspulen(10s);
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
        QVERIFY(!m_stand->einfuegungWartet());
    }

    // A target that has not answered a paste's keystroke by its bound may still answer it, and
    // whatever it fetches then is pasted in reply to that keystroke. Until the answer has come (it
    // gets nothing), the target has gone, or `schuldFrist` has passed, a next paste into the same
    // program waits, so its keystroke is never taken for that answer; one into another program
    // does not. What the first paste restores is kept from the owing program.
    void schuldHaeltDenNaechstenZurueck_data()
    {
        QTest::addColumn<QString>("erster"); // "frist": not fetched by the bound; "verworfen" or "kopiert" at 0.5 s
        QTest::addColumn<bool>("gleichesZiel");
        QTest::addColumn<int>("antwortMs");     // when the target answers the first keystroke; -1: never
        QTest::addColumn<int>("geschriebenMs"); // when the second paste writes its text at the earliest
        QTest::addRow("nicht abgeholt, gleiches Ziel, keine Antwort") << QStringLiteral("frist") << true << -1 << 16000;
        QTest::addRow("nicht abgeholt, gleiches Ziel, Antwort nach 9 s")
            << QStringLiteral("frist") << true << 9000 << 9000;
        QTest::addRow("nicht abgeholt, anderes Ziel") << QStringLiteral("frist") << false << -1 << 8000;
        QTest::addRow("verworfen, gleiches Ziel, keine Antwort") << QStringLiteral("verworfen") << true << -1 << 16000;
        QTest::addRow("verworfen, gleiches Ziel, Antwort nach 3 s")
            << QStringLiteral("verworfen") << true << 3000 << 8000;
        QTest::addRow("anderswo kopiert, gleiches Ziel") << QStringLiteral("kopiert") << true << -1 << 16000;
    }

    void schuldHaeltDenNaechstenZurueck()
    {
        QFETCH(QString, erster);
        QFETCH(bool, gleichesZiel);
        QFETCH(int, antwortMs);
        QFETCH(int, geschriebenMs);
        m_ablage.setSofortAbgeholt(false);
        Abbruch verwerfen;
        starten(QStringLiteral("eins"), feld(), false, false, std::nullopt, verwerfen);
        QVERIFY(geschriebenMit(QStringLiteral("eins")));
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        const std::chrono::nanoseconds taste = m_uhr.monoton();
        const auto seit = [&] {
            return int(std::chrono::duration_cast<std::chrono::milliseconds>(m_uhr.monoton() - taste).count());
        };
        Ziel zweitesZiel = feld();
        if (!gleichesZiel) {
            zweitesZiel.pid = 200;
            zweitesZiel.fokusPID = 200;
        }
        std::optional<bool> zweites;
        const auto zweiterLauf = [&]() -> QCoro::Task<> {
            zweites = co_await TextEinfueger::einfuegen(m_stand, QStringLiteral("zwei"), zweitesZiel, std::nullopt,
                                                        false, false);
        };
        zweiterLauf();
        bool ereignet = false;
        bool geantwortet = false;
        std::optional<int> geschriebenUm;
        while (seit() < 20000 && !geschriebenUm) {
            if (!ereignet && seit() >= 500) {
                ereignet = true;
                if (erster == QStringLiteral("verworfen"))
                    verwerfen.abbrechen();
                else if (erster == QStringLiteral("kopiert"))
                    m_ablage.fremdSchreiben(textInhalt(QStringLiteral("neu kopiert")), 0x3000001);
            }
            if (!geantwortet && antwortMs >= 0 && seit() >= antwortMs) {
                geantwortet = true;
                m_ablage.schuldBegleichen();
            }
            if (!gleichesZiel && seit() >= 7000) {
                m_vorne.programm->pid = 200;
                m_hilfen.ziel = zweitesZiel;
            }
            for (const AblageElement& e : m_ablage.geschrieben()) {
                if (text(e) == QStringLiteral("zwei"))
                    geschriebenUm = seit();
            }
            // What this step woke has run before the clock moves on, however busy the machine.
            QTest::qWait(2);
            for (int runde = 0; runde < 8; ++runde)
                QCoreApplication::processEvents();
            m_uhr.vorspulen(50ms);
        }
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY2(geschriebenUm && *geschriebenUm >= geschriebenMs && *geschriebenUm <= geschriebenMs + 400,
                 qPrintable(QString::number(geschriebenUm.value_or(-1))));
        if (gleichesZiel)
            QVERIFY(gezeigt(QStringLiteral("Wartet auf das vorige Einfügen — dieser Text folgt danach.")));
        // The user's content that the first paste gave back was not for the owing program.
        if (erster == QStringLiteral("frist"))
            QVERIFY(m_ablage.ausgaben().contains(Ausgabe::ohneSchuldner));
        m_uhr.vorspulen(60ms);
        m_ablage.abholen();
        QTRY_COMPARE(zweites, std::optional<bool>(true));
    }

    // A clipboard manager that takes the clipboard over with the pasted text keeps it alive: that
    // is not the user's new content. The wait goes on to the bound (the target may fetch the text
    // from the manager, unseen, and is told as not confirmed), and the user's content comes back,
    // also after a text the target fetched before. Known by the paste's marks or by its text.
    void verwahrerNimmtDenTextUeber_data()
    {
        QTest::addColumn<bool>("abgeholt");  // the target fetched at once
        QTest::addColumn<bool>("mitMarken"); // the manager copied every target, or the text alone
        QTest::addRow("nicht abgeholt, mit Marken") << false << true;
        QTest::addRow("nicht abgeholt, nur der Text") << false << false;
        QTest::addRow("abgeholt, mit Marken") << true << true;
        QTest::addRow("abgeholt, nur der Text") << true << false;
    }

    void verwahrerNimmtDenTextUeber()
    {
        QFETCH(bool, abgeholt);
        QFETCH(bool, mitMarken);
        m_ablage.setSofortAbgeholt(abgeholt);
        starten(QStringLiteral("Diktat"));
        QVERIFY(geschriebenMit(QStringLiteral("Diktat")));
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_ergebnis.has_value(), abgeholt);
        m_uhr.vorspulen(690ms);
        m_ablage.fremdSchreiben(mitMarken ? Zwischenablage::zumEinfuegen(QStringLiteral("Diktat"))
                                          : textInhalt(QStringLiteral("Diktat")),
                                0x3000001);
        // The manager's copy is read on a worker.
        QTest::qWait(50);
        m_uhr.vorspulen(300ms);
        QTest::qWait(50);
        if (!abgeholt) {
            QVERIFY(!m_ergebnis);
            QVERIFY(!gezeigt(zielUnsicher));
            m_uhr.vorspulen(TextEinfueger::abholFrist - 1100ms);
            QTest::qWait(20);
            QVERIFY(!m_ergebnis);
            m_uhr.vorspulen(200ms);
            QTRY_COMPARE(m_ergebnis, std::optional<bool>(false));
            QCOMPARE(hinweis(), zielUnsicher);
        } else {
            m_uhr.vorspulen(1s);
        }
        QTRY_COMPARE(m_ablage.inhalt(), nutzerInhalt());
        QCOMPARE(m_tastatur.drucke.size(), 1);
    }

    // A paste last while the last dictation's paste waits its turn adds no second paste of it.
    void letztesWaehrendDasDiktatWartet()
    {
        m_ablage.setSofortAbgeholt(false);
        starten(QStringLiteral("eins"));
        QVERIFY(geschriebenMit(QStringLiteral("eins")));
        m_uhr.vorspulen(60ms);
        m_stand->letztesPoliert = QStringLiteral("zwei");
        std::optional<bool> zweites;
        const auto zweiterLauf = [&]() -> QCoro::Task<> {
            zweites =
                co_await TextEinfueger::einfuegen(m_stand, QStringLiteral("zwei"), feld(), std::nullopt, false, false);
        };
        zweiterLauf();
        QTRY_COMPARE(m_stand->wartendeEinfuegungen, 1);
        TextEinfueger::letztesDiktatEinfuegen(m_stand);
        QTest::qWait(20);
        QCOMPARE(m_stand->wartendeEinfuegungen, 1);
        QCOMPARE(hinweis(), QStringLiteral("Wartet auf das vorige Einfügen — dieser Text folgt danach."));
        m_ablage.abholen();
        QVERIFY(geschriebenMit(QStringLiteral("zwei")));
        m_uhr.vorspulen(60ms);
        m_ablage.abholen();
        QTRY_COMPARE(zweites, std::optional<bool>(true));
        m_uhr.vorspulen(10s);
        QTest::qWait(20);
        const QList<AblageElement> alle = m_ablage.geschrieben();
        QCOMPARE(std::count_if(alle.cbegin(), alle.cend(),
                               [this](const AblageElement& e) { return text(e) == QStringLiteral("zwei"); }),
                 1);
        QCOMPARE(m_tastatur.drucke.size(), 2);
    }

    void letztesDiktat()
    {
        TextEinfueger::letztesDiktatEinfuegen(m_stand);
        QCOMPARE(hinweis(), QStringLiteral("Noch kein Diktat vorhanden"));
        TextEinfueger::letztesDiktatKopieren(*m_stand);
        QCOMPARE(hinweis(), QStringLiteral("Noch kein Diktat vorhanden"));
        QVERIFY(m_ablage.geschrieben().isEmpty());

        m_stand->letztesPoliert = QStringLiteral("Zuletzt poliert");
        TextEinfueger::letztesDiktatKopieren(*m_stand);
        QCOMPARE(m_ablage.inhalt(), Zwischenablage::schlicht(QStringLiteral("Zuletzt poliert")));
        QCOMPARE(hinweis(), kopiert);

        m_stand->letztesMailStueck = MailStuecke::Einfuegung{};
        m_stand->satzanschluss.letzte =
            MacSatzanschluss<MacAXIdentitaet>::Letzte{feld(), QStringLiteral("alt"), m_uhr.jetzt()};
        m_ablage.protokollLeeren();
        TextEinfueger::letztesDiktatEinfuegen(m_stand);
        QVERIFY(!m_stand->letztesMailStueck);
        QVERIFY(geschrieben());
        m_uhr.vorspulen(60ms);
        QCOMPARE(m_tastatur.drucke.size(), 1);
        QCOMPARE(m_stand->satzanschluss.letzte->text, QStringLiteral("Zuletzt poliert"));
    }

    // At the program's end a restore still owed runs at once: the clipboard dies with its owner
    // unless a clipboard manager takes it over, and what it takes over is to be the user's.
    // Last: the end cannot be undone in this process.
    void zuletztBeimBeendenSofortZurueck()
    {
        einfuegenBisTaste(QStringLiteral("Diktat"));
        QCOMPARE(text(m_ablage.inhalt()), QStringLiteral("Diktat"));
        Feierabend::ausrufen();
        QCOMPARE(m_ablage.inhalt(), nutzerInhalt());
    }
};

WORTFANG_TEST_GUI_MAIN(TestTextEinfueger)
#include "tst_TextEinfueger.moc"
