#pragma once

#include "audio/AudioFormat.h"
#include "audio/ErkennerSitzung.h"
#include "audio/SprachInventar.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The on-device recogniser of this machine: whisper.cpp on a sliding window with one shared
// multilingual speech model. Everything above it (TranscriptionRun, Spracherkennung,
// AppleModellStatus, MacSprachStand) reaches it only through `aktiv()`, so tests can put a
// scripted recogniser in place for the whole process.
//
// Setting the environment variable WORTFANG_ERKENNER_SKRIPT to the path of a script file
// (see SkriptErkenner::ausDatei) makes the process start with the scripted recogniser; end-to-end
// tests of the real executable use it.
class SprachErkenner {
public:
    virtual ~SprachErkenner() = default;

    virtual bool verfuegbar() const = 0;
    // BCP 47 tags of every language the recogniser transcribes, in its own order.
    virtual QCoro::Task<QStringList> unterstuetzteSprachen() = 0;
    // The audio the sessions want (16 kHz mono); none when no format fits.
    virtual std::optional<AudioFormat> besteAudioFormat() const = 0;
    // A new, not yet started analysis for the language `tag` ("de-DE").
    virtual std::unique_ptr<ErkennerSitzung> sitzung(const QString& tag) = 0;
    virtual SprachInventar& inventar() = 0;

    // The recogniser in use. Thread-safe.
    static std::shared_ptr<SprachErkenner> aktiv();
    // Puts `neu` in place (nullptr: the default again) and returns the one it replaces.
    static std::shared_ptr<SprachErkenner> ersetzen(std::shared_ptr<SprachErkenner> neu);

    // Replaces the recogniser for the lifetime of this object (tests).
    class Ersatz {
    public:
        explicit Ersatz(std::shared_ptr<SprachErkenner> neu)
            : m_vorher(ersetzen(std::move(neu)))
        {}
        ~Ersatz() { ersetzen(m_vorher); }
        Ersatz(const Ersatz&) = delete;
        Ersatz& operator=(const Ersatz&) = delete;

    private:
        std::shared_ptr<SprachErkenner> m_vorher;
    };
};
