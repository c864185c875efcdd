/*
 * Stands in for the sound server's input unit, with a small table of devices and a status per call
 * name that makes this call fail. Setup calls store their arguments in the shared Zustand and log
 * their names in order, so a test can check both the values and the sequence. Sound goes in the
 * other direction: the test calls hardwareLiefern, which pushes samples into the box the source
 * installed. That box must be set and have a format before the first block is fed.
 */
#pragma once

#include "audio/HALEinheit.h"
#include "audio/HALKaestchen.h"

#include <QHash>
#include <QStringList>

#include <map>

// A scripted own-input unit: the test sets the devices and which call fails, reads what was
// called, fires the listener and feeds blocks as the sound server's thread would. The state is
// shared so the test can look at it after the unit is gone.
class TestHALEinheit final : public HALEinheit {
public:
    struct Zustand {
        quint32 aktuell = keinGeraet;
        quint32 standard = 7; // keinGeraet: the server has no microphone
        // An entry can hold a status in place of a format; reading the format of that device then
        // fails with it.
        std::map<quint32, tl::expected<AudioFormat, qint32>> geraete{{7, AudioFormat{48000, 1}},
                                                                     {9, AudioFormat{44100, 2}}};
        // Call name -> status it fails with.
        QHash<QString, qint32> fehler;
        // The names come in call order and include calls that failed, because schritt logs before
        // it looks up the status.
        QStringList aufrufe;
        std::optional<quint32> gelesenStatt; // what geraetLesen claims instead of the truth
        AudioFormat client;
        std::vector<quint32> kanalkarte;
        quint32 maxFrames = 0;
        bool initialisiert = false;
        bool laeuft = false;
        std::optional<quint32> lauschtAuf;
        std::function<void()> aenderung;
        // Stays set after stop and deinitialisation, so a test can still feed a late block.
        std::shared_ptr<HALKaestchen> kaestchen;
        bool zerstoert = false;
        // A wind-down the server has not finished yet (`ausklangHalten`): the test ends it.
        bool ausklangHalten = false;
        std::function<void()> ausklang;
        double fehlzeit = 0;
        double seitStart = 0;

        // Feeds `frames` interleaved frames whose samples count up from `ab`.
        void hardwareLiefern(quint32 frames, float ab = 0)
        {
            const quint32 kanaele = kaestchen->format()->kanaele;
            std::vector<float> daten(std::size_t(frames) * kanaele);
            // The channels of a frame share one value, by integer division. With two channels and
            // ab = 512 the data runs 512, 512, 513, 513, so a second block can continue the count
            // of the first.
            for (std::size_t i = 0; i < daten.size(); ++i)
                daten[i] = ab + float(i / kanaele);
            kaestchen->eingeben(daten.data(), frames);
        }
    };

    explicit TestHALEinheit(std::shared_ptr<Zustand> zustand)
        : z(std::move(zustand))
    {}
    ~TestHALEinheit() override { z->zerstoert = true; }

    // Both a scripted status and a device outside the table leave the current device as it was.
    qint32 geraetSetzen(quint32 geraet) override
    {
        if (const auto s = schritt(QStringLiteral("geraetSetzen")))
            return s;
        if (!z->geraete.count(geraet))
            return statusKeinGeraet;
        z->aktuell = geraet;
        return 0;
    }
    std::optional<quint32> geraetLesen() const override { return z->gelesenStatt ? z->gelesenStatt : z->aktuell; }
    tl::expected<quint32, qint32> standardEingabe() override
    {
        if (const auto s = schritt(QStringLiteral("standardEingabe")))
            return tl::unexpected(s);
        if (z->standard == keinGeraet)
            return tl::unexpected(statusKeinGeraet);
        return z->standard;
    }
    // The answer follows the current device, so geraetSetzen has to come first; with keinGeraet
    // still current there is no entry and the status is statusKeinGeraet.
    tl::expected<AudioFormat, qint32> hardwareFormatLesen() override
    {
        if (const auto s = schritt(QStringLiteral("hardwareFormatLesen")))
            return tl::unexpected(s);
        const auto it = z->geraete.find(z->aktuell);
        return it == z->geraete.end() ? tl::unexpected(statusKeinGeraet) : it->second;
    }
    qint32 clientFormatSetzen(const AudioFormat& format) override
    {
        // Stored before the scripted status is looked up, so the test sees the requested format
        // even when the step fails. The channel map, the box and the frame limit are handled
        // alike.
        z->client = format;
        return schritt(QStringLiteral("clientFormatSetzen"));
    }
    qint32 kanalkarteSetzen(const std::vector<quint32>& karte) override
    {
        z->kanalkarte = karte;
        return schritt(QStringLiteral("kanalkarteSetzen"));
    }
    qint32 eingabeRueckrufSetzen(std::shared_ptr<HALKaestchen> kaestchen) override
    {
        z->kaestchen = std::move(kaestchen);
        return schritt(QStringLiteral("eingabeRueckrufSetzen"));
    }
    qint32 maximumFramesSetzen(quint32 frames) override
    {
        z->maxFrames = frames;
        return schritt(QStringLiteral("maximumFramesSetzen"));
    }
    qint32 initialisieren() override
    {
        if (const auto s = schritt(QStringLiteral("initialisieren")))
            return s;
        z->initialisiert = true;
        return 0;
    }
    void deinitialisieren() override
    {
        z->aufrufe << QStringLiteral("deinitialisieren");
        z->initialisiert = false;
        // A wind-down still held is dropped here, and its callback is then not called by the unit.
        z->ausklang = nullptr;
    }
    qint32 starten() override
    {
        if (const auto s = schritt(QStringLiteral("starten")))
            return s;
        z->laeuft = true;
        return 0;
    }
    void stoppen() override
    {
        z->aufrufe << QStringLiteral("stoppen");
        z->laeuft = false;
    }
    // The unit counts as stopped at once. The callback runs inside this call, unless
    // ausklangHalten is set; then it waits in the state until the test calls it.
    void ausklingen(std::function<void()> fertig) override
    {
        z->aufrufe << QStringLiteral("ausklingen");
        z->laeuft = false;
        if (z->ausklangHalten)
            z->ausklang = std::move(fertig);
        else if (fertig)
            fertig();
    }
    double fehlzeit() const override { return z->fehlzeit; }
    double seitStart() const override { return z->seitStart; }
    void lauschen(quint32 geraet, std::function<void()> aenderung) override
    {
        z->aufrufe << QStringLiteral("lauschen");
        z->lauschtAuf = geraet;
        z->aenderung = std::move(aenderung);
    }
    void lauschenBeenden() override
    {
        z->aufrufe << QStringLiteral("lauschenBeenden");
        z->lauschtAuf.reset();
        z->aenderung = nullptr;
    }

private:
    // Logs the call and returns its scripted status; 0, the default for names without an entry,
    // means success.
    qint32 schritt(const QString& name)
    {
        z->aufrufe << name;
        return z->fehler.value(name, 0);
    }

    std::shared_ptr<Zustand> z;
};
