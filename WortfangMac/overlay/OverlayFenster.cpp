#include "overlay/OverlayFenster.h"

#include "grund/Uhr.h"

#include <chrono>

void OverlayZustand::setPegel(float pegel)
{
    m_pegel = pegel;
    if (pegel > 0)
        m_letzterAusschlag = pegel;
    Q_EMIT pegelGeaendert(pegel);
}

OverlayFenster& OverlayFenster::shared()
{
    // Made on first use on the main thread and kept for the whole process.
    static OverlayFenster* fenster = new OverlayFenster();
    return *fenster;
}

void OverlayFenster::zeigen(Hinweis hinweis)
{
    if (!panelZeigtAn || !panelZeigtAn())
        m_ersatz.hinweis(hinweis.text, hinweis.art, hinweis.aktion);
    ++m_generation;
    m_verlauf.append(hinweis);
    m_aktuell = std::move(hinweis);
    Q_EMIT hinweisGeaendert();
}

void OverlayFenster::hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion)
{
    zeigen(Hinweis{text, art, std::move(aktion), std::nullopt});
}

void OverlayFenster::hinweis(const QString& text, double sekunden)
{
    zeigen(Hinweis{text, HinweisArt::info, std::nullopt, sekunden});
    const quint64 meine = m_generation;
    const auto dauer = std::chrono::milliseconds(qint64(std::max(0.0, sekunden) * 1000.0));
    einmalig(Uhr::system(), this, dauer, [this, meine] {
        if (m_generation != meine)
            return;
        m_aktuell.reset();
        Q_EMIT hinweisGeaendert();
    });
}

void OverlayFenster::info(const QString& text, bool erzwingen)
{
    Q_UNUSED(erzwingen); // no running phase is shown yet, so every information hint appears
    zeigen(Hinweis{text, HinweisArt::info, std::nullopt, std::nullopt});
}

void OverlayFenster::verlaufLeeren()
{
    m_verlauf.clear();
    m_aktuell.reset();
}

bool OverlayFenster::aktionAusloesen()
{
    if (!m_aktuell || !m_aktuell->aktion || !m_aktuell->aktion->ausfuehren)
        return false;
    const std::function<void()> ausfuehren = m_aktuell->aktion->ausfuehren;
    ausfuehren();
    return true;
}

void OverlayFenster::phase(const MacDiktatPhase& neu)
{
    if (!panelZeigtAn || !panelZeigtAn())
        m_ersatz.phase(neu, naechsterFehlerKnopf);
    m_phase = neu;
    Q_EMIT phaseGeaendert();
}
