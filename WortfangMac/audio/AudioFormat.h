#pragma once

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// The format of the audio this application moves around: always 32-bit float samples, stored
// planar (one contiguous run of samples per channel, see AudioPuffer). So a format is just the
// sample rate in Hz and the channel count; two formats are equal when both match exactly.
//
// The recogniser wants 16 kHz mono (`AudioFormat::sprache()`); BufferConverter gets there from
// whatever the microphone delivers.
struct AudioFormat {
    double abtastrate = 0; // Hz
    quint32 kanaele = 0;

    // A format audio can be captured, converted or written in: a finite rate above 0 and at least
    // one channel. The empty format (0 Hz, no channels) stands for "no format".
    bool gueltig() const { return std::isfinite(abtastrate) && abtastrate > 0 && kanaele > 0; }

    // "48000 Hz/1 Kan.": the rate cut to a whole number. A rate that is not a finite number reads 0.
    QString text() const
    {
        const double rate = std::isfinite(abtastrate) ? std::clamp(abtastrate, -1e15, 1e15) : 0.0;
        return QString::number(qint64(rate)) + QStringLiteral(" Hz/") + QString::number(kanaele) +
               QStringLiteral(" Kan.");
    }

    // What the on-device recogniser and Whisper take.
    static constexpr AudioFormat sprache() { return AudioFormat{16000, 1}; }

    bool operator==(const AudioFormat&) const = default;
};
