#pragma once

#include <QString>

#include <optional>

// Which language a text is written in, as the tone stage asks before it rewrites a German text.
// One shared recogniser for the process (CLD2 on Linux); a test can put another in its place.
// Any thread may ask.
class SprachBestimmung {
public:
    struct Vermutung {
        QString sprache;           // ISO 639-1 code, "de"
        double wahrscheinlichkeit; // 0 … 1
    };

    virtual ~SprachBestimmung() = default;
    // The dominant language of the text with its probability; none when the recogniser names none.
    virtual std::optional<Vermutung> dominant(const QString& text) const = 0;

    static const SprachBestimmung& aktiv();

    // Puts another recogniser in place for its lifetime (tests).
    class Ersatz {
    public:
        explicit Ersatz(const SprachBestimmung& ersatz);
        ~Ersatz();
        Ersatz(const Ersatz&) = delete;
        Ersatz& operator=(const Ersatz&) = delete;

    private:
        const SprachBestimmung* m_vorher;
    };
};
