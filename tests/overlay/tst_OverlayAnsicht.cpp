#include "Bildvergleich.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestOverlaySteuerung.h"
#include "TestUhr.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"
#include "overlay/ansicht/BlasenFenster.h"
#include "overlay/ansicht/BlasenPegel.h"
#include "overlay/ansicht/BlasenSkala.h"
#include "overlay/ansicht/EinzeilenText.h"
#include "overlay/ansicht/FensterTextknopf.h"
#include "overlay/ansicht/Hinweiszeile.h"
#include "overlay/ansicht/Instrumentenzeile.h"
#include "overlay/ansicht/Lampe.h"
#include "overlay/ansicht/Laufmarke.h"
#include "overlay/ansicht/ModusChip.h"
#include "overlay/ansicht/Modusleiste.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlayPanelFenster.h"
#include "overlay/ansicht/OverlayTaste.h"
#include "overlay/ansicht/OverlayView.h"
#include "overlay/ansicht/Restfrist.h"
#include "overlay/ansicht/Rueckfragezeile.h"
#include "overlay/ansicht/Satzanzeige.h"
#include "overlay/ansicht/Statuslinie.h"
#include "overlay/ansicht/WorttaktKlinke.h"
#include "overlay/ansicht/Zeitanzeige.h"
#include "werkbank/WerkbankAussehen.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;
using Fall = MacDiktatPhase::Fall;

Q_DECLARE_METATYPE(Erscheinung)
Q_DECLARE_METATYPE(HinweisArt)

// The overlay's widgets offscreen: the view in every phase, light and dark, against reference
// images; what each element shows and calls; the instruments' rules.
namespace {

QList<ModusRad::Speiche> speichen()
{
    return {{QStringLiteral("message"), QStringLiteral("Nachricht"), false, {}},
            {QStringLiteral("email"), QStringLiteral("E-Mail"), false, {}},
            {QStringLiteral("note"), QStringLiteral("Notiz"), false, {}},
            {QStringLiteral("ai_prompt"), QStringLiteral("KI-Prompt"), false, {}},
            {QStringLiteral("eigen-1"), QStringLiteral("FORMELL"), true, QStringLiteral("Braucht eine Cloud-Politur")}};
}

MacDiktatController::LaufModus laufModus(const QString& kennung, ModusWahl::Quelle quelle)
{
    MacDiktatController::LaufModus m;
    m.kennung = kennung;
    m.quelle = quelle;
    return m;
}

// The view on a stage window, over the overlay's state on a test clock and a controller double.
struct Buehne {
    TestUhr uhr;
    TestOverlaySteuerung steuerung;
    OverlayFenster fenster{uhr};
    bool ruhig = false;
    OverlayView* ansicht = nullptr;
    std::unique_ptr<QWidget> rahmen;

    explicit Buehne(Erscheinung e = Erscheinung::hell, bool ruhigeAnzeige = false)
        : ruhig(ruhigeAnzeige)
    {
        OverlayFenster::Anbindung a;
        a.steuerung = &steuerung;
        a.ruhigeAnzeige = [this] { return ruhig; };
        fenster.anbinden(std::move(a));
        steuerung.speichenWert = speichen();
        ansicht = new OverlayView(fenster, steuerung);
        rahmen = Bildvergleich::buehne(ansicht, e, 420);
    }

    // The controller publishes a phase; the choreography runs out.
    void phase(const MacDiktatPhase& p)
    {
        steuerung.phaseWert = p;
        steuerung.melden();
        fenster.phase(p);
        uhr.vorspulen(300ms);
    }
    void pegel(float wert)
    {
        fenster.zustand.setPegel(wert);
        uhr.vorspulen(100ms);
    }
    // The stage follows the view's height; all animations have run out. The lamp's growth and the
    // digits' roll run on the test clock, moved on for them when `uhrWeiter`; the rest in real
    // time.
    void ruhen(bool uhrWeiter = true)
    {
        rahmen->setFixedHeight(rahmen->layout()->totalHeightForWidth(420));
        const Lampe* lampe = status()->lampe();
        const auto uhrLaeuft = [&] { return lampe->skala() != lampe->zielSkala() || status()->zeit()->rollt(); };
        for (int i = 0; uhrWeiter && i < 20 && uhrLaeuft(); ++i)
            uhr.vorspulen(16ms);
        if (uhrWeiter)
            QTRY_VERIFY(ansicht->inRuhe());
        else
            QTRY_VERIFY(ansicht->instrumente()->pegel()->inRuhe() && ansicht->morph() == 1.0);
        QCoreApplication::processEvents();
    }
    Statuslinie* status() const { return ansicht->statuslinie(); }
};

// A click where a user would click: through the window, so a widget that lets the mouse through
// is passed over.
void klicken(QWidget* w)
{
    QWidget* fenster = w->window();
    QTest::mouseClick(fenster->windowHandle(), Qt::LeftButton, {}, w->mapTo(fenster, w->rect().center()));
}

QColor pixel(QWidget* w, QPoint p)
{
    return w->grab().toImage().pixelColor(p);
}

// Counts the paints a widget gets, and gathers where it was painted.
class Malzaehler : public QObject {
public:
    explicit Malzaehler(QWidget* w, QRegion* gebiet = nullptr)
        : m_gebiet(gebiet)
    {
        w->installEventFilter(this);
    }
    int anzahl = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++anzahl;
            if (m_gebiet)
                *m_gebiet += static_cast<QPaintEvent*>(e)->region();
        }
        return false;
    }

private:
    QRegion* m_gebiet;
};

} // namespace

