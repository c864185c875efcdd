#pragma once

#include <QList>
#include <QString>

#include <optional>

// What one request to the on-device language model is made of: a session (the instruction text and
// the worked examples as earlier turns of the conversation) and the generation options. Sessions
// are built fresh for every request and dropped after it.
namespace LocalPolishService {

// One worked example: a raw transcript as the recogniser delivers it (or, for the tone stage, a
// finished text) and the text the model should answer with.
struct Vorrunde {
    QString raw;
    QString clean;
    friend bool operator==(const Vorrunde&, const Vorrunde&) = default;
};

struct Sitzung {
    QString anweisung;
    QList<Vorrunde> vorrunden;
    friend bool operator==(const Sitzung&, const Sitzung&) = default;
};

// Sampling of one request. Greedy for the polish: temperature 0, only the likeliest token, a fixed
// seed, so the same dictation gives the same text. `hoechstTokens` none: as long as the answer
// needs (the request's time limit and the reply cap bound it).
struct Optionen {
    double temperatur = 0.0;
    std::optional<int> topK = 1;
    std::optional<qint64> seed = 4242;
    std::optional<int> hoechstTokens;
    friend bool operator==(const Optionen&, const Optionen&) = default;
};

} // namespace LocalPolishService
