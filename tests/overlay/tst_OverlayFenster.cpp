#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestOverlayPanel.h"
#include "TestOverlaySteuerung.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"

#include <memory>

using namespace std::chrono_literals;
using Fall = MacDiktatPhase::Fall;

Q_DECLARE_METATYPE(Fall)
Q_DECLARE_METATYPE(std::chrono::milliseconds)

// The overlay window's rules, timers and choreography on a test clock, with a panel double and the
// controller as a double: what shows when, for how long, and what survives a phase change.
namespace {

struct Aufbau {
    TestUhr uhr;
    TestOverlaySteuerung steuerung;
    TestOverlayPanel* panel = nullptr;
    int panelsGebaut = 0;
    bool ruhig = false;
    bool panelLiefern = true;
    std::unique_ptr<OverlayFenster> fenster = std::make_unique<OverlayFenster>(uhr);

    explicit Aufbau(bool mitSteuerung = true)
    {
        OverlayFenster::Anbindung a;
        a.steuerung = mitSteuerung ? &steuerung : nullptr;
        a.panelFabrik = [this](OverlayFenster&) -> std::unique_ptr<OverlayPanel> {
            ++panelsGebaut;
            auto p = std::make_unique<TestOverlayPanel>(uhr);
            panel = p.get();
            return p;
        };
        a.ruhigeAnzeige = [this] { return ruhig; };
        fenster->anbinden(std::move(a));
    }

    // The controller publishes a phase; the overlay learns it (the subscription queues it).
    void phase(const MacDiktatPhase& p)
    {
        steuerung.phaseWert = p;
        fenster->phase(p);
        QCoreApplication::processEvents();
    }
    void warten(std::chrono::milliseconds dauer) { uhr.vorspulen(dauer); }
    OverlayZustand& z() { return fenster->zustand; }
    bool sichtbar() const { return panel && panel->istSichtbar; }
    QString hinweis() { return z().hinweis().value_or(QString()); }
    // The time until the panel is ordered out, in steps of 10 ms, at most `hoechstens`.
    std::chrono::milliseconds bisVerschwunden(std::chrono::milliseconds hoechstens = 15s)
    {
        std::chrono::milliseconds t{0};
        while (sichtbar() && t < hoechstens) {
            warten(10ms);
            t += 10ms;
        }
        return t;
    }
};

OverlayAktion aktion(const QString& titel, int* gedrueckt = nullptr)
{
    return OverlayAktion{titel, [gedrueckt] {
                             if (gedrueckt)
                                 ++*gedrueckt;
                         }};
}

MacDiktatPhase phaseAus(Fall fall)
{
    return fall == Fall::fehler ? MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden"))
                                : MacDiktatPhase{fall, {}};
}

} // namespace

