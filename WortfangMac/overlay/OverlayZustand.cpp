#include "overlay/OverlayZustand.h"

#include "grund/Uhr.h"

#include <algorithm>
#include <cmath>

namespace {

// Pieces between Unicode white space (blanks, tabs, line breaks, no-break and other spaces).
int woerterZaehlen(const QString& text)
{
    int n = 0;
    bool imWort = false;
    for (const QChar c : text) {
        const bool leer = c.isSpace();
        if (!leer && !imWort)
            ++n;
        imWort = !leer;
    }
    return n;
}

} // namespace

OverlayZustand::OverlayZustand(Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_uhr(uhr)
{}

void OverlayZustand::setPegel(float pegel)
{
    m_pegel = pegel;
    if (pegel > 0)
        m_letzterAusschlag = pegel;
    Q_EMIT pegelGeaendert(pegel);
}

void OverlayZustand::liveTextGeaendert(const QString& text)
{
    if (!m_aufnahmeSeit)
        return;
    const int n = woerterZaehlen(text);
    // Within a recording the count never falls, also when the recogniser revises its text.
    if (n <= m_wortStand)
        return;
    m_wortStand = n;
    const std::chrono::nanoseconds jetzt = m_uhr.monoton();
    if (!m_letzterZahn || jetzt - *m_letzterZahn >= zahnAbstand) {
        m_letzterZahn = jetzt;
        ++m_pulsTakt;
    }
    Q_EMIT zaehlerGeaendert();
}

void OverlayZustand::aufnahmeBeginnen()
{
    // A repeated recording phase does not restart the clock.
    if (m_aufnahmeSeit)
        return;
    m_wortStand = 0;
    m_pulsTakt = 0;
    m_standSekunden = 0;
    m_letzterZahn.reset();
    m_letzterAusschlag = 0;
    m_aufnahmeSeit = m_uhr.jetzt();
    Q_EMIT zaehlerGeaendert();
}

void OverlayZustand::aufnahmeAnhalten()
{
    if (!m_aufnahmeSeit)
        return;
    m_standSekunden = sekundenJetzt();
    m_aufnahmeSeit.reset();
    Q_EMIT zaehlerGeaendert();
}

void OverlayZustand::zaehlerZuruecksetzen()
{
    m_wortStand = 0;
    m_pulsTakt = 0;
    m_standSekunden = 0;
    m_letzterZahn.reset();
    m_aufnahmeSeit.reset();
    Q_EMIT zaehlerGeaendert();
}

int OverlayZustand::sekundenJetzt() const
{
    if (!m_aufnahmeSeit)
        return m_standSekunden;
    // A start that lies in the future (the wall clock was set back) counts as no time.
    const qint64 ms = m_aufnahmeSeit->msecsTo(m_uhr.jetzt());
    return int(std::max<qint64>(0, ms / 1000));
}

void OverlayZustand::setAnzeigePhase(const MacDiktatPhase& phase)
{
    m_anzeigePhase = phase;
    Q_EMIT anzeigePhaseGeaendert();
}

void OverlayZustand::setHinweis(std::optional<QString> text, HinweisArt art, std::optional<OverlayAktion> aktion)
{
    m_hinweis = std::move(text);
    m_hinweisArt = art;
    m_hinweisAktion = std::move(aktion);
    Q_EMIT hinweisGeaendert();
}

void OverlayZustand::hinweisLeeren()
{
    // The kind stays: only the hide resets it to a warning.
    m_hinweis.reset();
    m_hinweisAktion.reset();
    Q_EMIT hinweisGeaendert();
}

void OverlayZustand::setChoreo(Choreo choreo)
{
    m_choreo = choreo;
    Q_EMIT choreoGeaendert(choreo);
}

void OverlayZustand::setRuhigeAnzeige(bool ruhig)
{
    m_ruhigeAnzeige = ruhig;
    Q_EMIT ruhigeAnzeigeGeaendert();
}

double OverlayZustand::pegelAnteil(float pegel)
{
    const double dezibel = 20.0 * std::log10(std::max<double>(pegel, 0.0001));
    return (dezibel + 50.0) / 45.0;
}

#include "moc_OverlayZustand.cpp"
