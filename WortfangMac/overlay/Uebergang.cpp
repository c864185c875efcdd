/*
 * Drives a value along an easing curve by planning one wake-up at a time. A start records the ends
 * and the begin time, then each wake-up computes the value from the elapsed time, reports it and
 * plans the next. Since progress comes from the clock and not from counted steps, a late wake-up
 * does not stretch the transition.
 */
#include "overlay/Uebergang.h"

#include "grund/Uhr.h"

#include <algorithm>
#include <cmath>

using namespace std::chrono;

Uebergang::Uebergang(Uhr& uhr, QObject* parent)
    : QObject(parent)
    , m_uhr(uhr)
    , m_wecker(uhr.wecker())
{
    connect(m_wecker.get(), &Wecker::abgelaufen, this, &Uebergang::weiter);
}

Uebergang::~Uebergang() = default;

void Uebergang::starten(double von, double bis)
{
    // A wake-up still pending from an earlier run must not fire into the new one.
    m_wecker->anhalten();
    m_von = von;
    m_bis = bis;
    m_wert = von;
    m_beginn = m_uhr.monoton();
    // Nothing to animate: the end is reported at once. This also keeps a zero duration out of the
    // divisions below.
    if (von == bis || m_dauer <= 0ms) {
        m_wert = bis;
        Q_EMIT wertGeaendert(bis);
        return;
    }
    planen(m_beginn);
}

void Uebergang::anhalten()
{
    m_wecker->anhalten();
}

bool Uebergang::laeuft() const
{
    return m_wecker->laeuft();
}

double Uebergang::wertBei(double fortschritt) const
{
    return m_von + (m_bis - m_von) * m_kurve.valueForProgress(std::clamp(fortschritt, 0.0, 1.0));
}

double Uebergang::naechsterFortschritt(double fortschritt) const
{
    if (m_schritt <= 0.0)
        return fortschritt;
    // The sign lets one comparison serve rising and falling transitions.
    const double richtung = m_bis >= m_von ? 1.0 : -1.0;
    const double ziel = m_wert + richtung * m_schritt;
    if (richtung * (m_bis - ziel) <= 0.0)
        return 1.0;
    // The curve rises, so the first progress that reaches the next step is found by halving.
    double unten = std::clamp(fortschritt, 0.0, 1.0);
    double oben = 1.0;
    for (int i = 0; i < 40 && oben - unten > 1e-6; ++i) {
        const double mitte = (unten + oben) / 2.0;
        if (richtung * (wertBei(mitte) - ziel) >= 0.0)
            oben = mitte;
        else
            unten = mitte;
    }
    // The upper bound has reached the step, so waking then does not find the value just short of
    // it.
    return oben;
}

void Uebergang::planen(nanoseconds jetzt)
{
    const double bisher = duration<double>(jetzt - m_beginn) / duration<double>(m_dauer);
    // For 0 to 1 in 250 ms, linear with a step of 0.1, the first wake-up is due after 25 ms. A
    // step of 0.01 would be due after 2.5 ms and is held back to 16.
    const auto faellig = m_beginn + duration_cast<nanoseconds>(duration<double, std::milli>(
                                        naechsterFortschritt(bisher) * double(m_dauer.count())));
    // No sooner than a frame after the last report, and the end on time.
    const auto warten = std::min(std::max(ceil<milliseconds>(faellig - jetzt), bildabstand),
                                 ceil<milliseconds>(m_beginn + m_dauer - jetzt));
    m_wecker->starten(warten, false);
}

void Uebergang::weiter()
{
    const nanoseconds jetzt = m_uhr.monoton();
    // Reports the exact end value, free of rounding, and plans no further wake-up.
    if (jetzt - m_beginn >= m_dauer) {
        m_wert = m_bis;
        Q_EMIT wertGeaendert(m_wert);
        return;
    }
    m_wert = wertBei(duration<double>(jetzt - m_beginn) / duration<double>(m_dauer));
    Q_EMIT wertGeaendert(m_wert);
    planen(jetzt);
}

#include "moc_Uebergang.cpp"
