/*
 * Plays the fallback input engine without audio hardware. What the engine does lands in a Zustand
 * that the test holds too, and what it reports is read from there, so the test scripts results
 * before a call and inspects them afterwards. The block and the observer handed in are stored in
 * it, and the test calls them itself to stand in for a delivered buffer or a configuration change.
 * One object serves as both engine and input unit.
 */
#pragma once

#include "audio/EingabeMotor.h"

#include <QStringList>

// A scripted fallback engine: the test sets its format and start result, calls the tap block as
// the tap thread would, and fires the configuration observer.
class TestEingabeMotor final : public EingabeMotor, public EingabeEinheit {
public:
    struct Zustand {
        AudioFormat format{44100, 2};
        // Set apart from the format, so a test can give a valid format together with a rate of 0.
        std::optional<double> streamRate = 44100;
        std::optional<EngineStartFehler> startFehler;
        bool hatEinheit = true;
        // When set, geraetLesen answers with this instead of the device that was set.
        std::optional<quint32> gelesenStatt;
        qint32 setzFehler = 0;
        quint32 geraet = keinGeraet;
        quint32 tapFrames = 0;
        AudioFormat tapFormat;
        // Filled only between tapInstallieren and tapEntfernen, so a null block shows that the tap
        // is gone.
        std::function<void(const PufferRef&)> block;
        std::function<void()> beobachter;
        bool laeuft = false;
        QStringList aufrufe;
        bool zerstoert = false;
    };

    explicit TestEingabeMotor(std::shared_ptr<Zustand> zustand)
        : z(std::move(zustand))
    {}
    ~TestEingabeMotor() override { z->zerstoert = true; }

    AudioFormat eingabeFormat() const override { return z->format; }
    AudioFormat ausgabeFormat() const override { return z->format; }
    std::optional<double> streamAbtastrate() const override { return z->streamRate; }
    // The unit is the engine itself, so the pointer is valid only as long as the engine lives.
    EingabeEinheit* eingabeEinheit() override { return z->hatEinheit ? this : nullptr; }
    void tapInstallieren(quint32 frames, const AudioFormat& format,
                         std::function<void(const PufferRef&)> block) override
    {
        z->aufrufe << QStringLiteral("tapInstallieren");
        z->tapFrames = frames;
        z->tapFormat = format;
        z->block = std::move(block);
    }
    void tapEntfernen() override
    {
        z->aufrufe << QStringLiteral("tapEntfernen");
        z->block = nullptr;
    }
    void vorbereiten() override { z->aufrufe << QStringLiteral("vorbereiten"); }
    // A scripted error leaves laeuft untouched, but the attempt is logged all the same.
    std::optional<EngineStartFehler> starten() override
    {
        z->aufrufe << QStringLiteral("starten");
        if (z->startFehler)
            return z->startFehler;
        z->laeuft = true;
        return std::nullopt;
    }
    void stoppen() override
    {
        z->aufrufe << QStringLiteral("stoppen");
        z->laeuft = false;
    }
    void setKonfigurationsBeobachter(std::function<void()> beobachter) override
    {
        z->beobachter = std::move(beobachter);
    }

    qint32 geraetSetzen(quint32 geraet) override
    {
        if (z->setzFehler)
            return z->setzFehler;
        z->geraet = geraet;
        return 0;
    }
    std::optional<quint32> geraetLesen() const override { return z->gelesenStatt ? z->gelesenStatt : z->geraet; }

private:
    std::shared_ptr<Zustand> z;
};
