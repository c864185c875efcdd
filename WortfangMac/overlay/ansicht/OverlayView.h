#pragma once

#include "diktat/MacDiktatController.h"
#include "overlay/OverlayTexte.h"
#include "overlay/OverlayZustand.h"

#include <QWidget>

#include <optional>
#include <utility>

class BlasenFenster;
class Hinweiszeile;
class Instrumentenzeile;
class Modusleiste;
class OverlayFenster;
class OverlaySteuerung;
class QVariantAnimation;
class Rueckfragezeile;
class Statuslinie;

// The content of the floating overlay, 400 points wide: the hint row, and, while a run is shown,
// the display window with the status line (or the discard question), the instrument row and the
// mode chips. Everything it shows is derived from the overlay state and the controller; it keeps
// only the display's growth, the chips' spokes and the last sentence, and writes nothing but the
// live text into the word counter. Its buttons call the controller, the mode wheel and, after a
// hint's action, the overlay window. Main thread.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    OverlayView(OverlayFenster& fenster, OverlaySteuerung& steuerung, QWidget* parent = nullptr);
    ~OverlayView() override;

    // The dictation's status text of a phase (the onboarding uses the same texts).
    static QString statusText(const MacDiktatPhase& phase) { return OverlayTexte::statusText(phase); }

    // ---- Derived values, afresh at every call ----
    // The job of the run shown: the controller's, except that an end phase keeps the job it came
    // with; the controller goes back to a plain dictation while the overlay still shows how the
    // run ended.
    DiktatAuftrag angezeigterAuftrag() const;
    bool zeigtLivetext() const;
    QString satz() const;
    std::optional<int> aktiveRueckfrage() const;
    std::optional<MacDiktatController::LaufModus> angezeigterLaufModus() const;
    QString modusName() const;
    QString globaleModusKennung() const;
    QString aktuelleModusKennung() const;
    bool zeigtModusleiste() const;
    bool zeigtWorttakt() const;
    bool zeigtStatusblock() const;

    double morph() const { return m_morph; }
    // No animation of the view itself is running (growth, lamp, digits); the instruments' own
    // running marker and countdown do not count.
    bool inRuhe() const;
    QString letzterSatz() const { return m_letzterSatz; }
    // The height the content asks for at a width.
    int passendeHoehe(int breite) const;

    Hinweiszeile* hinweiszeile() const { return m_hinweis; }
    BlasenFenster* blasenFenster() const { return m_fenster; }
    Statuslinie* statuslinie() const { return m_status; }
    Rueckfragezeile* rueckfragezeile() const { return m_rueckfrage; }
    Instrumentenzeile* instrumente() const { return m_instrumente; }
    Modusleiste* modusleiste() const { return m_modusleiste; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override { return passendeHoehe(breite); }
    QSize sizeHint() const override;

public Q_SLOTS:
    // Reads state and controller afresh and updates every element.
    void aktualisieren();

private:
    void pegelZeigen();
    void lampeStellen();
    void choreoGeaendert(Choreo choreo);
    void blockErschienen();
    void morphSetzen(double morph);
    void morphAnimieren(double ziel, bool feder);
    void liveTextGeaendert();
    void hinweisKnopf();

    OverlayFenster& m_overlay;
    OverlayZustand& m_zustand;
    OverlaySteuerung& m_steuerung;

    Hinweiszeile* m_hinweis;
    QWidget* m_block;
    BlasenFenster* m_fenster;
    Statuslinie* m_status;
    Rueckfragezeile* m_rueckfrage;
    Instrumentenzeile* m_instrumente;
    Modusleiste* m_modusleiste;

    double m_morph = 1.0;
    QVariantAnimation* m_morphAnimation;
    QString m_letzterSatz;
    QString m_vorigerSatz;
    bool m_blockSichtbar = false;
    bool m_leisteSichtbar = false;
    int m_letzteHoehe = -1;
    // The end phase shown and the job it came with.
    std::optional<std::pair<MacDiktatPhase, DiktatAuftrag>> m_endAuftrag;
};
