#pragma once

#include "audio/AudioPuffer.h"
#include "audio/Pruefsumme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cmath>
#include <numbers>
#include <vector>

// Audio and models for the tests of the whisper.cpp recogniser.
namespace ErkennungsHilfen {

// The generated random-weight model of the build (mini shape).
inline QString testmodell()
{
    return QStringLiteral(WORTFANG_TESTMODELL_MINI);
}

inline QByteArray sha1(const QString& pfad)
{
    return Pruefsumme::sha1(pfad).value_or(QByteArray());
}

// `ms` of 16 kHz mono: something like a voice (harmonics of 140 Hz, swelling), or silence.
inline PufferRef stueck(int ms, bool stimme, double phase = 0)
{
    const auto frames = quint32(16 * ms);
    auto p = *AudioPuffer::anlegen(AudioFormat::sprache(), frames);
    for (quint32 i = 0; i < frames && stimme; ++i) {
        const double t = phase + double(i) / 16000.0;
        double wert = 0;
        for (int h = 1; h <= 5; ++h)
            wert += std::sin(2 * std::numbers::pi * 140 * h * t) / h;
        p.kanal(0)[i] = float(0.25 * (0.6 + 0.4 * std::sin(2 * std::numbers::pi * 3 * t)) * wert);
    }
    p.setLaenge(frames);
    return std::make_shared<const AudioPuffer>(std::move(p));
}

// Copies the test model into `ordner` under `name`.
inline bool modellAblegen(const QString& ordner, const QString& name)
{
    QDir().mkpath(ordner);
    QFile::remove(ordner + u'/' + name);
    return QFile::copy(testmodell(), ordner + u'/' + name);
}

// The part files beside `modellDatei`, whatever a download named them.
inline QStringList teilDateien(const QString& modellDatei)
{
    return QDir(QFileInfo(modellDatei).absolutePath())
        .entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

} // namespace ErkennungsHilfen
