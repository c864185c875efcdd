#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Why the microphone source could not start. Only `ungueltigesEingabeformat` carries a user text;
// for a failed step of the own input path the controller words its own message.
struct AudioSourceFehler {
    // `keinTonserver`: neither path reaches a sound server (no PulseAudio, no PipeWire).
    enum class Fall { ungueltigesEingabeformat, halSchritt, keinTonserver };

    Fall fall = Fall::ungueltigesEingabeformat;
    // ungueltigesEingabeformat: what the microphone reported.
    double abtastrate = 0;
    quint32 kanaele = 0;
    // halSchritt: the step that failed (one of `HALSchritt`) and the sound server's error code
    // (a PulseAudio PA_ERR_* value).
    QString schritt;
    qint32 status = 0;

    static AudioSourceFehler ungueltigesEingabeformat(double abtastrate, quint32 kanaele);
    static AudioSourceFehler halSchritt(const QString& schritt, qint32 status);
    static AudioSourceFehler keinTonserver();

    // "Mikrofon meldet kein gültiges Format (0 Hz, 2 Kanäle)", "Kein Tonserver erreichbar — …";
    // none for a failed step.
    std::optional<QString> beschreibung() const;

    bool operator==(const AudioSourceFehler&) const = default;
};

// The steps of starting the own input path (a PulseAudio record stream), with the texts the log
// and the controller show. What each one means on the sound server:
namespace HALSchritt {
// No default source: the server names none, or the named source is not there. Status always
// PA_ERR_NOENTITY, whatever the query returned.
inline QString standardEingangLesen()
{
    return QStringLiteral("Standard-Eingang lesen");
}
// The default source vanished between naming it and choosing it for the stream.
inline QString standardEingangSetzen()
{
    return QStringLiteral("Standard-Eingang setzen");
}
// The chosen source's sample format and channel map could not be queried.
inline QString hardwareformatLesen()
{
    return QStringLiteral("Hardwareformat lesen");
}
// The stream's sample format (float32, the source's rate, at most two channels) is refused.
inline QString clientFormatSetzen()
{
    return QStringLiteral("Client-Format setzen");
}
// The channel map that takes the source's first two channels 1:1 is refused.
inline QString kanalkarteSetzen()
{
    return QStringLiteral("Kanalkarte setzen");
}
// The record stream with its read callback cannot be made.
inline QString eingabeRueckrufSetzen()
{
    return QStringLiteral("Eingabe-Rückruf setzen");
}
// The buffer attributes (at most 4096 frames per read) are refused.
inline QString maximumFramesPerSliceSetzen()
{
    return QStringLiteral("MaximumFramesPerSlice setzen");
}
// Connecting the (corked) record stream to the source fails.
inline QString audioUnitInitialize()
{
    return QStringLiteral("AudioUnitInitialize");
}
// Uncorking the connected stream fails.
inline QString audioOutputUnitStart()
{
    return QStringLiteral("AudioOutputUnitStart");
}
} // namespace HALSchritt