class TestOverlayFenster : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void ersteBereitPhaseBautKeinPanel()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::bereit());
        QCOMPARE(a.panelsGebaut, 0);
        QCOMPARE(a.z().anzeigePhase(), MacDiktatPhase::bereit());
        QVERIFY(!a.fenster->ausblendenGeplant());
        // The panel comes with the first fade-in and stays for the process.
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::bereit());
        a.warten(2s);
        a.phase(MacDiktatPhase::laedt());
        QCOMPARE(a.panelsGebaut, 1);
    }

    void einDiktatVonAnfangBisEnde()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::bereit());
        a.phase(MacDiktatPhase::laedt());
        QVERIFY(a.sichtbar());
        QCOMPARE(a.panel->vorgeholt, 1);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>(1.0));
        // Birth from idle, on the screen under the mouse: centred, 13 points above its bottom.
        QCOMPARE(a.z().choreo(), Choreo::geburt);
        QCOMPARE(a.fenster->anker(), std::optional<QRectF>(QRectF(0, 0, 1280, 770)));
        QCOMPARE(a.panel->aktuellerRahmen, QRectF(440, 661, 400, 96));
        QVERIFY(!a.panel->durchlassen);
        a.warten(279ms);
        QCOMPARE(a.z().choreo(), Choreo::geburt);
        a.warten(1ms);
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        QCOMPARE(a.panel->alpha, 1.0);

        // A hint shown while loading survives into the recording; the recording clock starts once.
        a.fenster->hinweis(QStringLiteral("Das Mikrofon bleibt stumm"), HinweisArt::warnung);
        QVERIFY(!a.fenster->ausblendenGeplant());
        a.phase(MacDiktatPhase::nimmtAuf());
        QCOMPARE(a.hinweis(), QStringLiteral("Das Mikrofon bleibt stumm"));
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        QVERIFY(a.z().aufnahmeSeit());
        a.warten(3s);
        a.phase(MacDiktatPhase::nimmtAuf());
        a.warten(6700ms);
        a.phase(MacDiktatPhase::verarbeitet());
        QCOMPARE(a.z().standSekunden(), 9);
        QVERIFY(!a.z().aufnahmeSeit());

        // Done: held for the hint's reading time (a short one: 4 s), then faded out over 0.18 s.
        a.phase(MacDiktatPhase::fertig());
        QVERIFY(a.fenster->ausblendenGeplant());
        a.warten(3999ms);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>());
        a.warten(1ms);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>(0.0));
        QVERIFY(a.sichtbar());
        // The controller's idle phase finds the hide under way.
        a.phase(MacDiktatPhase::bereit());
        a.warten(180ms);
        QVERIFY(!a.sichtbar());
        QCOMPARE(a.z().anzeigePhase(), MacDiktatPhase::bereit());
        QCOMPARE(a.z().standSekunden(), 0);
        QVERIFY(!a.z().hinweis());
        QVERIFY(!a.fenster->anker());
        QVERIFY(a.panel->durchlassen);
    }

    void geburtNurAusDemRuhezustand_data()
    {
        QTest::addColumn<Fall>("vorher");
        QTest::addColumn<bool>("geburt");
        QTest::addColumn<bool>("hinweisBleibt");
        QTest::addRow("aus bereit") << Fall::bereit << true << false;
        QTest::addRow("noch fertig") << Fall::fertig << false << false;
        QTest::addRow("noch fehler") << Fall::fehler << false << false;
        QTest::addRow("laedt") << Fall::laedt << false << true;
    }
    void geburtNurAusDemRuhezustand()
    {
        QFETCH(Fall, vorher);
        QFETCH(bool, geburt);
        QFETCH(bool, hinweisBleibt);
        Aufbau a;
        if (vorher != Fall::bereit) {
            a.phase(MacDiktatPhase::laedt());
            a.warten(300ms);
            a.phase(phaseAus(vorher));
        }
        a.fenster->hinweis(QStringLiteral("Hinweis des letzten Laufs"), HinweisArt::info);
        const QRectF rahmen = a.panel ? a.panel->aktuellerRahmen : QRectF();
        if (a.panel)
            a.panel->schirm = QRectF(1280, 0, 1920, 1050); // the mouse moved to another screen
        a.phase(MacDiktatPhase::laedt());
        QCOMPARE(a.z().choreo() == Choreo::geburt, geburt);
        // Within a run hints survive; a new run starts without the last one's.
        QCOMPARE(a.z().hinweis().has_value(), hinweisBleibt);
        if (vorher != Fall::bereit) {
            // The panel stays on the screen where it appeared.
            QCOMPARE(a.panel->aktuellerRahmen, rahmen);
            QCOMPARE(a.panel->vorgeholt, 1);
        }
    }

    void hinweisDauer_data()
    {
        QTest::addColumn<int>("zeichen");
        QTest::addColumn<bool>("knopf");
        QTest::addColumn<std::chrono::milliseconds>("dauer");
        QTest::addRow("ohne Hinweis") << -1 << false << std::chrono::milliseconds(4s);
        QTest::addRow("60 Zeichen") << 60 << false << std::chrono::milliseconds(4s);
        QTest::addRow("150 Zeichen") << 150 << false << std::chrono::milliseconds(6s);
        QTest::addRow("200 Zeichen") << 200 << false << std::chrono::milliseconds(8s);
        QTest::addRow("400 Zeichen") << 400 << false << std::chrono::milliseconds(10s);
        QTest::addRow("kurz mit Knopf") << 10 << true << std::chrono::milliseconds(10s);
    }
    void hinweisDauer()
    {
        QFETCH(int, zeichen);
        QFETCH(bool, knopf);
        QFETCH(std::chrono::milliseconds, dauer);
        const std::optional<QString> text = zeichen < 0 ? std::nullopt : std::optional<QString>(QString(zeichen, u'a'));
        QCOMPARE(OverlayFenster::hinweisDauer(text, knopf), dauer);
        // Characters as the user sees them: 150 flags of two code points each are 150, not 600 units.
        if (zeichen == 150) {
            QString flaggen;
            for (int i = 0; i < 150; ++i)
                flaggen += QStringLiteral("🇩🇪");
            QCOMPARE(OverlayFenster::hinweisDauer(flaggen, false), std::chrono::milliseconds(6s));
        }
    }

    void hinweisAusserhalbEinesLaufs()
    {
        Aufbau a;
        int gedrueckt = 0;
        a.fenster->hinweis(QStringLiteral("Ziel nicht sicher — der Text bleibt im Verlauf."), HinweisArt::warnung,
                           aktion(QStringLiteral("Text kopieren"), &gedrueckt));
        QVERIFY(a.sichtbar());
        // A button takes clicks also while idle; the hint stays 10 s.
        QVERIFY(!a.panel->durchlassen);
        a.warten(5s);
        // Pressed: the overlay goes after the text's reading time, not the 10 s of a button.
        QVERIFY(a.fenster->aktionAusloesen());
        QCOMPARE(gedrueckt, 1);
        const auto dauer = a.bisVerschwunden();
        QVERIFY2(dauer >= 4s && dauer <= 4s + 200ms, qPrintable(QString::number(dauer.count())));
        QVERIFY(!a.z().hinweis());
        QCOMPARE(a.z().hinweisArt(), HinweisArt::warnung);
    }

    void hinweisWaehrendEinesLaufsBleibt()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::nimmtAuf());
        a.fenster->hinweis(QStringLiteral("Maximaldauer erreicht — Diktat wird verarbeitet"), HinweisArt::info);
        QVERIFY(!a.fenster->ausblendenGeplant());
        a.warten(30s);
        QVERIFY(a.sichtbar());
        QCOMPARE(a.hinweis(), QStringLiteral("Maximaldauer erreicht — Diktat wird verarbeitet"));
    }

    // The controller is idle already when its discard message arrives, and the overlay still shows
    // the recording: the message before the idle phase, or, in the order the controller made them,
    // the idle phase first (it waits for the next turn, the message waits behind it).
    void verworfenHinweisNachDemAbbruch_data()
    {
        QTest::addColumn<bool>("inFolge");
        QTest::addRow("Hinweis vor der Phase") << false;
        QTest::addRow("in der Folge: Phase, dann Hinweis") << true;
    }
    void verworfenHinweisNachDemAbbruch()
    {
        QFETCH(bool, inFolge);
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::nimmtAuf());
        a.warten(1s);
        a.steuerung.phaseWert = MacDiktatPhase::bereit();
        const QString text = QStringLiteral("Verworfen — die Aufnahme ist 24 Stunden gesichert.");
        if (inFolge) {
            a.fenster->phaseMelden(MacDiktatPhase::bereit());
            a.fenster->hinweis(text, HinweisArt::info, aktion(QStringLiteral("Aufnahme zeigen")));
            QCOMPARE(a.z().anzeigePhase(), MacDiktatPhase::nimmtAuf());
            QVERIFY(!a.z().hinweis());
            QCoreApplication::processEvents();
        } else {
            a.fenster->hinweis(text, HinweisArt::info, aktion(QStringLiteral("Aufnahme zeigen")));
            QVERIFY(a.fenster->ausblendenGeplant());
            a.fenster->phase(MacDiktatPhase::bereit());
        }
        QCOMPARE(a.hinweis(), text);
        QCOMPARE(a.z().anzeigePhase(), MacDiktatPhase::bereit());
        QCOMPARE(a.z().choreo(), Choreo::zerfaellt);
        a.warten(200ms);
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        QVERIFY(a.z().hinweis());
        QVERIFY(!a.panel->durchlassen);
        const auto dauer = a.bisVerschwunden();
        QVERIFY2(dauer >= 9900ms && dauer <= 10100ms, qPrintable(QString::number(dauer.count())));
    }

    void fertigMitVoreinstellung_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("ruhig");
        QTest::addColumn<int>("hinweisZeichen");
        QTest::addColumn<bool>("fliegt");
        QTest::addColumn<int>("leisteMs");
        QTest::addColumn<int>("haltenMs");
        QTest::addRow("aus") << "aus" << false << 0 << false << 0 << 800;
        QTest::addRow("ohne Wert") << QString() << false << 0 << false << 0 << 800;
        QTest::addRow("aus, Meldung von 200 Zeichen") << "aus" << false << 200 << false << 0 << 8000;
        QTest::addRow("Magie groß geschrieben zählt als aus") << "Magie" << false << 0 << false << 0 << 800;
        QTest::addRow("sparsam") << "sparsam" << false << 0 << true << 200 << 120;
        QTest::addRow("magie") << "magie" << false << 0 << true << 300 << 120;
        QTest::addRow("magie, ruhige Anzeige") << "magie" << true << 0 << false << 300 << 800;
        QTest::addRow("nurGlimmen") << "nurGlimmen" << false << 0 << false << 300 << 800;
    }
    void fertigMitVoreinstellung()
    {
        QFETCH(QString, preset);
        QFETCH(bool, ruhig);
        QFETCH(int, hinweisZeichen);
        QFETCH(bool, fliegt);
        QFETCH(int, leisteMs);
        QFETCH(int, haltenMs);
        if (!preset.isNull())
            UserDefaults::standard().set(Einstellung::blaseFunkePreset.name(), preset);
        Aufbau a;
        a.ruhig = ruhig;
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::nimmtAuf());
        a.phase(MacDiktatPhase::verarbeitet());
        a.warten(1s);
        if (hinweisZeichen > 0)
            a.fenster->hinweis(QString(hinweisZeichen, u'x'), HinweisArt::warnung);
        a.fenster->zustellort = QRectF(100, 280, 2, 18);
        a.phase(MacDiktatPhase::fertig());

        QCOMPARE(a.z().choreo() == Choreo::fliegt, fliegt);
        QVERIFY(!a.fenster->zustellort);
        QCOMPARE(a.panel->leiste.has_value(), leisteMs > 0);
        if (leisteMs > 0)
            QCOMPARE(*a.panel->leiste, QRectF(96, 300, 10, 4));

        // In steps of 10 ms: when the bar starts to fade, when it is gone, when the panel is gone.
        const auto seit = [&, t0 = a.uhr.monoton()] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(a.uhr.monoton() - t0);
        };
        std::optional<std::chrono::milliseconds> leisteVerblasst;
        std::optional<std::chrono::milliseconds> leisteWeg;
        while (a.sichtbar() && seit() < 15s) {
            a.warten(10ms);
            if (!leisteVerblasst && a.panel->leistenAusblendung)
                leisteVerblasst = seit();
            if (!leisteWeg && !a.panel->leiste)
                leisteWeg = seit();
        }
        if (leisteMs > 0) {
            QCOMPARE(leisteVerblasst, std::optional(std::chrono::milliseconds(leisteMs)));
            QCOMPARE(a.panel->leistenAusblendung, std::optional(std::chrono::milliseconds(leisteMs / 2)));
            QVERIFY(leisteWeg && *leisteWeg <= std::chrono::milliseconds(leisteMs * 3 / 2));
        }
        QCOMPARE(seit(), std::chrono::milliseconds(haltenMs) + OverlayFenster::ausblendDauer);
        QVERIFY(!a.panel->leiste);
    }

    void fehlerMitKnopf()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        int gedrueckt = 0;
        a.fenster->naechsterFehlerKnopf = aktion(QStringLiteral("Rechte öffnen"), &gedrueckt);
        a.phase(MacDiktatPhase::fehler(QStringLiteral("Kein Mikrofon-Zugriff")));
        QCOMPARE(a.hinweis(), QStringLiteral("Kein Mikrofon-Zugriff"));
        QCOMPARE(a.z().hinweisArt(), HinweisArt::warnung);
        QCOMPARE(a.z().hinweisAktion()->titel, QStringLiteral("Rechte öffnen"));
        QVERIFY(!a.fenster->naechsterFehlerKnopf);
        QVERIFY(!a.panel->durchlassen);
        // The controller returns to idle after 4 s; the overlay keeps the error for its own 10 s.
        a.warten(4s);
        a.phase(MacDiktatPhase::bereit());
        QVERIFY(a.sichtbar());
        const auto dauer = a.bisVerschwunden() + 4s;
        QVERIFY2(dauer >= 10s && dauer <= 10s + 200ms, qPrintable(QString::number(dauer.count())));

        // The button served that one error phase: the next error has none.
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::fehler(QStringLiteral("Nichts verstanden")));
        QVERIFY(!a.z().hinweisAktion());
    }

    void fehlerOhneTextBehaeltDenHinweis()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::nimmtAuf());
        a.phase(MacDiktatPhase::verarbeitet());
        a.fenster->hinweis(QStringLiteral("Aufnahme zu kurz (unter 0,7 s) — die Aufnahme ist gesichert."),
                           HinweisArt::warnung, aktion(QStringLiteral("Aufnahme zeigen")));
        // A staged button is dropped by this error phase although its text is empty.
        a.fenster->naechsterFehlerKnopf = aktion(QStringLiteral("Rechte öffnen"));
        a.phase(MacDiktatPhase::fehler(QString()));
        QCOMPARE(a.z().hinweisAktion()->titel, QStringLiteral("Aufnahme zeigen"));
        QVERIFY(!a.fenster->naechsterFehlerKnopf);
        QVERIFY(!a.panel->durchlassen);
        const auto dauer = a.bisVerschwunden();
        QVERIFY2(dauer >= 10s && dauer <= 10s + 200ms, qPrintable(QString::number(dauer.count())));
    }

    // A failed run's hint stays for the longest hold whatever its length, with or without a button,
    // also after the controller returned to idle; acting on its button shortens it to the reading
    // time from then on.
    void fehlerBleibtZumLesen_data()
    {
        QTest::addColumn<int>("zeichen"); // 0: the error phase has no text; the hint came before it
        QTest::addColumn<bool>("knopf");
        QTest::addColumn<int>("drueckenNachMs"); // -1: the button is not pressed
        QTest::addColumn<int>("weg");            // ms from the error phase until the panel is ordered out
        QTest::addRow("kurz") << 17 << false << -1 << 10000;
        QTest::addRow("lang") << 400 << false << -1 << 10000;
        QTest::addRow("Hinweis davor, Fehler ohne Text") << 0 << false << -1 << 10000;
        QTest::addRow("mit Knopf") << 0 << true << -1 << 10000;
        QTest::addRow("Knopf gedrückt") << 0 << true << 2000 << 6000;
    }
    void fehlerBleibtZumLesen()
    {
        QFETCH(int, zeichen);
        QFETCH(bool, knopf);
        QFETCH(int, drueckenNachMs);
        QFETCH(int, weg);
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.phase(MacDiktatPhase::nimmtAuf());
        a.phase(MacDiktatPhase::verarbeitet());
        if (zeichen == 0)
            a.fenster->hinweis(QStringLiteral("Nichts verstanden — die Aufnahme ist als „x.m4a“ gesichert."),
                               HinweisArt::warnung,
                               knopf ? std::optional(aktion(QStringLiteral("Aufnahme zeigen"))) : std::nullopt);
        a.phase(MacDiktatPhase::fehler(zeichen == 0 ? QString() : QString(zeichen, u'n')));
        std::chrono::milliseconds vergangen{0};
        if (drueckenNachMs >= 0) {
            a.warten(std::chrono::milliseconds(drueckenNachMs));
            vergangen += std::chrono::milliseconds(drueckenNachMs);
            QVERIFY(a.fenster->aktionAusloesen());
        }
        // The controller's own return to idle does not take the hint down.
        const auto bereit = std::chrono::milliseconds(1500) - std::min(vergangen, std::chrono::milliseconds(1500));
        a.warten(bereit);
        vergangen += bereit;
        a.phase(MacDiktatPhase::bereit());
        QVERIFY(a.sichtbar());
        const auto dauer = vergangen + a.bisVerschwunden();
        QVERIFY2(dauer >= std::chrono::milliseconds(weg) && dauer <= std::chrono::milliseconds(weg) + 200ms,
                 qPrintable(QString::number(dauer.count())));
    }

    void info_data()
    {
        QTest::addColumn<Fall>("angezeigt");
        QTest::addColumn<bool>("bearbeitung");
        QTest::addColumn<bool>("rueckfrage");
        QTest::addColumn<bool>("erzwingen");
        QTest::addColumn<bool>("gezeigt");
        QTest::addRow("ruhend") << Fall::bereit << false << false << false << true;
        QTest::addRow("Diktat nimmt auf") << Fall::nimmtAuf << false << false << false << false;
        QTest::addRow("Diktat nimmt auf, erzwungen") << Fall::nimmtAuf << false << false << true << true;
        QTest::addRow("Bearbeitung nimmt auf") << Fall::nimmtAuf << true << false << false << true;
        QTest::addRow("Rückfrage offen") << Fall::nimmtAuf << false << true << false << true;
        QTest::addRow("Diktat verarbeitet") << Fall::verarbeitet << false << false << false << false;
        QTest::addRow("fertig") << Fall::fertig << false << false << false << true;
    }
    void info()
    {
        QFETCH(Fall, angezeigt);
        QFETCH(bool, bearbeitung);
        QFETCH(bool, rueckfrage);
        QFETCH(bool, erzwingen);
        QFETCH(bool, gezeigt);
        Aufbau a;
        if (angezeigt != Fall::bereit) {
            a.phase(MacDiktatPhase::laedt());
            a.phase(phaseAus(angezeigt));
        }
        if (bearbeitung)
            a.steuerung.auftragWert = DiktatAuftrag::bearbeitung(QStringLiteral("Auswahl"));
        if (rueckfrage)
            a.steuerung.rueckfrage = 31;
        a.fenster->info(QStringLiteral("Modus: E-Mail"), erzwingen);
        QCOMPARE(a.hinweis() == QStringLiteral("Modus: E-Mail"), gezeigt);
        QCOMPARE(a.fenster->verlauf().size(), gezeigt ? 1 : 0);
        if (!gezeigt)
            return;
        QCOMPARE(a.z().hinweisArt(), HinweisArt::info);
        a.warten(1199ms);
        QCOMPARE(a.hinweis(), QStringLiteral("Modus: E-Mail"));
        a.warten(1ms);
        if (MacDiktatPhase{angezeigt, {}}.laeuft()) {
            // During a run only the hint line goes.
            QVERIFY(!a.z().hinweis());
            a.warten(5s);
            QVERIFY(a.sichtbar());
        } else {
            // Otherwise the whole overlay goes after 1.2 s.
            QCOMPARE(a.panel->animationsZiel, std::optional<double>(0.0));
            a.warten(180ms);
            QVERIFY(!a.sichtbar());
        }
    }

    // The record of hints keeps the newest ones only: a program that runs for weeks does not grow.
    void verlaufIstBegrenzt()
    {
        Aufbau a;
        const qsizetype gezeigt = OverlayFenster::verlaufGrenze + 50;
        for (qsizetype i = 1; i <= gezeigt; ++i)
            a.fenster->hinweis(QStringLiteral("Hinweis %1").arg(i), HinweisArt::info);
        QCOMPARE(a.fenster->verlauf().size(), OverlayFenster::verlaufGrenze);
        QCOMPARE(a.fenster->verlauf().first().text, QStringLiteral("Hinweis 51"));
        QCOMPARE(a.fenster->verlauf().last().text, QStringLiteral("Hinweis %1").arg(gezeigt));
        QCOMPARE(a.hinweis(), QStringLiteral("Hinweis %1").arg(gezeigt));
    }

    void hinweisFuerSekunden()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.fenster->hinweis(QStringLiteral("Wortfang startet noch — gleich geht’s los"), 2.0);
        QCOMPARE(a.fenster->aktuellerHinweis()->sekunden, std::optional<double>(2.0));
        a.warten(1s);
        a.fenster->hinweis(QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit"), 2.0);
        // The first timer finds another text and does nothing; the second text stays its full 2 s.
        a.warten(1999ms);
        QCOMPARE(a.hinweis(), QStringLiteral("Wortfang verarbeitet noch — gleich wieder bereit"));
        a.warten(1ms);
        QVERIFY(!a.z().hinweis());
        // The panel itself stays.
        QVERIFY(a.sichtbar());
        QVERIFY(!a.fenster->ausblendenGeplant());
    }

    void ausblendenWartetAufDenZerfall()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.warten(300ms);
        a.phase(MacDiktatPhase::nimmtAuf());
        a.warten(2s);
        // Cancelled while recording: decay for 0.2 s, the fade-out is retried until it is over.
        a.phase(MacDiktatPhase::bereit());
        QCOMPARE(a.z().choreo(), Choreo::zerfaellt);
        QCOMPARE(a.z().wortStand(), 0);
        a.warten(150ms);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>());
        QVERIFY(a.fenster->ausblendenGeplant());
        a.warten(100ms);
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>(0.0));
        a.warten(180ms);
        QVERIFY(!a.sichtbar());

        // With a calm display there is no decay and the fade-out starts at once.
        a.ruhig = true;
        a.phase(MacDiktatPhase::laedt());
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        a.phase(MacDiktatPhase::bereit());
        QCOMPARE(a.z().choreo(), Choreo::ruht);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>(0.0));
    }

    void einblendenWaehrendDesAusblendens()
    {
        Aufbau a;
        a.fenster->hinweis(QStringLiteral("In Zwischenablage kopiert"), HinweisArt::info);
        a.warten(4s + 90ms);
        QCOMPARE(a.panel->animationsZiel, std::optional<double>(0.0));
        // Halfway through the fade-out a new hint fades the panel in again.
        a.fenster->hinweis(QStringLiteral("Noch kein Diktat vorhanden"), HinweisArt::info);
        a.warten(200ms);
        QVERIFY(a.sichtbar());
        QCOMPARE(a.panel->alpha, 1.0);
        QCOMPARE(a.hinweis(), QStringLiteral("Noch kein Diktat vorhanden"));
        QCOMPARE(a.panel->vorgeholt, 1);
    }

    void anordnen()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        QCoreApplication::processEvents();
        const int gesetzt = a.panel->rahmenGesetzt;
        // Many requests in one turn give one layout.
        const int gefragt = a.panel->hoehenGefragt;
        a.panel->hoehe = 130;
        for (int i = 0; i < 5; ++i)
            a.fenster->nachzugPlanen();
        QCOMPARE(a.panel->hoehenGefragt, gefragt);
        QCoreApplication::processEvents();
        QCOMPARE(a.panel->hoehenGefragt, gefragt + 1);
        QCOMPARE(a.panel->rahmenGesetzt, gesetzt + 1);
        QCOMPARE(a.panel->aktuellerRahmen, QRectF(440, 627, 400, 130));
        // A change of 0.4 point moves nothing; heights of 0, 2000 and more, or not finite, are ignored.
        for (const double h : {130.0, 0.0, 2000.0, std::nan("")}) {
            a.panel->aktuellerRahmen.setY(627.4);
            a.panel->hoehe = h;
            a.fenster->nachzugPlanen();
            QCoreApplication::processEvents();
            QCOMPARE(a.panel->rahmenGesetzt, gesetzt + 1);
        }
    }

    void ohneBildschirm()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::bereit());
        a.fenster->hinweis(QStringLiteral("x"), HinweisArt::info);
        a.warten(5s);
        a.panel->schirm.reset();
        a.phase(MacDiktatPhase::laedt());
        QVERIFY(!a.fenster->anker());
        QCOMPARE(a.panel->rahmenGesetzt, 1); // only from the first fade-in
    }

    void ohneAnbindung()
    {
        // No panel installed: the state runs, nothing is drawn, and a caller can tell.
        TestUhr uhr;
        OverlayFenster fenster(uhr);
        QVERIFY(!fenster.anzeigbar());
        fenster.phase(MacDiktatPhase::laedt());
        fenster.hinweis(QStringLiteral("Ziel nicht sicher"), HinweisArt::warnung);
        QCOMPARE(fenster.zustand.hinweis(), std::optional<QString>(QStringLiteral("Ziel nicht sicher")));
        QVERIFY(!fenster.panel());
        // Without the controller the last phase handed over stands for it: a run, no hide.
        QVERIFY(!fenster.ausblendenGeplant());
        fenster.phase(MacDiktatPhase::fertig());
        uhr.vorspulen(4s);
        QVERIFY(!fenster.zustand.hinweis());

        Aufbau a;
        QVERIFY(a.fenster->anzeigbar());
        a.phase(MacDiktatPhase::laedt());
        a.panel->zeigbar = false;
        QVERIFY(!a.fenster->anzeigbar());
    }

    void zeitgeberSterbenMitDemFenster()
    {
        Aufbau a;
        a.phase(MacDiktatPhase::laedt());
        a.fenster->hinweis(QStringLiteral("a"), 2.0);
        a.phase(MacDiktatPhase::fertig());
        a.fenster.reset();
        a.warten(30s);
        QCOMPARE(a.uhr.laufendeWecker(), 0);
    }
};

WORTFANG_TEST_MAIN(TestOverlayFenster)
#include "tst_OverlayFenster.moc"
