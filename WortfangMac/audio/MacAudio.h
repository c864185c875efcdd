#pragma once

#include "audio/MacAudioGeraet.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class AudioSource;
class UserDefaults;

// The controller's view of the microphones: the sound server's sources (monitors of outputs left
// out), read fresh on every call; the assignment of the chosen one to an audio source with a
// read-back check; the lid state; the choice of a wired replacement. Main thread.
namespace MacAudio {

// Indices of all sources, in the server's order; empty when the server cannot be asked.
QList<quint32> geraeteIDs();
// The microphones, in the server's order. A source is left out when it is the monitor of an
// output or has no name or description.
QList<MacAudioGeraet> eingabeGeraete();
std::optional<MacAudioGeraet> geraet(quint32 id);
std::optional<MacAudioGeraet> geraet(const QString& uid);
// The microphone that records when none is chosen (never the monitor of an output); none when
// there is no microphone.
std::optional<MacAudioGeraet> standardEingabe();
// A text property of the source ("device.bus", "device.description", …).
std::optional<QString> textEigenschaft(quint32 id, const QByteArray& eigenschaft);
// "macMikrofonUID"; none when missing or empty.
std::optional<QString> gewaehlteMikrofonUID();
std::optional<QString> gewaehlteMikrofonUID(const UserDefaults& einstellungen);
// Calls `handler` on the main thread whenever a source comes or goes, for the life of the process.
// When that cannot be arranged it writes a log line and nothing else happens.
void geraeteBeobachten(std::function<void()> handler);
bool deckelGeschlossen();
// The first built-in microphone; none while the lid is closed.
std::optional<MacAudioGeraet> eingebautesMikrofon();
std::optional<double> nominaleAbtastrate(quint32 id);
// Assigns the microphone with `uid` to the source's input unit. True without a UID, when no such
// microphone is connected, and when the unit took it and reports it back; false (with a log line)
// otherwise: the server's default source records then.
bool eingabegeraetSetzen(const std::optional<QString>& uid, AudioSource& quelle);
// A wired microphone to fall back to: built-in first (not with the lid closed), else the first
// USB, Thunderbolt, PCI or FireWire one; never Bluetooth or virtual; none of `ueberspringen`.
std::optional<MacAudioGeraet> rueckfallGeraet(const QSet<QString>& ueberspringen);

const QSet<quint32>& rueckfallTransporte();
// The choice itself, on a given list and lid state.
std::optional<MacAudioGeraet> rueckfallWahl(const QList<MacAudioGeraet>& geraete, const QSet<QString>& ueberspringen,
                                            bool deckelZu);
// The transport of a source from its "device.bus", "device.form_factor" and "device.class".
quint32 transportAus(const QString& bus, const QString& formFaktor, const QString& klasse);

} // namespace MacAudio
