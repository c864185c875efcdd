#pragma once

#include "audio/AudioFormat.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

// Synchronous queries of the sound server's sources, on the shared connection. Main thread (or
// any thread but the connection's own); each takes at most PulseVerbindung::frist.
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

// nullopt when the server cannot be asked.
std::optional<QList<Quelle>> quellen();
std::optional<Quelle> quelle(quint32 index);
std::optional<Quelle> quelle(const QString& name);
// The name of the default source; nullopt when the server names none or cannot be asked.
std::optional<QString> standardQuelle();

} // namespace PulseGeraete
