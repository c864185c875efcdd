/*
 * Takes one capture unit through its start sequence and winds it down again, turning a failing
 * status into an error that names the step. `starten` picks the device, derives the client format
 * from the hardware format, connects the box and starts the stream. `m_initialisiert`, `m_laeuft`
 * and `m_lauscht` record how far that got, so `stoppen` undoes just what was done. `ausklingen`
 * ends capture without waiting and leaves uninitialising to a later `stoppen`.
 */
#include "audio/HALEingang.h"

#include "audio/AudioSource.h"
#include "grund/LieferSchlange.h"

std::unique_ptr<HALEingang> HALEingang::anlegen(std::unique_ptr<HALEinheit> einheit, Kaestchen::Lieferung lieferung,
                                                LieferSchlange& schlange)
{
    if (!einheit)
        return nullptr;
    auto kaestchen = std::make_shared<Kaestchen>(schlange, std::move(lieferung));
    return std::unique_ptr<HALEingang>(new HALEingang(std::move(einheit), std::move(kaestchen)));
}

HALEingang::HALEingang(std::unique_ptr<HALEinheit> einheit, std::shared_ptr<Kaestchen> kaestchen)
    : m_einheit(std::move(einheit))
    , m_kaestchen(std::move(kaestchen))
{
    // Kept so that `starten` can tell an assigned device from the one the unit came with; a failed
    // read counts as no device.
    m_geraetBeimAnlegen = m_einheit->geraetLesen().value_or(EingabeEinheit::keinGeraet);
}

HALEingang::~HALEingang()
{
    stoppen();
}

std::optional<AudioSourceFehler> HALEingang::starten(std::function<void()> aenderung)
{
    if (m_laeuft)
        return std::nullopt;

    // A device someone assigned after the unit was made stays; otherwise the default microphone.
    quint32 geraet = m_einheit->geraetLesen().value_or(EingabeEinheit::keinGeraet);
    // With device 5 at creation and 5 now, the default is looked up afresh; with 7 now, 7 stays.
    // Assigning the initial device again looks the same as assigning none.
    if (geraet == EingabeEinheit::keinGeraet || geraet == m_geraetBeimAnlegen) {
        const tl::expected<quint32, qint32> standard = m_einheit->standardEingabe();
        if (!standard)
            return AudioSourceFehler::schrittFehler(HALSchritt::standardEingangLesen(), standard.error());
        geraet = *standard;
        if (const qint32 status = m_einheit->geraetSetzen(geraet))
            return AudioSourceFehler::schrittFehler(HALSchritt::standardEingangSetzen(), status);
    }

    const auto hardware = m_einheit->hardwareFormatLesen();
    if (!hardware)
        return AudioSourceFehler::schrittFehler(HALSchritt::hardwareformatLesen(), hardware.error());
    if (!hardware->gueltig())
        return AudioSourceFehler::ungueltigesEingabeformat(hardware->abtastrate, hardware->kanaele);

    // A source with 6 channels at 48000 Hz gives 2 channels at 48000 Hz; a mono source stays mono.
    const AudioFormat client{hardware->abtastrate, std::min<quint32>(hardware->kanaele, 2)};
    if (auto fehler = AudioSource::formatPruefen(client))
        return fehler;

    if (const qint32 status = m_einheit->clientFormatSetzen(client))
        return AudioSourceFehler::schrittFehler(HALSchritt::clientFormatSetzen(), status);
    // Reached only when channels are dropped, so the client has exactly two, fed by the first two
    // of the source.
    if (hardware->kanaele > client.kanaele) {
        if (const qint32 status = m_einheit->kanalkarteSetzen({0, 1}))
            return AudioSourceFehler::schrittFehler(HALSchritt::kanalkarteSetzen(), status);
    }
    if (const qint32 status = m_einheit->eingabeRueckrufSetzen(m_kaestchen))
        return AudioSourceFehler::schrittFehler(HALSchritt::eingabeRueckrufSetzen(), status);
    if (const qint32 status = m_einheit->maximumFramesSetzen(Kaestchen::kapazitaet))
        return AudioSourceFehler::schrittFehler(HALSchritt::maximumFramesPerSliceSetzen(), status);
    // Must come before the stream runs: the input thread reads the format without a lock, and
    // `eingeben` drops blocks while it is unset.
    m_kaestchen->setFormat(client);

    if (const qint32 status = m_einheit->initialisieren())
        return AudioSourceFehler::schrittFehler(HALSchritt::audioUnitInitialize(), status);
    m_initialisiert = true;

    // Registered before the start, so a device change while the stream is starting is reported
    // too.
    lauschen(geraet, std::move(aenderung));

    if (const qint32 status = m_einheit->starten()) {
        // A failed start takes back the listener and the initialisation, so a later `stoppen`
        // finds nothing left to undo.
        lauschenBeenden();
        m_einheit->deinitialisieren();
        m_initialisiert = false;
        return AudioSourceFehler::schrittFehler(HALSchritt::audioOutputUnitStart(), status);
    }

    m_hardwareFormat = *hardware;
    m_clientFormat = client;
    m_laeuft = true;
    return std::nullopt;
}

void HALEingang::stoppen()
{
    if (m_laeuft) {
        // Stopping comes before the flush because the unit hands over its last blocks before it
        // returns; the flush then queues behind them.
        m_einheit->stoppen();
        m_laeuft = false;
        m_kaestchen->leeren();
    }
    if (m_initialisiert) {
        m_einheit->deinitialisieren();
        m_initialisiert = false;
    }
    lauschenBeenden();
}

void HALEingang::ausklingen(std::function<void()> fertig)
{
    // The jobs below capture the box instead of this object, so they can still run after it is
    // destroyed.
    const std::shared_ptr<Kaestchen> kaestchen = m_kaestchen;
    if (!fertig) {
        // Nobody waits for the rest: the unit stops reading at once, what it collected is flushed.
        if (m_laeuft)
            m_einheit->ausklingen(nullptr);
        m_laeuft = false;
        kaestchen->leeren();
        return;
    }
    const auto danach = [kaestchen, fertig = std::move(fertig)] {
        // Queued after the flush on the same queue: it runs once everything is delivered.
        kaestchen->leeren();
        kaestchen->schlange().einreihen(fertig);
    };
    // There is no stream to wait for, but `fertig` still goes through the queue and so runs behind
    // the jobs already there.
    if (!m_laeuft) {
        kaestchen->schlange().einreihen(danach);
        return;
    }
    // With this cleared, a later `stoppen` skips stopping and flushing and goes straight to
    // uninitialising.
    m_laeuft = false;
    m_einheit->ausklingen(danach);
}

void HALEingang::lauschen(quint32 geraet, std::function<void()> aenderung)
{
    // The unit takes one registration at a time, so the previous one has to go first.
    lauschenBeenden();
    m_einheit->lauschen(geraet, aenderung);
    m_listenerBlock = std::move(aenderung);
    m_listenerGeraet = geraet;
    m_lauscht = true;
}

void HALEingang::lauschenBeenden()
{
    if (!m_lauscht)
        return;
    m_einheit->lauschenBeenden();
    m_lauscht = false;
    m_listenerBlock = nullptr;
    m_listenerGeraet = EingabeEinheit::keinGeraet;
}
