#pragma once

#include <QtGlobal>

#include <vector>

// Where the speech is in 16 kHz mono audio, by the level of 30 ms frames against a noise floor
// that follows the quietest frames. Decides when a speaker has paused and keeps silence away from
// the recogniser (whisper.cpp invents text for silence). One per stream; not thread-safe.
class SprachPause {
public:
    static constexpr int rahmen = 480; // 30 ms at 16 kHz

    // Adds audio; returns nothing, updates the state below.
    void hinzufuegen(const float* proben, qsizetype anzahl);
    // Forgets everything but the noise floor (the window was taken).
    void zuruecksetzen();
    // Recomputes the state for a window that now holds only `proben`.
    void neuBewerten(const std::vector<float>& proben);

    // Speech was heard since the last reset (at least three voiced frames).
    bool sprache() const { return m_stimmhafteRahmen >= 3; }
    // Samples of silence at the end of what was added.
    qint64 stilleAmEnde() const { return m_stilleAmEnde; }

    // The start of the quietest frame between `von` and `bis` (sample positions), for cutting a
    // long window where it hurts least.
    static qsizetype leisesteStelle(const std::vector<float>& proben, qsizetype von, qsizetype bis);
    // Root mean square of a frame.
    static float pegel(const float* proben, qsizetype anzahl);

    float schwelle() const;

private:
    void rahmenBewerten(const float* proben);

    std::vector<float> m_rest; // samples short of a whole frame
    float m_grundrauschen = -1;
    int m_stimmhafteRahmen = 0;
    qint64 m_stilleAmEnde = 0;
};
