#include "audio/linux/PulseGeraete.h"

#include "audio/linux/PulseVerbindung.h"

#include <pulse/introspect.h>
#include <pulse/proplist.h>

namespace {

PulseGeraete::Quelle quelleAus(const pa_source_info& info)
{
    PulseGeraete::Quelle q;
    q.index = info.index;
    q.name = QString::fromUtf8(info.name ? info.name : "");
    q.beschreibung = QString::fromUtf8(info.description ? info.description : "");
    q.format = AudioFormat{double(info.sample_spec.rate), info.sample_spec.channels};
    q.istMonitor = info.monitor_of_sink != PA_INVALID_INDEX;
    for (int i = 0; i < info.channel_map.channels; ++i)
        q.kanalPositionen.push_back(info.channel_map.map[i]);
    if (info.proplist) {
        void* zustand = nullptr;
        while (const char* schluessel = pa_proplist_iterate(info.proplist, &zustand)) {
            if (const char* wert = pa_proplist_gets(info.proplist, schluessel))
                q.eigenschaften.insert(QByteArray(schluessel), QString::fromUtf8(wert));
        }
    }
    return q;
}

struct Sammlung {
    QList<PulseGeraete::Quelle> quellen;
};

void sammeln(pa_context*, const pa_source_info* info, int, void* daten)
{
    if (info)
        static_cast<Sammlung*>(daten)->quellen.append(quelleAus(*info));
}

template <typename Anfrage>
std::optional<QList<PulseGeraete::Quelle>> fragen(Anfrage anfrage)
{
    PulseVerbindung& verbindung = PulseVerbindung::geteilt();
    PulseVerbindung::Sperre sperre(verbindung);
    if (!verbindung.bereit())
        return std::nullopt;
    Sammlung sammlung;
    if (!verbindung.abwarten(anfrage(verbindung.kontext(), &sammlung)))
        return std::nullopt;
    return sammlung.quellen;
}

} // namespace

namespace PulseGeraete {

std::optional<QList<Quelle>> quellen()
{
    return fragen([](pa_context* k, Sammlung* s) { return pa_context_get_source_info_list(k, &sammeln, s); });
}

std::optional<Quelle> quelle(quint32 index)
{
    if (index == PA_INVALID_INDEX)
        return std::nullopt;
    const auto liste = fragen(
        [index](pa_context* k, Sammlung* s) { return pa_context_get_source_info_by_index(k, index, &sammeln, s); });
    if (!liste || liste->isEmpty())
        return std::nullopt;
    return liste->first();
}

std::optional<Quelle> quelle(const QString& name)
{
    if (name.isEmpty())
        return std::nullopt;
    const QByteArray roh = name.toUtf8();
    const auto liste = fragen([&roh](pa_context* k, Sammlung* s) {
        return pa_context_get_source_info_by_name(k, roh.constData(), &sammeln, s);
    });
    if (!liste || liste->isEmpty())
        return std::nullopt;
    return liste->first();
}

std::optional<QString> standardQuelle()
{
    PulseVerbindung& verbindung = PulseVerbindung::geteilt();
    PulseVerbindung::Sperre sperre(verbindung);
    if (!verbindung.bereit())
        return std::nullopt;
    std::optional<QString> name;
    const bool ok = verbindung.abwarten(pa_context_get_server_info(
        verbindung.kontext(),
        [](pa_context*, const pa_server_info* info, void* daten) {
            if (info && info->default_source_name && *info->default_source_name)
                *static_cast<std::optional<QString>*>(daten) = QString::fromUtf8(info->default_source_name);
        },
        &name));
    if (!ok)
        return std::nullopt;
    return name;
}

} // namespace PulseGeraete
