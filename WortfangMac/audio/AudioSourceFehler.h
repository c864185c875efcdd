#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Why the microphone source could not start. A failed step of the own input path carries no user
// text (the controller words its own message); the other cases say what happened and what to do.
struct AudioSourceFehler {
    // `keinTonserver`: neither path reaches a sound server (no PulseAudio, no PipeWire).
    // `tonserverStumm`: the server took the connection but let a step's deadline pass.
    // `keinMikrofon`: the server has no source but the monitors of its outputs.
    enum class Fall { ungueltigesEingabeformat, halSchritt, keinTonserver, tonserverStumm, keinMikrofon };

    Fall fall = Fall::ungueltigesEingabeformat;
    // ungueltigesEingabeformat: what the microphone reported.
    double abtastrate = 0;
    quint32 kanaele = 0;
    // halSchritt, tonserverStumm: the step that failed (one of `HALSchritt`) and the sound
    // server's error code (a PulseAudio PA_ERR_* value).
    QString schritt;
    qint32 status = 0;

    static AudioSourceFehler ungueltigesEingabeformat(double abtastrate, quint32 kanaele);
    static AudioSourceFehler halSchritt(const QString& schritt, qint32 status);
    static AudioSourceFehler keinTonserver();
    static AudioSourceFehler tonserverStumm(const QString& schritt, qint32 status);
    static AudioSourceFehler keinMikrofon();
    // A step of the own input path that failed with the server's status: a server that did not
    // answer is told as such, no microphone when the default one was asked for, else the step.
    static AudioSourceFehler schrittFehler(const QString& schritt, qint32 status);

    // "Mikrofon meldet kein gültiges Format (0 Hz, 2 Kanäle)", "Kein Tonserver erreichbar — …",
    // "Der Tonserver antwortet nicht — …", "Kein Mikrofon gefunden — …"; none for a failed step.
    std::optional<QString> beschreibung() const;
    // The error as log lines show it: "AudioSourceFehler.keinMikrofon", ….
    QString protokoll() const;

    bool operator==(const AudioSourceFehler&) const = default;
};

// The steps of starting the own input path (a PulseAudio record stream), with the texts the log
// and the controller show. What each one means on the sound server:
namespace HALSchritt {
// No microphone to record when none is chosen (PA_ERR_NOENTITY: the server has none but the
// monitors of its outputs, which would record what the computer plays), or the query's status.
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
