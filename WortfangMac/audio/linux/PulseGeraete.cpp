/*
 * Turns the sound server's asynchronous source queries into blocking calls that return a value or
 * a PulseAudio error code. A query locks the shared connection, checks that it is ready, then
 * starts an operation and waits while the callback fills a local of the waiting function. Choosing
 * the default microphone chains several queries, each under its own lock, so the sources can
 * change between them.
 */
#include "audio/linux/PulseGeraete.h"

#include "audio/linux/PulseVerbindung.h"

#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>

namespace {

// Copies everything out, because the server's struct and its strings are valid only during the
// callback. A null name or description becomes empty, which istMikrofon rejects.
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
            // Null for a value that is not valid text, so binary properties are left out.
            if (const char* wert = pa_proplist_gets(info.proplist, schluessel))
                q.eigenschaften.insert(QByteArray(schluessel), QString::fromUtf8(wert));
        }
    }
    return q;
}

struct Sammlung {
    QList<PulseGeraete::Quelle> quellen;
};

// Called once per source, then a last time with a null info that marks the end of the list or an
// error. A lookup that finds nothing therefore leaves the list empty.
void sammeln(pa_context*, const pa_source_info* info, int, void* daten)
{
    if (info)
        static_cast<Sammlung*>(daten)->quellen.append(quelleAus(*info));
}

template <typename Anfrage>
PulseGeraete::Antwort<QList<PulseGeraete::Quelle>> fragen(Anfrage anfrage)
{
    PulseVerbindung& verbindung = PulseVerbindung::geteilt();
    PulseVerbindung::Sperre sperre(verbindung);
    int status = 0;
    if (!verbindung.bereit(&status))
        return tl::unexpected(status);
    Sammlung sammlung;
    if (!verbindung.abwarten(anfrage(verbindung.kontext(), &sammlung)))
        return tl::unexpected(verbindung.fehler() ? verbindung.fehler() : int(PA_ERR_TIMEOUT));
    return sammlung.quellen;
}

PulseGeraete::Antwort<PulseGeraete::Quelle> erste(const PulseGeraete::Antwort<QList<PulseGeraete::Quelle>>& liste)
{
    if (!liste)
        return tl::unexpected(liste.error());
    // A query that went through but brought no source becomes PA_ERR_NOENTITY, which
    // standardMikrofon tells apart from a failed connection.
    if (liste->isEmpty())
        return tl::unexpected(int(PA_ERR_NOENTITY));
    return liste->first();
}

// The name of the default source; empty when the server names none.
PulseGeraete::Antwort<QString> standardQuelle()
{
    PulseVerbindung& verbindung = PulseVerbindung::geteilt();
    PulseVerbindung::Sperre sperre(verbindung);
    int status = 0;
    if (!verbindung.bereit(&status))
        return tl::unexpected(status);
    QString name;
    const bool ok = verbindung.abwarten(pa_context_get_server_info(
        verbindung.kontext(),
        [](pa_context*, const pa_server_info* info, void* daten) {
            if (info && info->default_source_name)
                *static_cast<QString*>(daten) = QString::fromUtf8(info->default_source_name);
        },
        &name));
    if (!ok)
        return tl::unexpected(verbindung.fehler() ? verbindung.fehler() : int(PA_ERR_TIMEOUT));
    return name;
}

} // namespace

namespace PulseGeraete {

Antwort<QList<Quelle>> quellen()
{
    return fragen([](pa_context* k, Sammlung* s) { return pa_context_get_source_info_list(k, &sammeln, s); });
}

Antwort<Quelle> quelle(quint32 index)
{
    if (index == PA_INVALID_INDEX)
        return tl::unexpected(int(PA_ERR_NOENTITY));
    return erste(fragen(
        [index](pa_context* k, Sammlung* s) { return pa_context_get_source_info_by_index(k, index, &sammeln, s); }));
}

Antwort<Quelle> quelle(const QString& name)
{
    if (name.isEmpty())
        return tl::unexpected(int(PA_ERR_NOENTITY));
    // Must outlive the lambda, which holds it by reference; fragen runs the lambda before it
    // returns.
    const QByteArray roh = name.toUtf8();
    return erste(fragen([&roh](pa_context* k, Sammlung* s) {
        return pa_context_get_source_info_by_name(k, roh.constData(), &sammeln, s);
    }));
}

bool istMikrofon(const Quelle& quelle)
{
    return !quelle.istMonitor && !quelle.name.isEmpty() && !quelle.beschreibung.isEmpty();
}

Antwort<Quelle> standardMikrofon()
{
    const Antwort<QString> name = standardQuelle();
    if (!name)
        return tl::unexpected(name.error());
    if (!name->isEmpty()) {
        const Antwort<Quelle> standard = quelle(*name);
        if (standard && istMikrofon(*standard))
            return standard;
        // Only a default that no longer exists leads on to the list; a timeout or a lost
        // connection is returned at once.
        if (!standard && standard.error() != PA_ERR_NOENTITY)
            return standard;
    }
    const Antwort<QList<Quelle>> alle = quellen();
    if (!alle)
        return tl::unexpected(alle.error());
    // With a monitor as default and the list monitor, microphone A, microphone B, this returns A.
    for (const Quelle& q : *alle) {
        if (istMikrofon(q))
            return q;
    }
    return tl::unexpected(int(PA_ERR_NOENTITY));
}

} // namespace PulseGeraete
