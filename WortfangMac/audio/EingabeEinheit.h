#pragma once

#include <QtGlobal>

#include <optional>

// What a chosen microphone is assigned to: the record stream of the own input path, or the
// fallback engine. Devices are named by their sound-server index (MacAudioGeraet::id). Main thread.
class EingabeEinheit {
public:
    // "No device": the unit records from the server's default source.
    static constexpr quint32 keinGeraet = 0xFFFFFFFFu;

    virtual ~EingabeEinheit() = default;

    // Chooses the source for the next start; 0, or the sound server's error code (PA_ERR_*) when
    // there is no such source.
    virtual qint32 geraetSetzen(quint32 geraet) = 0;
    // The chosen source (keinGeraet when none); nullopt when the unit cannot say.
    virtual std::optional<quint32> geraetLesen() const = 0;
};
