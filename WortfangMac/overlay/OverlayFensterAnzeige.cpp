// The panel side of the overlay window: fade-in and fade-out, the hide timer, the choreography
// timer, the layout on the screen and the mouse.
#include "overlay/OverlayFenster.h"

#include "diktat/AuswahlKopierer.h"
#include "grund/Uhr.h"
#include "overlay/OverlayPanel.h"

#include <cmath>

namespace {

// Stops a timer and lets it go; it may be the one whose signal is being delivered right now.
void loslassen(std::unique_ptr<Wecker>& feld)
{
    if (!feld)
        return;
    feld->anhalten();
    feld.release()->deleteLater();
}

// Above the bottom edge of the screen's visible frame.
constexpr double bodenAbstand = 13.0;

} // namespace

void OverlayFenster::panelBereitstellen()
{
    if (m_panel || !m_anbindung.panelFabrik)
        return;
    m_panel = m_anbindung.panelFabrik(*this);
    m_quittung.flaecheSetzen(m_panel.get());
}

void OverlayFenster::einblenden()
{
    panelBereitstellen();
    if (!m_panel || !m_panel->sichtbar()) {
        zustand.setRuhigeAnzeige(m_anbindung.ruhigeAnzeige ? m_anbindung.ruhigeAnzeige() : false);
        // Only a fade-in from hidden chooses the screen: the panel stays where it appeared.
        if (m_panel) {
            m_anker = m_panel->bildschirmUnterMaus();
            anordnen();
            m_panel->vorholen();
        }
    }
    nachzugPlanen();
    if (m_panel)
        m_panel->deckkraftAnimieren(1.0, einblendDauer, {});
    mausEinstellen();
}

void OverlayFenster::ausblendenNach(std::chrono::milliseconds nach)
{
    // A later call always replaces an earlier one, shorter or longer.
    loslassen(m_ausblendTask);
    m_ausblendTask = m_uhr.wecker();
    connect(m_ausblendTask.get(), &Wecker::abgelaufen, this, [this] {
        loslassen(m_ausblendTask);
        ausblenden();
    });
    m_ausblendTask->starten(nach, false);
}

void OverlayFenster::ausblendenAbbrechen()
{
    loslassen(m_ausblendTask);
}

void OverlayFenster::ausblenden()
{
    // A young choreography plays to its end first; the fade-out is retried until it has.
    if (zustand.choreo() != Choreo::ruht && m_choreoSeit && m_uhr.monoton() - *m_choreoSeit < choreoSchonzeit) {
        ausblendenNach(ausblendWiederholung);
        return;
    }
    loslassen(m_ausblendTask);
    if (!m_panel || !m_panel->sichtbar()) {
        nachAusblenden();
        return;
    }
    const QPointer<OverlayFenster> selbst(this);
    m_panel->deckkraftAnimieren(0.0, ausblendDauer, [selbst] {
        // A fade-in that came in between keeps the panel and its state.
        if (!selbst || !selbst->m_panel || selbst->m_panel->deckkraft() > 0.0)
            return;
        selbst->m_panel->wegnehmen();
        selbst->nachAusblenden();
    });
}

void OverlayFenster::nachAusblenden()
{
    m_anker.reset();
    zustand.setHinweis(std::nullopt, HinweisArt::warnung, std::nullopt);
    m_hinweisSekunden.reset();
    zustand.setAnzeigePhase(MacDiktatPhase::bereit());
    choreoBeenden();
    zustand.zaehlerZuruecksetzen();
    zustellort.reset();
    m_quittung.entfernen();
    mausEinstellen();
}

void OverlayFenster::choreoStarten(Choreo c, std::chrono::milliseconds dauer)
{
    loslassen(m_choreoTask);
    m_choreoSeit = m_uhr.monoton();
    zustand.setChoreo(c);
    m_choreoTask = m_uhr.wecker();
    connect(m_choreoTask.get(), &Wecker::abgelaufen, this, [this] { choreoBeenden(); });
    m_choreoTask->starten(dauer, false);
}

void OverlayFenster::choreoBeenden()
{
    loslassen(m_choreoTask);
    m_choreoSeit.reset();
    zustand.setChoreo(Choreo::ruht);
}

void OverlayFenster::anordnen()
{
    if (!m_panel || !m_anker)
        return;
    const double roh = m_panel->passendeHoehe(breite);
    const double h = std::isfinite(roh) ? std::ceil(roh) : 0.0;
    if (!(h > 0.0 && h < 2000.0))
        return;
    // Centred at the bottom of the screen's visible frame, 13 points above its edge; halves
    // round away from zero.
    const double x = std::round(m_anker->center().x() - breite / 2.0);
    const double y = std::round(m_anker->y() + m_anker->height() - bodenAbstand - h);
    const QRectF neu(x, y, breite, h);
    if (rechteckeWeichenAb(neu, m_panel->rahmen()))
        m_panel->rahmenSetzen(neu);
}

void OverlayFenster::nachzugPlanen()
{
    if (m_nachzugGeplant)
        return;
    m_nachzugGeplant = true;
    // After the view has updated, so the panel follows the height of its content.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_nachzugGeplant = false;
            anordnen();
        },
        Qt::QueuedConnection);
}

void OverlayFenster::mausEinstellen()
{
    if (!m_panel)
        return;
    // Clicks reach the view's buttons during a run and whenever a hint carries a button; otherwise
    // they go through to the windows below.
    m_panel->mausDurchlassen(!zustand.anzeigePhase().laeuft() && !zustand.hinweisAktion());
}
