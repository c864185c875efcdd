#include "overlay/OverlayErsatz.h"

#include "grund/Uhr.h"
#include "overlay/OverlayFenster.h"

namespace {

// Installed by the application at start (the desktop's notifications), by a test (its double), or
// none: then nothing is sent.
Mitteilungen* eingesetzt = nullptr;

} // namespace

OverlayErsatz::OverlayErsatz(Uhr* uhr)
    : m_uhr(uhr ? uhr : &Uhr::system())
{}

void OverlayErsatz::setDienst(Mitteilungen* dienst)
{
    eingesetzt = dienst;
}

void OverlayErsatz::hinweis(const QString& text, HinweisArt art, const std::optional<OverlayAktion>& aktion)
{
    if (art == HinweisArt::warnung)
        senden(text, false, aktion);
}

void OverlayErsatz::phase(const MacDiktatPhase& phase, const std::optional<OverlayAktion>& fehlerKnopf)
{
    // An error without a text follows a hint that said it already.
    if (phase.ist(MacDiktatPhase::Fall::fehler) && !phase.meldung.isEmpty())
        senden(phase.meldung, true, fehlerKnopf);
}

void OverlayErsatz::senden(const QString& text, bool dringend, const std::optional<OverlayAktion>& aktion)
{
    if (!eingesetzt)
        return;
    const std::chrono::nanoseconds jetzt = m_uhr->monoton();
    if (text == m_letzterText && m_letzteZeit && jetzt - *m_letzteZeit < wiederholungsSperre)
        return;
    m_letzterText = text;
    m_letzteZeit = jetzt;
    Mitteilungen::Mitteilung m;
    m.text = text;
    m.dringend = dringend;
    if (aktion && aktion->ausfuehren) {
        m.knopf = aktion->titel;
        m.aktion = aktion->ausfuehren;
    }
    eingesetzt->zeigen(m);
}
