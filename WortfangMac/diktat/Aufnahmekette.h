#pragma once

#include "audio/ActiveFileBox.h"
#include "audio/AudioSource.h"
#include "audio/MacAudioGeraet.h"
#include "audio/PufferZaehler.h"
#include "grund/Abbruch.h"

#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// What one recording holds of the audio chain: the running source and the file box and counters its
// buffer callback shares, the device it settled on and the fallbacks it tried, the rebuilds and
// their brake, the graveyard of stopped sources, the recording's start, length and level peak, and
// the watchdog tasks that keep the chain alive. The controller owns one for the process and builds,
// watches and tears the chain down through it; main thread, except for what the buffer callback
// holds (the file box and the counters, which guard themselves).
struct Aufnahmekette {
    using Zeitpunkt = std::chrono::nanoseconds; // on the clock's monotonic time line
    // A task field: the token that cancels the task stored there.
    using Aufgabe = std::optional<Abbruch>;

    struct Aufbauzeiten {
        qint64 wahl = 0;  // ms for the device choice
        qint64 start = 0; // ms for the source start
    };
    // A stopped source kept until its last callbacks have surely run.
    struct Grab {
        std::unique_ptr<AudioSource> quelle;
        Zeitpunkt seit;
    };

    // The running source and what its buffer callbacks share.
    std::unique_ptr<AudioSource> audio;
    std::shared_ptr<ActiveFileBox> fileBox = std::make_shared<ActiveFileBox>();
    std::shared_ptr<PufferZaehler> pufferZaehler = std::make_shared<PufferZaehler>();
    std::shared_ptr<PufferZaehler> mitschnittZaehler = std::make_shared<PufferZaehler>();
    std::shared_ptr<PufferZaehler> diktatPufferZaehler = std::make_shared<PufferZaehler>();
    // Counts the chains built; a configuration change of an older chain is ignored.
    int generation = 0;
    std::vector<Grab> friedhof;

    // The device choice.
    bool geraetewahlUebergangen = false;
    std::optional<MacAudioGeraet> rueckfallMikrofon;
    QSet<QString> probierteMikrofone;
    std::optional<MacAudioGeraet> wirksamesMikrofon;
    Aufbauzeiten letzteAufbauzeiten;
    // Device problems are told once per device for the process's life.
    std::optional<QString> zuletztGemeldetesGeraet;
    std::optional<QString> zuletztGemeldeterWahlFehlschlag;
    std::optional<QString> zuletztGewarnteQualitaet;

    // Rebuilds and their brake.
    int neuaufbauZaehler = 0;
    std::optional<Zeitpunkt> letzterKettenaufbau;
    bool neuaufbauLaeuft = false;
    bool deckelGemeldet = false;
    QList<Zeitpunkt> neuaufbauZeitpunkte;
    bool bremseGemeldet = false;

    // The recording.
    std::optional<Zeitpunkt> aufnahmeBeginn;
    double letzteAufnahmeDauer = 0;
    std::optional<float> pegelSpitze;
    std::optional<QString> letzterMitschnitt;
    std::optional<Zeitpunkt> pegelBlindBis;

    // The watchdogs.
    Aufgabe maxDauerWache;
    Aufgabe pufferWache;
    Aufgabe mitschnittWache;
    Aufgabe friedhofWache;
};
