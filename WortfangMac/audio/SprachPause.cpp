/*
 * Cuts incoming samples into whole frames, measures each one's level and keeps two counters:
 * voiced frames and silence at the end. Samples short of a frame wait for the next call, so the
 * result does not depend on how the audio was split.
 */
#include "audio/SprachPause.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float untersteSchwelle = 0.006f; // about -44 dBFS: below this nothing is speech
constexpr float abstandZumRauschen = 3.0f;

} // namespace

float SprachPause::pegel(const float* proben, qsizetype anzahl)
{
    if (anzahl <= 0)
        return 0;
    double summe = 0;
    for (qsizetype i = 0; i < anzahl; ++i)
        summe += double(proben[i]) * proben[i];
    return float(std::sqrt(summe / double(anzahl)));
}

float SprachPause::schwelle() const
{
    // A floor of 0.004 gives 0.012; a floor of 0.001 would give 0.003, so the fixed minimum of
    // 0.006 applies.
    return std::max(untersteSchwelle, m_grundrauschen < 0 ? 0.0f : m_grundrauschen * abstandZumRauschen);
}

void SprachPause::rahmenBewerten(const float* proben)
{
    const float p = pegel(proben, rahmen);
    // The floor drops at once to a quieter frame and rises only slowly, so speech never lifts it.
    if (m_grundrauschen < 0 || p < m_grundrauschen)
        m_grundrauschen = p;
    else
        m_grundrauschen += (p - m_grundrauschen) * 0.002f;
    // A frame that has just set the floor is compared with at least three times its own level, so
    // it counts as silence; the first frame of a stream does too.
    if (p > schwelle()) {
        ++m_stimmhafteRahmen;
        m_stilleAmEnde = 0;
    } else {
        m_stilleAmEnde += rahmen;
    }
}

void SprachPause::hinzufuegen(const float* proben, qsizetype anzahl)
{
    qsizetype i = 0;
    // After 500 samples 20 are left over; the next call first takes 460 to complete that frame.
    if (!m_rest.empty()) {
        const qsizetype fehlt = rahmen - qsizetype(m_rest.size());
        const qsizetype nimm = std::min(fehlt, anzahl);
        m_rest.insert(m_rest.end(), proben, proben + nimm);
        i = nimm;
        if (qsizetype(m_rest.size()) == rahmen) {
            rahmenBewerten(m_rest.data());
            m_rest.clear();
        }
    }
    for (; i + rahmen <= anzahl; i += rahmen)
        rahmenBewerten(proben + i);
    if (i < anzahl)
        m_rest.insert(m_rest.end(), proben + i, proben + anzahl);
}

void SprachPause::zuruecksetzen()
{
    m_rest.clear();
    m_stimmhafteRahmen = 0;
    m_stilleAmEnde = 0;
}

void SprachPause::neuBewerten(const std::vector<float>& proben)
{
    // The floor survives, so these samples are judged against what was learnt before and move it
    // once more.
    zuruecksetzen();
    hinzufuegen(proben.data(), qsizetype(proben.size()));
}

qsizetype SprachPause::leisesteStelle(const std::vector<float>& proben, qsizetype von, qsizetype bis)
{
    von = std::clamp<qsizetype>(von, 0, qsizetype(proben.size()));
    bis = std::clamp<qsizetype>(bis, von, qsizetype(proben.size()));
    qsizetype beste = bis;
    float leiseste = -1;
    for (qsizetype i = von; i + rahmen <= bis; i += rahmen / 2) {
        const float p = pegel(proben.data() + i, rahmen);
        if (leiseste < 0 || p < leiseste) {
            leiseste = p;
            // Frames overlap by half, and the cut lands in the middle of the quietest: one
            // starting at 960 gives 1200. A range shorter than a frame leaves the result at `bis`.
            beste = i + rahmen / 2;
        }
    }
    return beste;
}
