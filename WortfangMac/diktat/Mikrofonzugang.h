#pragma once

#include "audio/MacAudioGeraet.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AudioSource;

// What the dictation controller needs of the microphones: the device list and its changes, the
// choice of a device for a new source, the fallback device, the sources themselves and the right
// to record. The application uses the sound server (`system()`); tests put scripted devices and
// sources in. Main thread.
class Mikrofonzugang {
public:
    enum class Erlaubnis { nichtBestimmt, verweigert, erlaubt };

    // What is known of the sound server at one moment.
    struct Tonserverlage {
        enum class Zustand { antwortet, antwortetNicht, weg };
        Zustand zustand = Zustand::antwortet;
        // A new number each time the server comes up again (restarted, or back after it was gone).
        quint64 sitzung = 0;
        // How long ago the last question the server answered was asked: `antwortet` says no more
        // than that it answered then. 0 where the answer is always fresh.
        std::chrono::milliseconds antwortAlter{0};
        // How long ago that answer came; none where that is not known.
        std::optional<std::chrono::milliseconds> antwortKamVor{};
    };

    virtual ~Mikrofonzugang() = default;

    virtual QList<MacAudioGeraet> eingabeGeraete() = 0;
    // The connected microphone with this UID.
    virtual std::optional<MacAudioGeraet> geraet(const QString& uid) = 0;
    // The microphone that records when none is chosen (never the monitor of an output); none when
    // there is no microphone.
    virtual std::optional<MacAudioGeraet> standardEingabe() = 0;
    // The built-in microphone; none while the lid is closed.
    virtual std::optional<MacAudioGeraet> eingebautesMikrofon() = 0;
    // A wired microphone to fall back to, none of `ueberspringen`; never Bluetooth.
    virtual std::optional<MacAudioGeraet> rueckfallGeraet(const QSet<QString>& ueberspringen) = 0;
    virtual std::optional<double> nominaleAbtastrate(quint32 id) = 0;
    // Assigns the microphone to the source; true without a UID, for an unconnected one and when it
    // took; false (logged) when the source records from the default instead.
    virtual bool eingabegeraetSetzen(const std::optional<QString>& uid, AudioSource& quelle) = 0;
    // `handler` on the main thread at every change of the device list, for the process's life.
    virtual void geraeteBeobachten(std::function<void()> handler) = 0;
    // A new, not yet started source.
    virtual std::unique_ptr<AudioSource> quelleAnlegen() = 0;
    // Never waits: tells from what is known, and asks the server anew when no question to it is
    // open, so that a later call knows whether it answered meanwhile.
    virtual Tonserverlage tonserverLage() = 0;
    // Whether this process may record; asking settles `nichtBestimmt`.
    virtual Erlaubnis erlaubnis() = 0;
    virtual QCoro::Task<> erlaubnisAnfragen() = 0;

    // The sound server's microphones. Recording is allowed unless the server refuses this process.
    static Mikrofonzugang& system();
};