class TestOverlayAnsicht : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        standardLeeren();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }

    void bilder_data()
    {
        QTest::addColumn<QString>("szene");
        QTest::addColumn<Erscheinung>("erscheinung");
        const QStringList szenen{
            QStringLiteral("hinweis"),     QStringLiteral("laedt"),       QStringLiteral("nimmtAuf"),
            QStringLiteral("verarbeitet"), QStringLiteral("fertig"),      QStringLiteral("fehler"),
            QStringLiteral("rueckfrage"),  QStringLiteral("bearbeitung"), QStringLiteral("zerfall")};
        for (const QString& s : szenen) {
            for (const Erscheinung e : {Erscheinung::hell, Erscheinung::dunkel})
                QTest::addRow("%s-%s", qPrintable(s), qPrintable(Bildvergleich::nameVon(e))) << s << e;
        }
    }
    void bilder()
    {
        QFETCH(QString, szene);
        QFETCH(Erscheinung, erscheinung);
        // Processing and the question are shown calm: their running marker and smooth countdown
        // move in real time.
        const bool ruhig = szene == QStringLiteral("verarbeitet") || szene == QStringLiteral("rueckfrage");
        Buehne b(erscheinung, ruhig);
        UserDefaults::standard().set(Einstellung::dictationMode.name(), QStringLiteral("email"));
        b.steuerung.motor = MacMotor::appleLokal;
        if (szene == QStringLiteral("hinweis")) {
            b.fenster.hinweis(QStringLiteral("In Zwischenablage kopiert"), HinweisArt::info);
        } else if (szene == QStringLiteral("bearbeitung")) {
            b.steuerung.auftragWert = DiktatAuftrag::bearbeitung(QStringLiteral("Auswahl"));
            b.phase(MacDiktatPhase::laedt());
            b.phase(MacDiktatPhase::nimmtAuf());
            b.pegel(0.05f);
        } else {
            b.steuerung.laufModusWert = laufModus(QStringLiteral("email"), ModusWahl::Quelle::automatik);
            b.phase(MacDiktatPhase::laedt());
            if (szene != QStringLiteral("laedt")) {
                b.phase(MacDiktatPhase::nimmtAuf());
                b.steuerung.liveTextSetzen(QStringLiteral("Hallo Anna, wir sehen uns morgen um zehn"));
                b.uhr.vorspulen(7s);
                b.pegel(0.2f);
            }
            if (szene == QStringLiteral("rueckfrage")) {
                b.steuerung.rueckfrage = 42;
                b.steuerung.melden();
            } else if (szene == QStringLiteral("verarbeitet") || szene == QStringLiteral("fertig") ||
                       szene == QStringLiteral("fehler")) {
                b.pegel(0.0f);
                b.phase(MacDiktatPhase::verarbeitet());
                b.steuerung.liveTextSetzen(QString());
            }
            if (szene == QStringLiteral("fertig")) {
                b.phase(MacDiktatPhase::fertig());
            } else if (szene == QStringLiteral("fehler")) {
                b.fenster.naechsterFehlerKnopf = OverlayAktion{QStringLiteral("Rechte öffnen"), [] {}};
                b.phase(MacDiktatPhase::fehler(QStringLiteral("Kein Mikrofon-Zugriff — in den Systemeinstellungen "
                                                              "erlauben und Wortfang danach neu starten.")));
            } else if (szene == QStringLiteral("zerfall")) {
                // Cancelled while recording: for the decay the block stays with the last sentence.
                b.steuerung.phaseWert = MacDiktatPhase::bereit();
                b.fenster.phase(MacDiktatPhase::bereit());
            }
        }
        // The decay is pictured at its first moment: moved on, the test clock would end it.
        b.ruhen(szene != QStringLiteral("zerfall"));
        BILD_PRUEFEN(b.rahmen.get(), szene + u'-' + Bildvergleich::nameVon(erscheinung));
    }

    void satzJePhaseUndAuftrag_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<bool>("bearbeitung");
        QTest::addColumn<QString>("satz");
        QTest::addRow("laedt") << Fall::laedt << false << "Gleich … noch nicht sprechen";
        QTest::addRow("nimmtAuf") << Fall::nimmtAuf << false << "Sprich jetzt …";
        QTest::addRow("verarbeitet") << Fall::verarbeitet << false << "Wird verarbeitet …";
        QTest::addRow("fertig") << Fall::fertig << false << "Fertig";
        QTest::addRow("fehler") << Fall::fehler << false << "Nicht zugestellt";
        QTest::addRow("Bearbeitung laedt") << Fall::laedt << true << "Auswahl wird gelesen …";
        QTest::addRow("Bearbeitung nimmtAuf") << Fall::nimmtAuf << true << "Sag, was geändert werden soll …";
        QTest::addRow("Bearbeitung verarbeitet") << Fall::verarbeitet << true << "Auswahl wird bearbeitet …";
        QTest::addRow("Bearbeitung fertig") << Fall::fertig << true << "Fertig";
        QTest::addRow("Bearbeitung fehler") << Fall::fehler << true << "Nicht ersetzt";
    }
    void satzJePhaseUndAuftrag()
    {
        QFETCH(Fall, fall);
        QFETCH(bool, bearbeitung);
        QFETCH(QString, satz);
        Buehne b;
        if (bearbeitung)
            b.steuerung.auftragWert = DiktatAuftrag::bearbeitung(QStringLiteral("x"));
        b.phase(MacDiktatPhase::laedt());
        b.phase(fall == Fall::fehler ? MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden"))
                                     : MacDiktatPhase{fall, {}});
        QCOMPARE(b.ansicht->satz(), satz);
        QCOMPARE(b.status()->satz()->text(), satz);
        // An error shows its message in the hint row, never in the sentence; the window is marked.
        QCOMPARE(b.ansicht->blasenFenster()->scharf(), fall == Fall::fehler);
        QCOMPARE(b.status()->modusEtikett()->text(),
                 bearbeitung ? QStringLiteral("Bearbeiten") : QStringLiteral("Nachricht"));
        // The chips only for a dictation under way; the discard button only until processing.
        const bool laeuft = MacDiktatPhase{fall, {}}.laeuft();
        QCOMPARE(b.ansicht->modusleiste()->isVisibleTo(b.ansicht), !bearbeitung && laeuft);
        const bool verborgen = fall != Fall::laedt && fall != Fall::nimmtAuf;
        QCOMPARE(b.status()->verwerfen()->verborgen(), verborgen);
        // Hidden is hidden for screen readers too: not shown, and nothing to press.
        QAccessibleInterface* knopf = QAccessible::queryAccessibleInterface(b.status()->verwerfen());
        QVERIFY(knopf);
        QCOMPARE(bool(knopf->state().invisible), verborgen);
        QCOMPARE(bool(knopf->state().disabled), verborgen);
        QCOMPARE(b.ansicht->instrumente()->oben() == Instrumentenzeile::Oben::laufmarke, fall == Fall::verarbeitet);

        // The controller goes back to a plain dictation while the overlay still shows how the run
        // ended, until its own time is up: the end keeps the words of its job.
        if (laeuft)
            return;
        b.steuerung.auftragWert = DiktatAuftrag::diktat();
        b.steuerung.phaseWert = MacDiktatPhase::bereit();
        b.steuerung.melden();
        b.fenster.phase(MacDiktatPhase::bereit());
        QCOMPARE(b.fenster.zustand.anzeigePhase().fall, fall);
        QCOMPARE(b.ansicht->satz(), satz);
        QCOMPARE(b.status()->satz()->text(), satz);
        QCOMPARE(b.status()->modusEtikett()->text(),
                 bearbeitung ? QStringLiteral("Bearbeiten") : QStringLiteral("Nachricht"));
    }

    void livetextNurVomGeraeteErkenner()
    {
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.steuerung.motor = MacMotor::cloud;
        b.steuerung.liveTextSetzen(QStringLiteral("eins zwei drei"));
        QCOMPARE(b.ansicht->satz(), QStringLiteral("Sprich jetzt …"));
        // The view feeds the word counter whatever the engine.
        QCOMPARE(b.fenster.zustand.wortStand(), 3);
        b.steuerung.motor = MacMotor::appleLokal;
        b.steuerung.liveTextSetzen(QStringLiteral("eins zwei drei vier"));
        QCOMPARE(b.ansicht->satz(), QStringLiteral("eins zwei drei vier"));
        QCOMPARE(b.status()->zeit()->text(), QStringLiteral("0:00 · 4"));
        b.uhr.vorspulen(12s);
        QCOMPARE(b.status()->zeit()->text(), QStringLiteral("0:12 · 4"));
        QVERIFY(b.status()->zeit()->zaehlt());
        b.phase(MacDiktatPhase::verarbeitet());
        b.uhr.vorspulen(5s);
        QCOMPARE(b.status()->zeit()->text(), QStringLiteral("0:12 · 4"));
        QVERIFY(!b.status()->zeit()->zaehlt());
    }

    void langerLivetextVorneGekuerzt()
    {
        const QFont f = WerkbankAussehen::schrift(11);
        QString lang;
        for (int i = 1; i <= 60; ++i)
            lang += QStringLiteral("Wort%1 ").arg(i);
        lang = lang.trimmed();
        const QString kurz = Satzanzeige::gekuerzt(lang, f, 200);
        QVERIFY(kurz.startsWith(QStringLiteral("…")));
        QVERIFY(kurz.endsWith(QStringLiteral("Wort60")));
        QCOMPARE(Satzanzeige::zeilen(kurz, f, 200), 2);
        // One character more would need a third line.
        const qsizetype ab = lang.size() - (kurz.size() - 1);
        QCOMPARE(Satzanzeige::zeilen(QStringLiteral("…") + lang.mid(ab - 1), f, 200), 3);
        QCOMPARE(Satzanzeige::gekuerzt(QStringLiteral("kurz"), f, 200), QStringLiteral("kurz"));
    }

    void zerfallZeigtDenLetztenSatzLeise()
    {
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.steuerung.liveTextSetzen(QStringLiteral("bis gleich"));
        b.pegel(0.3f);
        // Discarded: the controller is idle and says so before the overlay learns the idle phase.
        b.steuerung.phaseWert = MacDiktatPhase::bereit();
        b.fenster.hinweis(QStringLiteral("Verworfen"), HinweisArt::info);
        b.fenster.phase(MacDiktatPhase::bereit());
        b.steuerung.liveTextSetzen(QString());
        QCOMPARE(b.fenster.zustand.anzeigePhase(), MacDiktatPhase::bereit());
        QCOMPARE(b.fenster.zustand.choreo(), Choreo::zerfaellt);
        QVERIFY(b.ansicht->zeigtStatusblock());
        QCOMPARE(b.status()->satz()->text(), QStringLiteral("bis gleich"));
        QCOMPARE(b.status()->satz()->farbe(), OverlayFarben::fensterTextLeise());
        // The meter goes dark from its last deflection.
        BlasenPegel* pegel = b.ansicht->instrumente()->pegel();
        QCOMPARE(pegel->spitze(), 0.0);
        QTRY_COMPARE(pegel->erloschenAnteil(), 0.0);
        b.uhr.vorspulen(200ms);
        QCOMPARE(b.fenster.zustand.choreo(), Choreo::ruht);
    }

    void lampe_data()
    {
        QTest::addColumn<Fall>("fall");
        QTest::addColumn<float>("pegel");
        QTest::addColumn<bool>("rueckfrage");
        QTest::addColumn<double>("skala");
        QTest::addRow("laut") << Fall::nimmtAuf << 0.6f << false << 1.35;
        QTest::addRow("-5 dB") << Fall::nimmtAuf << 0.5624f << false << 1.35;
        QTest::addRow("leise") << Fall::nimmtAuf << 0.003f << false << 1.0;
        QTest::addRow("mittel") << Fall::nimmtAuf << 0.0316228f << false << 1.0 + 0.35 * (20.0 / 45.0);
        QTest::addRow("Rückfrage") << Fall::nimmtAuf << 0.6f << true << 1.0;
        QTest::addRow("verarbeitet") << Fall::verarbeitet << 0.6f << false << 1.0;
    }
    void lampe()
    {
        QFETCH(Fall, fall);
        QFETCH(float, pegel);
        QFETCH(bool, rueckfrage);
        QFETCH(double, skala);
        QVERIFY(std::abs(Lampe::skalaFuer(MacDiktatPhase{fall, {}}, pegel, rueckfrage) - skala) < 0.001);
    }

    void pegelSegmente()
    {
        QCOMPARE(BlasenPegel::segmente(100), 17);
        QCOMPARE(BlasenPegel::segmente(3), 1);
        QVERIFY(!BlasenPegel::istBernstein(11, 17));
        QVERIFY(BlasenPegel::istBernstein(12, 17));
        QCOMPARE(BlasenPegel::spitzenIndex(0.5, 0.2, 17), std::optional<int>(7));
        QCOMPARE(BlasenPegel::spitzenIndex(0.5, 0.5, 17), std::optional<int>());
        QCOMPARE(BlasenPegel::pegelHoehe(0.00005f, 0.f, false, 1.0), 0.0);
        QVERIFY(std::abs(BlasenPegel::pegelHoehe(0.0056f, 0.f, false, 1.0) - 0.111) < 0.002);
        QCOMPARE(BlasenPegel::pegelHoehe(0.9f, 0.f, false, 1.0), 1.0);
        // Going dark it starts from the held deflection.
        QCOMPARE(BlasenPegel::pegelHoehe(0.0f, 0.9f, true, 0.5), 0.5);

        // Drawn: lit segments teal, the top quarter amber, the rest dark.
        TestUhr uhr;
        BlasenPegel m(uhr);
        WerkbankAussehen::erzwingen(&m, Erscheinung::dunkel);
        m.resize(100, 8);
        m.setPegel(1.0f, 1.0f);
        QCOMPARE(pixel(&m, {11 * 6 + 2, 4}), OverlayFarben::segmentAn().dunkel);
        QCOMPARE(pixel(&m, {12 * 6 + 2, 4}), OverlayFarben::bernstein().dunkel);
        m.setPegel(0.0056f, 1.0f);
        QCOMPARE(pixel(&m, {1 * 6 + 2, 4}), OverlayFarben::segmentAn().dunkel);
        QCOMPARE(pixel(&m, {2 * 6 + 2, 4}), OverlayFarben::segmentAus().dunkel);
    }

    void pegelMaltNurDenPegel_data()
    {
        QTest::addColumn<bool>("ruhig");
        QTest::addRow("mit Bewegung") << false;
        QTest::addRow("ruhige Anzeige") << true;
    }

    void pegelMaltNurDenPegel()
    {
        // While recording the level changes ten times a second. At rest that repaints the meter
        // (and the lamp), not the whole display around it with every child; and a level that
        // lights the same segments repaints nothing.
        QFETCH(bool, ruhig);
        Buehne b(Erscheinung::hell, ruhig);
        b.phase(MacDiktatPhase{Fall::nimmtAuf, {}});
        b.ruhen();
        QTest::qWait(50);
        BlasenPegel* pegel = b.ansicht->instrumente()->pegel();
        Malzaehler pegelMalt(pegel);
        Malzaehler etikettMalt(b.status()->modusEtikett());
        Malzaehler zeileMalt(b.ansicht->modusleiste());
        b.pegel(0.5f);
        QTRY_VERIFY(pegelMalt.anzahl > 0);
        QTest::qWait(50);
        QCOMPARE(etikettMalt.anzahl, 0);
        QCOMPARE(zeileMalt.anzahl, 0);
        const int bisher = pegelMalt.anzahl;
        b.pegel(0.5f);
        QTest::qWait(50);
        QCOMPARE(pegelMalt.anzahl, bisher);
    }

    void pegelMaltNurGeaenderteSegmente()
    {
        // A small swing repaints its few segments, not the whole row.
        Buehne b;
        b.phase(MacDiktatPhase{Fall::nimmtAuf, {}});
        b.pegel(0.01f);
        b.ruhen();
        BlasenPegel* pegel = b.ansicht->instrumente()->pegel();
        QRegion gemalt;
        Malzaehler malt(pegel, &gemalt);
        b.pegel(0.012f);
        QTRY_VERIFY(malt.anzahl > 0);
        QVERIFY(!gemalt.isEmpty());
        QVERIFY2(gemalt.boundingRect().width() <= 2 * BlasenPegel::teilung,
                 qPrintable(QStringLiteral("%1 px wide").arg(gemalt.boundingRect().width())));
    }

    void lampeWaechstInSichtbarenSchritten()
    {
        // With each level change the lamp grows over 0.1 s, drawn anew only when its edge has
        // moved by an eighth of a pixel and at most once a display frame: a small change costs one
        // paint, and at rest no timer of the lamp runs.
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.pegel(0.01f);
        b.ruhen();
        Lampe* lampe = b.status()->lampe();
        Malzaehler malt(lampe);
        // -40 dB to -38.7 dB: the circle grows by 0.07 pixels.
        b.pegel(0.0116f);
        QCOMPARE(lampe->skala(), lampe->zielSkala());
        QCOMPARE(malt.anzahl, 1);
        // The full swing, 2.45 pixels, in no more paints than frames.
        malt.anzahl = 0;
        b.pegel(0.6f);
        QCOMPARE(lampe->skala(), 1.35);
        QVERIFY2(malt.anzahl >= 3 && malt.anzahl <= 100 / 16 + 2, qPrintable(QString::number(malt.anzahl)));
        malt.anzahl = 0;
        b.uhr.vorspulen(500ms);
        QCOMPARE(malt.anzahl, 0);
    }

    void zeitanzeigeMaltNurWasSichAendert_data()
    {
        QTest::addColumn<bool>("ruhig");
        QTest::addRow("mit Bewegung") << false;
        QTest::addRow("ruhige Anzeige") << true;
    }
    void zeitanzeigeMaltNurWasSichAendert()
    {
        // Between two seconds the time display has nothing new to show, however often the view
        // refreshes; a new second's digits roll for a quarter second in at most one paint per
        // display frame (calm: one paint, no roll). Stopped, the frozen text is painted once in
        // its quiet weight and then no more.
        QFETCH(bool, ruhig);
        Buehne b(Erscheinung::hell, ruhig);
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.ruhen();
        Zeitanzeige* zeit = b.status()->zeit();
        QVERIFY(zeit->zaehlt());
        // The same text as while loading, now in the counting weight, has the room it needs.
        QCOMPARE(zeit->text(), QStringLiteral("0:00 · 0"));
        QVERIFY(zeit->width() >= zeit->sizeHint().width());
        Malzaehler malt(zeit);
        for (int i = 0; i < 5; ++i)
            b.ansicht->aktualisieren();
        QCoreApplication::processEvents();
        QCOMPARE(malt.anzahl, 0);

        const QString vorher = zeit->text();
        b.uhr.vorspulen(1s);
        QVERIFY(zeit->text() != vorher);
        QVERIFY(!zeit->rollt());
        if (ruhig)
            QCOMPARE(malt.anzahl, 1);
        else
            QVERIFY2(malt.anzahl >= 2 && malt.anzahl <= 250 / 16 + 2, qPrintable(QString::number(malt.anzahl)));

        b.phase(MacDiktatPhase::verarbeitet());
        QVERIFY(!zeit->zaehlt());
        QCoreApplication::processEvents();
        malt.anzahl = 0;
        for (int i = 0; i < 5; ++i)
            b.ansicht->aktualisieren();
        b.uhr.vorspulen(3s);
        QCOMPARE(malt.anzahl, 0);
    }

    void pegelSpitzeHaeltUndFaellt()
    {
        TestUhr uhr;
        BlasenPegel m(uhr);
        m.resize(100, 8);
        m.show();
        // 0.5 of the scale: about -27.5 dB.
        const float halb = float(std::pow(10.0, (0.5 * 45.0 - 50.0) / 20.0));
        m.setPegel(halb, halb);
        QVERIFY(std::abs(m.spitze() - 0.5) < 0.001);
        m.setPegel(0.0f, halb);
        QCOMPARE(m.spitzenIndex(), std::optional<int>(7));
        // Held 0.35 s after the last rise, then 0.06 per update of 0.1 s until it meets the level.
        for (int i = 0; i < 3; ++i) {
            uhr.vorspulen(100ms);
            m.setPegel(0.0f, halb);
            QVERIFY(std::abs(m.spitze() - 0.5) < 0.001);
        }
        uhr.vorspulen(100ms);
        m.setPegel(0.0f, halb);
        QVERIFY(std::abs(m.spitze() - 0.44) < 0.001);
        // A gap of 2 s lowers it by a quarter second's worth only.
        uhr.vorspulen(2s);
        m.setPegel(0.0f, halb);
        QVERIFY(std::abs(m.spitze() - 0.29) < 0.001);
        // Going dark drops the peak at once; relit, the meter is whole again at once.
        m.setErlischt(true);
        QCOMPARE(m.spitze(), 0.0);
        QVERIFY(!m.spitzenIndex());
        QTRY_COMPARE(m.erloschenAnteil(), 0.0);
        m.setErlischt(false);
        QCOMPARE(m.erloschenAnteil(), 1.0);
    }

    void skalaUndWorttakt()
    {
        QCOMPARE(BlasenSkala::striche(352), 14);
        QCOMPARE(BlasenSkala::striche(10), 1);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(WorttaktKlinke::deckkraft(0, i), 0.35);
        QCOMPARE(WorttaktKlinke::deckkraft(5, 1), 1.0);
        QCOMPARE(WorttaktKlinke::deckkraft(5, 0), 0.8);
        QCOMPARE(WorttaktKlinke::deckkraft(5, 3), 0.6);
        QCOMPARE(WorttaktKlinke::deckkraft(5, 2), 0.35);
    }

    void restfristRuhigInZehnSchritten()
    {
        TestUhr uhr;
        Restfrist r(uhr, true);
        r.resize(300, 2);
        r.show();
        QCOMPARE(r.anteil(), 1.0);
        uhr.vorspulen(999ms);
        QCOMPARE(r.anteil(), 1.0);
        uhr.vorspulen(1ms);
        QVERIFY(std::abs(r.anteil() - 0.9) < 1e-9);
        uhr.vorspulen(9s);
        QCOMPARE(r.anteil(), 0.0);
        uhr.vorspulen(5s);
        QCOMPARE(r.anteil(), 0.0);

        // Not calm it runs down smoothly from the moment it shows.
        Restfrist weich(uhr, false);
        weich.resize(300, 2);
        weich.show();
        QTRY_VERIFY(weich.anteil() < 1.0);
    }

    void laufmarkeLaeuftWennSichtbar()
    {
        Laufmarke m;
        m.resize(352, 2);
        QVERIFY(!m.laeuft());
        m.show();
        QVERIFY(m.laeuft());
        QTRY_VERIFY(m.stellung() > 0.0);
        m.hide();
        QVERIFY(!m.laeuft());
    }

    void rueckfrage()
    {
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.pegel(0.6f);
        b.steuerung.rueckfrage = 42;
        b.steuerung.melden();
        QVERIFY(b.ansicht->rueckfragezeile()->isVisibleTo(b.ansicht));
        QVERIFY(!b.status()->isVisibleTo(b.ansicht));
        QCOMPARE(b.ansicht->rueckfragezeile()->frage(), QStringLiteral("Diktat verwerfen? (42 s aufgenommen)"));
        QVERIFY(!b.ansicht->modusleiste()->isVisibleTo(b.ansicht));
        QCOMPARE(b.ansicht->instrumente()->oben(), Instrumentenzeile::Oben::restfrist);
        // The lamp stops pulsing.
        QCOMPARE(b.status()->lampe()->zielSkala(), 1.0);
        b.ruhen();
        klicken(b.ansicht->rueckfragezeile()->verwerfen());
        klicken(b.ansicht->rueckfragezeile()->weiter());
        QCOMPARE(b.steuerung.gerufen,
                 (QStringList{QStringLiteral("verwerfen(true)"), QStringLiteral("rueckfrageBeenden")}));

        // Withdrawn: the status line, the scale and the chips come back, the chips read afresh.
        b.steuerung.speichenWert = speichen().mid(0, 2);
        b.steuerung.rueckfrage.reset();
        b.steuerung.melden();
        QVERIFY(b.status()->isVisibleTo(b.ansicht));
        QCOMPARE(b.ansicht->instrumente()->oben(), Instrumentenzeile::Oben::skala);
        QCOMPARE(b.ansicht->modusleiste()->chips().size(), 2);
    }

    void verwerfenKnopfDerStatuszeile()
    {
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::nimmtAuf());
        b.ruhen();
        klicken(b.status()->verwerfen());
        QCOMPARE(b.steuerung.gerufen, QStringList{QStringLiteral("abbrechen(true)")});
        // While processing it keeps its place but takes no clicks.
        b.phase(MacDiktatPhase::verarbeitet());
        const QRect platz = b.status()->verwerfen()->geometry();
        klicken(b.status()->verwerfen());
        QCOMPARE(b.steuerung.gerufen.size(), 1);
        QCOMPARE(b.status()->verwerfen()->geometry(), platz);
    }

    void hinweisKnopfRuftAktionUndFenster()
    {
        Buehne b;
        int gedrueckt = 0;
        b.fenster.hinweis(QStringLiteral("Ziel nicht sicher — der Text bleibt im Verlauf."), HinweisArt::warnung,
                          OverlayAktion{QStringLiteral("Text kopieren"), [&] { ++gedrueckt; }});
        b.ruhen();
        QVERIFY(b.ansicht->hinweiszeile()->isVisibleTo(b.ansicht));
        QVERIFY(!b.ansicht->zeigtStatusblock());
        QVERIFY(b.ansicht->hinweiszeile()->knopf());
        klicken(b.ansicht->hinweiszeile()->knopf());
        QCOMPARE(gedrueckt, 1);
        // The overlay now hides after the text's reading time.
        QVERIFY(b.fenster.ausblendenGeplant());
        b.uhr.vorspulen(3999ms);
        QVERIFY(b.fenster.zustand.hinweis());
        b.uhr.vorspulen(1ms);
        QVERIFY(!b.fenster.zustand.hinweis());
        QVERIFY(!b.ansicht->hinweiszeile()->isVisibleTo(b.ansicht));
    }

    // The longest hints the program builds, in the real panel as the overlay window sizes it: every
    // line of the text and the button lie inside the hint's box, and the box inside the panel. A
    // hint is often the only word the user gets about a lost dictation.
    void langeHinweiseStehenGanzImKasten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<HinweisArt>("art");
        QTest::addColumn<QString>("knopf");    // empty: none
        QTest::addColumn<bool>("fehlerphase"); // shown as a failed run's message below the display
        const QString datei = QStringLiteral("gerettet-2025-12-31-235959.m4a");
        const QString zeigen = QStringLiteral("Aufnahme zeigen");
        QTest::addRow("Cloud ohne Schlüssel, Geräte-Erkennung ohne Modell")
            << QStringLiteral("Keine Erkennung — Cloud-Erkennung ist an, aber der API-Schlüssel fehlt — die "
                              "Geräte-Erkennung konnte nicht einspringen (Sprachmodell noch nicht geladen). Die "
                              "Aufnahme ist als „") +
                   datei + QStringLiteral("“ gesichert.")
            << HinweisArt::warnung << zeigen << false;
        QTest::addRow("Schlüssel keines Erkennungsdienstes, Geräte-Erkennung ohne Modell")
            << QStringLiteral("Keine Erkennung — Der hinterlegte API-Schlüssel passt zu keinem Erkennungsdienst "
                              "(OpenAI: „sk-…“, ElevenLabs: „sk_…“) — die Geräte-Erkennung konnte nicht einspringen "
                              "(Sprachmodell noch nicht geladen). Die Aufnahme ist als „") +
                   datei + QStringLiteral("“ gesichert.")
            << HinweisArt::warnung << zeigen << false;
        QTest::addRow("Schlüssel nur für die Politur, Geräte-Erkennung ohne Text")
            << QStringLiteral("Nichts verstanden — Der hinterlegte Schlüssel bedient nur die Politur, nicht die "
                              "Cloud-Erkennung — Geräte-Erkennung verwendet. Die Aufnahme ist als „") +
                   datei + QStringLiteral("“ gesichert.")
            << HinweisArt::warnung << zeigen << false;
        QTest::addRow("Mikrofon gewechselt, Aufnahme gesichert")
            << QStringLiteral("Mikrofon gewechselt — die Aufnahme beginnt neu; die bisherige ist 24 Stunden gesichert.")
            << HinweisArt::info << zeigen << false;
        QTest::addRow("Mikrofon gewechselt, Neustart scheitert")
            << QStringLiteral("Das Mikrofon ließ sich nicht starten — anderes Mikrofon wählen oder Bluetooth-Kopfhörer "
                              "kurz trennen. Die bisherige Aufnahme ist 24 Stunden gesichert.")
            << HinweisArt::warnung << zeigen << true;
        QTest::addRow("Mikrofon gewechselt, Recht entzogen")
            << QStringLiteral("Kein Mikrofon-Zugriff — in den Systemeinstellungen erlauben und Wortfang danach neu "
                              "starten. Das bisher Gesagte steht im Verlauf.")
            << HinweisArt::warnung << QStringLiteral("Rechte öffnen") << true;
        QTest::addRow("Tonserver hängt, die Aufnahme läuft weiter")
            << QStringLiteral("Der Tonserver antwortet nicht — die Aufnahme läuft weiter und wartet auf ihn.")
            << HinweisArt::warnung << QString() << false;
        QTest::addRow("Tonserver hängt ohne Aufnahmestrom")
            << QStringLiteral("Der Tonserver antwortet nicht — bis er wieder antwortet, wird nichts aufgenommen.")
            << HinweisArt::warnung << QString() << false;
        QTest::addRow("Worte ganz in der Lücke")
            << QStringLiteral("Nichts verstanden — Aufnahme unvollständig — 4 s nicht aufgenommen.")
            << HinweisArt::warnung << QString() << true;
        QTest::addRow("beendet während der Verarbeitung, Aufnahme gesichert")
            << QStringLiteral("Wortfang wurde beendet, während ein Diktat verarbeitet wurde — die Aufnahme ist als „") +
                   datei + QStringLiteral("“ gesichert.")
            << HinweisArt::warnung << zeigen << false;
        QTest::addRow("ohne Knopf")
            << QStringLiteral("Kein Live-Text, bis das Sprachmodell geladen ist — das Diktat läuft über Cloud (eigener "
                              "Schlüssel).")
            << HinweisArt::warnung << QString() << false;
    }

    void langeHinweiseStehenGanzImKasten()
    {
        QFETCH(QString, text);
        QFETCH(HinweisArt, art);
        QFETCH(QString, knopf);
        QFETCH(bool, fehlerphase);
        TestUhr uhr;
        TestOverlaySteuerung steuerung;
        OverlayFenster fenster(uhr);
        OverlayPanelFenster* panel = nullptr;
        OverlayFenster::Anbindung a;
        a.steuerung = &steuerung;
        a.panelFabrik = [&](OverlayFenster& f) -> std::unique_ptr<OverlayPanel> {
            auto p = std::make_unique<OverlayPanelFenster>(f, steuerung);
            panel = p.get();
            return p;
        };
        fenster.anbinden(std::move(a));
        const std::optional<OverlayAktion> aktion =
            knopf.isEmpty() ? std::nullopt : std::optional(OverlayAktion{knopf, [] {}});
        if (fehlerphase) {
            steuerung.phaseWert = MacDiktatPhase::laedt();
            fenster.phase(steuerung.phaseWert);
            fenster.naechsterFehlerKnopf = aktion;
            steuerung.phaseWert = MacDiktatPhase::fehler(text);
            fenster.phase(steuerung.phaseWert);
        } else {
            fenster.hinweis(text, art, aktion);
        }
        QVERIFY(panel);
        QTRY_VERIFY(panel->isVisible());
        Hinweiszeile* zeile = panel->ansicht()->hinweiszeile();
        QVERIFY(zeile->isVisible());
        QCOMPARE(zeile->art(), art);
        // The panel has followed the view's height.
        QTRY_COMPARE(panel->height(), panel->ansicht()->passendeHoehe(OverlayFenster::breite));
        QCoreApplication::processEvents();

        // The whole text, every line where the label draws it, inside the box.
        const auto* beschriftung = zeile->findChild<QLabel*>();
        QVERIFY(beschriftung);
        QCOMPARE(beschriftung->text(), text);
        const QRect gezeichnet =
            QFontMetrics(beschriftung->font())
                .boundingRect(beschriftung->contentsRect(), int(beschriftung->alignment()) | Qt::TextWordWrap, text);
        const QRect kasten = zeile->rect();
        const QRect zeilen(beschriftung->mapTo(zeile, gezeichnet.topLeft()), gezeichnet.size());
        QVERIFY2(kasten.contains(zeilen), qPrintable(QStringLiteral("Zeilen %1,%2 %3×%4 außerhalb des Kastens %5×%6")
                                                         .arg(zeilen.x())
                                                         .arg(zeilen.y())
                                                         .arg(zeilen.width())
                                                         .arg(zeilen.height())
                                                         .arg(kasten.width())
                                                         .arg(kasten.height())));
        QCOMPARE(bool(zeile->knopf()), !knopf.isEmpty());
        if (zeile->knopf())
            QVERIFY(kasten.contains(zeile->knopf()->geometry()));
        // The box inside the panel, above the display when a run is shown.
        const QRect imPanel(zeile->mapTo(panel, QPoint()), zeile->size());
        QVERIFY(panel->rect().contains(imPanel));
        if (fehlerphase) {
            BlasenFenster* anzeige = panel->ansicht()->blasenFenster();
            QVERIFY(anzeige->isVisible());
            QVERIFY(anzeige->mapTo(panel, QPoint()).y() >= imPanel.bottom());
        }
        fenster.phase(MacDiktatPhase::bereit());
    }

    void modusChips()
    {
        Buehne b;
        UserDefaults::standard().set(Einstellung::dictationMode.name(), QStringLiteral("note"));
        b.phase(MacDiktatPhase::laedt());
        const auto gewaehlt = [&] {
            QStringList k;
            for (ModusChip* c : b.ansicht->modusleiste()->chips()) {
                if (c->gewaehlt())
                    k.append(c->kennung());
            }
            return k;
        };
        QCOMPARE(b.ansicht->modusleiste()->chips().size(), 5);
        QVERIFY(b.ansicht->modusleiste()->chips().last()->gedimmt());
        QCOMPARE(gewaehlt(), QStringList{QStringLiteral("note")});
        QCOMPARE(b.status()->modusEtikett()->text(), QStringLiteral("Notiz"));
        // Without a run mode the chips are deaf.
        QVERIFY(!b.ansicht->modusleiste()->bedienbar());

        b.steuerung.laufModusWert = laufModus(QStringLiteral("email"), ModusWahl::Quelle::signalwort);
        b.steuerung.melden();
        QCOMPARE(gewaehlt(), QStringList{QStringLiteral("email")});
        QCOMPARE(b.status()->modusEtikett()->text(), QStringLiteral("E-Mail"));
        QVERIFY(b.ansicht->modusleiste()->bedienbar());
        b.ruhen();
        klicken(b.ansicht->modusleiste()->chips().at(3));
        QCOMPARE(b.steuerung.gerufen, QStringList{QStringLiteral("waehlen:ai_prompt")});

        // Once the finish took the mode over, the row stays but ignores the mouse.
        b.steuerung.verbraucht = true;
        b.steuerung.melden();
        QVERIFY(b.ansicht->modusleiste()->isVisibleTo(b.ansicht));
        QVERIFY(!b.ansicht->modusleiste()->bedienbar());
        klicken(b.ansicht->modusleiste()->chips().at(0));
        QCOMPARE(b.steuerung.gerufen.size(), 1);
    }

    void eigenerModusAlsGlobalerChip()
    {
        UserDefaults& s = UserDefaults::standard();
        s.set(Einstellung::eigeneModi.name(),
              QString::fromUtf8(EigenerModus::alsJson({{QStringLiteral("eigen-1"), QStringLiteral("FORMELL"),
                                                        QStringLiteral("Sehr förmlich."), QStringLiteral("note")}})));
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("eigen-1"));
        s.set(Einstellung::dictationMode.name(), QStringLiteral("note"));
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        QCOMPARE(b.ansicht->globaleModusKennung(), QStringLiteral("eigen-1"));
        QCOMPARE(b.ansicht->aktuelleModusKennung(), QStringLiteral("eigen-1"));
        // A stored value that is no mode shows "message".
        s.set(Einstellung::dictationMode.name(), QStringLiteral("kaputt"));
        QCOMPARE(b.ansicht->globaleModusKennung(), QStringLiteral("message"));
        QCOMPARE(b.status()->modusEtikett()->text(), QStringLiteral("Nachricht"));
    }

    void quellenmarke()
    {
        Buehne b;
        b.steuerung.laufModusWert = laufModus(QStringLiteral("email"), ModusWahl::Quelle::automatik);
        b.phase(MacDiktatPhase::laedt());
        QCOMPARE(b.ansicht->angezeigterLaufModus()->kennung, QStringLiteral("email"));
        // In an edit the run's mode is not shown.
        b.steuerung.auftragWert = DiktatAuftrag::bearbeitung(QStringLiteral("x"));
        b.steuerung.melden();
        QVERIFY(!b.ansicht->angezeigterLaufModus());
        QCOMPARE(b.ansicht->aktuelleModusKennung(), QStringLiteral("message"));
    }

    void blasenFensterWachstum()
    {
        QCOMPARE(BlasenFenster::inhaltDeckkraft(1.0), 1.0);
        QVERIFY(std::abs(BlasenFenster::inhaltDeckkraft(0.8) - 0.5) < 1e-9);
        QCOMPARE(BlasenFenster::inhaltDeckkraft(0.6), 0.0);
        QCOMPARE(BlasenFenster::inhaltDeckkraft(std::nan("")), 0.0);
        const QPointF null = BlasenFenster::skalierung(0.0);
        QVERIFY(std::abs(null.x() * 376 - 8) < 1e-9);
        QVERIFY(std::abs(null.y() - 4.0 / 35.0) < 1e-9);
        QCOMPARE(BlasenFenster::skalierung(1.0), QPointF(1.0, 1.0));

        // The error strip: 4 points of amber along the screen's leading edge.
        auto* inhalt = new QWidget;
        inhalt->setFixedHeight(40);
        BlasenFenster f(inhalt);
        WerkbankAussehen::erzwingen(&f, Erscheinung::hell);
        f.setScharf(true);
        f.adjustSize();
        const QImage bild = f.grab().toImage();
        QCOMPARE(bild.pixelColor(5, 30), OverlayFarben::bernstein().hell);
        QCOMPARE(bild.pixelColor(9, 30), OverlayFarben::fensterGrund().hell);
    }

    void wachstumImBild()
    {
        // Collapsed into its slot the window is a sliver at the bottom centre, without shadow.
        Buehne b(Erscheinung::dunkel);
        b.phase(MacDiktatPhase::laedt());
        b.ruhen();
        b.ansicht->blasenFenster()->setStand(0.0);
        QCoreApplication::processEvents();
        BILD_PRUEFEN(b.rahmen.get(), QStringLiteral("schlitz-dunkel"));
    }

    void geburtFedertAufUndRuhigNicht()
    {
        Buehne b;
        b.steuerung.phaseWert = MacDiktatPhase::laedt();
        b.fenster.phase(MacDiktatPhase::laedt());
        QCOMPARE(b.fenster.zustand.choreo(), Choreo::geburt);
        QVERIFY(b.ansicht->morph() < 0.5);
        QTRY_COMPARE(b.ansicht->morph(), 1.0);
        b.phase(MacDiktatPhase::nimmtAuf());
        QVERIFY(b.status()->worttakt()->isVisibleTo(b.ansicht));

        // Calm: no spring (full size at once), no word beat.
        Buehne ruhig(Erscheinung::hell, true);
        ruhig.steuerung.phaseWert = MacDiktatPhase::laedt();
        ruhig.fenster.phase(MacDiktatPhase::laedt());
        QCOMPARE(ruhig.fenster.zustand.choreo(), Choreo::ruht);
        QCOMPARE(ruhig.ansicht->morph(), 1.0);
        ruhig.phase(MacDiktatPhase::nimmtAuf());
        QVERIFY(!ruhig.status()->worttakt()->isVisibleTo(ruhig.ansicht));
    }

    void wegflugBleibtZuBisZumAusblenden()
    {
        UserDefaults::standard().set(Einstellung::blaseFunkePreset.name(), QStringLiteral("magie"));
        Buehne b;
        b.phase(MacDiktatPhase::laedt());
        b.phase(MacDiktatPhase::verarbeitet());
        b.steuerung.phaseWert = MacDiktatPhase::fertig();
        b.fenster.phase(MacDiktatPhase::fertig());
        QCOMPARE(b.fenster.zustand.choreo(), Choreo::fliegt);
        QTRY_COMPARE(b.ansicht->morph(), 0.0);
        // The fly-away ends; in the done phase the window stays in its slot.
        b.fenster.zustand.setChoreo(Choreo::ruht);
        QCOMPARE(b.ansicht->morph(), 0.0);
        // Hidden (here at once: no panel), it is whole again for the next run.
        b.uhr.vorspulen(120ms);
        QCOMPARE(b.fenster.zustand.anzeigePhase(), MacDiktatPhase::bereit());
        QCOMPARE(b.ansicht->morph(), 1.0);
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestOverlayAnsicht)
#include "tst_OverlayAnsicht.moc"
