/*
 * Answers questions about microphones from the sound server's sources and applies the user's
 * choice to an audio source. Sources pass through `alsGeraet`, which drops those that are not
 * microphones and derives the transport from their properties; the lookups by id, by UID and for
 * the default build on it. `eingabegeraetSetzen` assigns a chosen device and checks the result,
 * while `rueckfallGeraet` picks a substitute. No device list is kept between calls, so a result
 * can be outdated once a device comes or goes.
 */
#include "audio/MacAudio.h"

#include "audio/AudioSource.h"
#include "audio/DeckelSensor.h"
#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <cmath>

namespace {

// Filters and converts in one step: an empty result means `istMikrofon` rejected the source.
std::optional<MacAudioGeraet> alsGeraet(const PulseGeraete::Quelle& q)
{
    if (!PulseGeraete::istMikrofon(q))
        return std::nullopt;
    return MacAudioGeraet{q.index, q.name, q.beschreibung,
                          MacAudio::transportAus(q.eigenschaften.value("device.bus"),
                                                 q.eigenschaften.value("device.form_factor"),
                                                 q.eigenschaften.value("device.class"))};
}

} // namespace

namespace MacAudio {

// The order of the tests decides. Bluetooth wins over the form factor, and an internal form factor
// wins over the remaining buses, so a source on "pci" marked "internal" counts as built-in and not
// as PCI. The class matters only when neither the bus nor the form factor matched.
quint32 transportAus(const QString& bus, const QString& formFaktor, const QString& klasse)
{
    if (bus == u"bluetooth")
        return Transport::bluetooth;
    if (formFaktor == u"internal")
        return Transport::eingebaut;
    if (bus == u"usb")
        return Transport::usb;
    if (bus == u"pci")
        return Transport::pci;
    if (bus == u"firewire")
        return Transport::firewire;
    if (bus == u"thunderbolt")
        return Transport::thunderbolt;
    if (klasse == u"abstract" || klasse == u"filter")
        return Transport::virtuell;
    return Transport::unbekannt;
}

QList<quint32> geraeteIDs()
{
    // Holds the index of every source, including those `eingabeGeraete` leaves out. A failed query
    // gives an empty list.
    QList<quint32> ids;
    if (const auto quellen = PulseGeraete::quellen()) {
        for (const auto& q : *quellen)
            ids.append(q.index);
    }
    return ids;
}

QList<MacAudioGeraet> eingabeGeraete()
{
    QList<MacAudioGeraet> geraete;
    // A failed query and a machine without microphones look the same to the caller: both give an
    // empty list.
    if (const auto quellen = PulseGeraete::quellen()) {
        for (const auto& q : *quellen) {
            if (auto g = alsGeraet(q))
                geraete.append(*g);
        }
    }
    return geraete;
}

std::optional<MacAudioGeraet> geraet(quint32 id)
{
    const auto q = PulseGeraete::quelle(id);
    return q ? alsGeraet(*q) : std::nullopt;
}

std::optional<MacAudioGeraet> geraet(const QString& uid)
{
    // Searches microphones only, so the UID of another kind of source is not found.
    const auto geraete = eingabeGeraete();
    for (const auto& g : geraete) {
        if (g.uid == uid)
            return g;
    }
    return std::nullopt;
}

std::optional<MacAudioGeraet> standardEingabe()
{
    const auto mikrofon = PulseGeraete::standardMikrofon();
    return mikrofon ? alsGeraet(*mikrofon) : std::nullopt;
}

std::optional<QString> textEigenschaft(quint32 id, const QByteArray& eigenschaft)
{
    const auto q = PulseGeraete::quelle(id);
    // A missing property gives nothing, while one that is present but empty gives an empty string.
    if (!q || !q->eigenschaften.contains(eigenschaft))
        return std::nullopt;
    return q->eigenschaften.value(eigenschaft);
}

std::optional<QString> gewaehlteMikrofonUID(const UserDefaults& einstellungen)
{
    const auto uid = Einstellung::macMikrofonUID.gespeichert(einstellungen);
    // An empty stored value counts as no choice, so callers need not test for it.
    if (!uid || uid->isEmpty())
        return std::nullopt;
    return uid;
}

std::optional<QString> gewaehlteMikrofonUID()
{
    return gewaehlteMikrofonUID(Einstellung::speicher());
}

void geraeteBeobachten(std::function<void()> handler)
{
    int status = 0;
    // A failed registration is only logged; the caller is not told that its handler will not run.
    if (!PulseVerbindung::geteilt().geraeteBeobachten(std::move(handler), &status))
        DiagnoseLog::schreiben(QStringLiteral("MacAudio: Geräte-Beobachter nicht registriert (Status ") +
                               QString::number(status) + u')');
}

bool deckelGeschlossen()
{
    return DeckelSensor::aktiv()->geschlossen();
}

std::optional<MacAudioGeraet> eingebautesMikrofon()
{
    // A closed lid rules out the built-in microphone, so the sources are not even queried.
    if (deckelGeschlossen())
        return std::nullopt;
    const auto geraete = eingabeGeraete();
    for (const auto& g : geraete) {
        if (g.transport == Transport::eingebaut)
            return g;
    }
    return std::nullopt;
}

std::optional<double> nominaleAbtastrate(quint32 id)
{
    const auto q = PulseGeraete::quelle(id);
    // Rejects NaN, infinity, zero and negative rates, so a returned rate can be used as a divisor.
    if (!q || !std::isfinite(q->format.abtastrate) || q->format.abtastrate <= 0)
        return std::nullopt;
    return q->format.abtastrate;
}

// Returns true without touching the source when no UID is given or no microphone has it. False
// means an assignment was due and did not take hold; the reason is then in the log.
bool eingabegeraetSetzen(const std::optional<QString>& uid, AudioSource& quelle)
{
    if (!uid)
        return true;
    const auto gewaehlt = geraet(*uid);
    if (!gewaehlt)
        return true;
    EingabeEinheit* einheit = quelle.eingabeEinheit();
    if (!einheit) {
        DiagnoseLog::schreiben(
            QStringLiteral("MacAudio: keine Eingabe-AudioUnit — Gerätewahl greift nicht, Systemstandard nimmt auf"));
        return false;
    }
    if (const qint32 status = einheit->geraetSetzen(gewaehlt->id)) {
        DiagnoseLog::schreiben(QStringLiteral("MacAudio: Gerätewahl fehlgeschlagen (Status ") +
                               QString::number(status) + QStringLiteral(") — Systemstandard bleibt"));
        return false;
    }
    // Status 0 alone does not prove that the device was taken, so it is read back and compared. If
    // reading fails, the reported success stands.
    const auto gelesen = einheit->geraetLesen();
    if (!gelesen)
        return true;
    if (*gelesen != gewaehlt->id) {
        DiagnoseLog::schreiben(QStringLiteral("MacAudio: Gerätewahl still verpufft (gesetzt ") +
                               QString::number(gewaehlt->id) + QStringLiteral(", AUHAL meldet ") +
                               QString::number(*gelesen) + QStringLiteral(") — Systemstandard nimmt auf"));
        return false;
    }
    return true;
}

const QSet<quint32>& rueckfallTransporte()
{
    // Bluetooth, virtual and unknown transports are absent, so the fallback does not switch to
    // such a device.
    static const QSet<quint32> transporte{Transport::eingebaut, Transport::usb, Transport::thunderbolt, Transport::pci,
                                          Transport::firewire};
    return transporte;
}

// A built-in microphone wins wherever it stands in the list; otherwise the first other permitted
// device is taken. For a USB device followed by the built-in one, an open lid gives the built-in
// one and a closed lid the USB device. If the USB device is also in `ueberspringen`, a closed lid
// leaves nothing.
std::optional<MacAudioGeraet> rueckfallWahl(const QList<MacAudioGeraet>& geraete, const QSet<QString>& ueberspringen,
                                            bool deckelZu)
{
    std::optional<MacAudioGeraet> erstes;
    for (const auto& g : geraete) {
        if (!rueckfallTransporte().contains(g.transport) || ueberspringen.contains(g.uid))
            continue;
        if (g.transport == Transport::eingebaut) {
            if (deckelZu)
                continue;
            return g;
        }
        if (!erstes)
            erstes = g;
    }
    return erstes;
}

std::optional<MacAudioGeraet> rueckfallGeraet(const QSet<QString>& ueberspringen)
{
    // The lid state is read here and passed in, so `rueckfallWahl` depends on its arguments alone
    // and can be run without sensor or server.
    const bool deckelZu = deckelGeschlossen();
    return rueckfallWahl(eingabeGeraete(), ueberspringen, deckelZu);
}

} // namespace MacAudio
