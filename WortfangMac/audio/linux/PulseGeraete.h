#pragma once

#include "audio/AudioFormat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <tl/expected.hpp>

#include <vector>

// Synchronous queries of the sound server's sources, on the shared connection. Main thread (or
// any thread but the connection's own); each takes at most PulseVerbindung::frist. A failed query
// gives the server's status: PA_ERR_NOENTITY when it answered without such a source,
// PA_ERR_TIMEOUT when it does not answer, its own error when it cannot be reached.
namespace PulseGeraete {

struct Quelle {
    quint32 index = 0;
    QString name;         // stable: "alsa_input.usb-…", "virtmic"
    QString beschreibung; // for people
    AudioFormat format;   // its own rate and channel count
    bool istMonitor = false;
    std::vector<int> kanalPositionen;         // pa_channel_position_t of each channel
    QHash<QByteArray, QString> eigenschaften; // the property list's text values
};

template <typename T>
using Antwort = tl::expected<T, int>;

Antwort<QList<Quelle>> quellen();
Antwort<Quelle> quelle(quint32 index);
Antwort<Quelle> quelle(const QString& name);

// Whether a source records a microphone: a named, described source that is not the monitor of an
// output (which would record what the computer plays).
bool istMikrofon(const Quelle& quelle);
// The microphone that records when none is chosen: the server's default source when it is one.
// When the default is a monitor (the server names one when no microphone is there, or someone
// chose it), the first microphone in the server's order; PA_ERR_NOENTITY when there is none.
Antwort<Quelle> standardMikrofon();

} // namespace PulseGeraete
