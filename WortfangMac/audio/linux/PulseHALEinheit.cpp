#include "audio/linux/PulseHALEinheit.h"

#include "audio/HALKaestchen.h"
#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"

#include <pulse/error.h>
#include <pulse/proplist.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cmath>

namespace {

// How much the sound server collects before it wakes us: a tenth of a second, the level meter's
// own rate (capped at the box's capacity, 4096 frames, about 85 ms at 48 kHz). Nothing during a
// recording needs it sooner; smaller blocks cost a wake-up of this thread and of the delivery
// queue each.
constexpr pa_usec_t blockDauer = 100 * PA_USEC_PER_MSEC;

// How long a wind-down waits on a suspended source for what it made before it was suspended: the
// blocks on their way from a server that answers take milliseconds.
constexpr pa_usec_t ausklangRuhe = 2 * blockDauer;

// The blocks a wind-down asks for: the source hands over what it holds that often, so the last
// words come within milliseconds of the stop rather than a block's time later.
constexpr pa_usec_t ausklangBlock = 10 * PA_USEC_PER_MSEC;

// How long after the stop a stream that sends as it records has surely sent what came before it.
constexpr pa_usec_t ausklangNachlauf = 10 * ausklangBlock;

} // namespace

std::unique_ptr<HALEinheit> PulseHALEinheit::anlegen()
{
    PulseVerbindung& verbindung = PulseVerbindung::geteilt();
    {
        PulseVerbindung::Sperre sperre(verbindung);
        if (!verbindung.bereit())
            return nullptr;
    }
    return std::unique_ptr<HALEinheit>(new PulseHALEinheit(verbindung));
}

PulseHALEinheit::PulseHALEinheit(PulseVerbindung& verbindung)
    : m_verbindung(verbindung)
{}

PulseHALEinheit::~PulseHALEinheit()
{
    lauschenBeenden();
    deinitialisieren();
}

qint32 PulseHALEinheit::geraetSetzen(quint32 geraet)
{
    const auto quelle = PulseGeraete::quelle(geraet);
    if (!quelle)
        return quelle.error();
    m_geraet = geraet;
    m_geraetName = quelle->name;
    return 0;
}

tl::expected<quint32, qint32> PulseHALEinheit::standardEingabe()
{
    const auto mikrofon = PulseGeraete::standardMikrofon();
    if (!mikrofon)
        return tl::unexpected(qint32(mikrofon.error()));
    return mikrofon->index;
}

tl::expected<AudioFormat, qint32> PulseHALEinheit::hardwareFormatLesen()
{
    const auto quelle = PulseGeraete::quelle(m_geraet);
    if (!quelle)
        return tl::unexpected(qint32(quelle.error()));
    m_quellPositionen = quelle->kanalPositionen;
    return quelle->format;
}

qint32 PulseHALEinheit::clientFormatSetzen(const AudioFormat& format)
{
    if (!(format.abtastrate > 0 && format.abtastrate <= double(PA_RATE_MAX)) ||
        std::floor(format.abtastrate) != format.abtastrate)
        return PA_ERR_INVALID;
    m_spec.format = PA_SAMPLE_FLOAT32NE;
    m_spec.rate = quint32(format.abtastrate);
    m_spec.channels = quint8(std::min<quint32>(format.kanaele, PA_CHANNELS_MAX));
    if (!pa_sample_spec_valid(&m_spec) || m_spec.channels != format.kanaele)
        return PA_ERR_INVALID;
    // The source's own positions for our channels, so nothing is remixed.
    pa_channel_map_init(&m_karte);
    if (m_quellPositionen.size() >= m_spec.channels) {
        m_karte.channels = m_spec.channels;
        for (int i = 0; i < m_spec.channels; ++i)
            m_karte.map[i] = pa_channel_position_t(m_quellPositionen[i]);
    } else {
        pa_channel_map_init_extend(&m_karte, m_spec.channels, PA_CHANNEL_MAP_DEFAULT);
    }
    m_ohneUmmischen = false;
    return pa_channel_map_valid(&m_karte) ? 0 : PA_ERR_INVALID;
}

qint32 PulseHALEinheit::kanalkarteSetzen(const std::vector<quint32>& karte)
{
    if (karte.size() != m_spec.channels)
        return PA_ERR_INVALID;
    pa_channel_map neu;
    pa_channel_map_init(&neu);
    neu.channels = m_spec.channels;
    for (std::size_t i = 0; i < karte.size(); ++i) {
        if (karte[i] >= m_quellPositionen.size())
            return PA_ERR_INVALID;
        neu.map[i] = pa_channel_position_t(m_quellPositionen[karte[i]]);
    }
    if (!pa_channel_map_valid(&neu) || !pa_channel_map_compatible(&neu, &m_spec))
        return PA_ERR_INVALID;
    m_karte = neu;
    // The named source channels go 1:1 into ours; the others are left out, not mixed in.
    m_ohneUmmischen = true;
    return 0;
}

qint32 PulseHALEinheit::eingabeRueckrufSetzen(std::shared_ptr<HALKaestchen> kaestchen)
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    int status = 0;
    if (!m_verbindung.bereit(&status))
        return status;
    if (m_strom)
        return PA_ERR_EXIST;
    pa_proplist* eigenschaften = pa_proplist_new();
    pa_proplist_sets(eigenschaften, PA_PROP_MEDIA_ROLE, "production");
    m_strom = pa_stream_new_with_proplist(m_verbindung.kontext(), "Diktat", &m_spec, &m_karte, eigenschaften);
    pa_proplist_free(eigenschaften);
    if (!m_strom)
        return m_verbindung.fehler();
    m_kaestchen = std::move(kaestchen);
    pa_stream_set_read_callback(m_strom, &PulseHALEinheit::lesenRueckruf, this);
    pa_stream_set_state_callback(m_strom, &PulseHALEinheit::stromZustand, this);
    pa_stream_set_suspended_callback(m_strom, &PulseHALEinheit::ausgesetztGeaendert, this);
    return 0;
}

qint32 PulseHALEinheit::maximumFramesSetzen(quint32 frames)
{
    const size_t rahmen = pa_frame_size(&m_spec);
    if (frames == 0 || rahmen == 0)
        return PA_ERR_INVALID;
    m_maxFrames = frames;
    m_puffer.maxlength = quint32(-1);
    m_puffer.tlength = quint32(-1);
    m_puffer.prebuf = quint32(-1);
    m_puffer.minreq = quint32(-1);
    m_puffer.fragsize = quint32(std::min<size_t>(pa_usec_to_bytes(blockDauer, &m_spec), rahmen * frames));
    m_sammlung.assign(std::size_t(frames) * m_spec.channels, 0.0f);
    m_gesammelt = 0;
    return 0;
}

qint32 PulseHALEinheit::initialisieren()
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (!m_strom)
        return PA_ERR_BADSTATE;
    const QByteArray quelle = m_geraetName.toUtf8();
    auto flaggen = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (m_ohneUmmischen)
        flaggen = pa_stream_flags_t(flaggen | PA_STREAM_NO_REMIX_CHANNELS);
    if (pa_stream_connect_record(m_strom, quelle.isEmpty() ? nullptr : quelle.constData(), &m_puffer, flaggen) < 0)
        return m_verbindung.fehler();
    m_verbindung.wartenBis([this] {
        const pa_stream_state_t zustand = pa_stream_get_state(m_strom);
        return zustand == PA_STREAM_READY || !PA_STREAM_IS_GOOD(zustand);
    });
    if (pa_stream_get_state(m_strom) != PA_STREAM_READY) {
        const int status = m_verbindung.fehler();
        return status ? status : PA_ERR_TIMEOUT;
    }
    return 0;
}

void PulseHALEinheit::deinitialisieren()
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (!m_strom)
        return;
    // A wind-down the server never finished is dropped: nobody waits for it any more.
    weckerLoesen();
    m_ausklingend = false;
    m_ausklang = nullptr;
    pa_stream_set_read_callback(m_strom, nullptr, nullptr);
    pa_stream_set_state_callback(m_strom, nullptr, nullptr);
    pa_stream_set_suspended_callback(m_strom, nullptr, nullptr);
    if (pa_stream_get_state(m_strom) != PA_STREAM_UNCONNECTED)
        pa_stream_disconnect(m_strom);
    pa_stream_unref(m_strom);
    m_strom = nullptr;
    m_kaestchen.reset();
    m_gesammelt = 0;
}

qint32 PulseHALEinheit::korken(bool zu)
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (!m_strom || pa_stream_get_state(m_strom) != PA_STREAM_READY)
        return PA_ERR_BADSTATE;
    if (zu) {
        lesen(); // what has arrived still belongs to the recording
    } else {
        m_gesammelt = 0;
        m_gelesen = 0;
        m_beginn = pa_rtclock_now();
        m_letzteDaten = m_beginn;
        m_ausklangStopp.reset();
        m_rueckstand.reset();
        // A source suspended before the stream starts stays so.
        m_ausgesetztSeit.reset();
        if (pa_stream_is_suspended(m_strom) == 1)
            m_ausgesetztSeit = m_beginn;
        pa_stream_set_read_callback(m_strom, &PulseHALEinheit::lesenRueckruf, this);
    }
    struct Ergebnis {
        bool erfolg = false;
    } ergebnis;
    const bool fertig = m_verbindung.abwarten(pa_stream_cork(
        m_strom, zu ? 1 : 0, [](pa_stream*, int erfolg, void* e) { static_cast<Ergebnis*>(e)->erfolg = erfolg != 0; },
        &ergebnis));
    if (zu) {
        // Blocks that were on their way when the stream was corked, then nothing more: the box
        // is flushed right after this, and nothing may follow the flush.
        lesen();
        weitergeben();
        pa_stream_set_read_callback(m_strom, nullptr, nullptr);
        m_gekorkt = true;
    }
    if (!fertig)
        return m_verbindung.fehler() ? m_verbindung.fehler() : PA_ERR_TIMEOUT;
    return ergebnis.erfolg ? 0 : m_verbindung.fehler();
}

qint32 PulseHALEinheit::starten()
{
    return korken(false);
}

void PulseHALEinheit::stoppen()
{
    {
        PulseVerbindung::Sperre sperre(m_verbindung);
        if (m_gekorkt || m_ausklingend)
            return;
    }
    korken(true);
}

void PulseHALEinheit::ausklingen(std::function<void()> fertig)
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (m_ausklingend) {
        // Nobody waits for the rest any more (the source is retired, the program ends): what has
        // come goes on, the rest stays unread.
        if (!fertig)
            ausklangBeenden();
        return;
    }
    m_ausklingend = true;
    m_ausklang = std::move(fertig);
    if (!m_ausklang || !m_strom || m_gekorkt || pa_stream_get_state(m_strom) != PA_STREAM_READY) {
        ausklangBeenden();
        return;
    }
    // What was spoken up to now is what the stream owes; a server that stands still or is busy
    // holds some of it and sends it once it goes on.
    m_ausklangStopp = pa_rtclock_now();
    m_ausklangAusgesetzt = m_ausgesetztSeit.has_value();
    m_ausklangLebt = false;
    lesen();
    ausklangPruefen();
    if (m_ausklingend) {
        pa_buffer_attr klein = m_puffer;
        klein.fragsize = quint32(pa_usec_to_bytes(ausklangBlock, &m_spec));
        if (pa_operation* op = pa_stream_set_buffer_attr(m_strom, &klein, nullptr, nullptr))
            pa_operation_unref(op);
    }
}

void PulseHALEinheit::ausklangPruefen()
{
    if (!m_ausklingend || !m_ausklangStopp)
        return;
    if (m_ausgesetztSeit)
        m_ausklangAusgesetzt = true;
    if (m_ausklangAusgesetzt) {
        // Suspended at the stop or since: it makes nothing more, and what comes once it goes on is
        // after the stop. What it made before is here once the stream has stayed quiet a moment.
        if (!m_ausgesetztSeit) {
            ausklangBeenden(false);
            return;
        }
        const pa_usec_t ruhigSeit = std::max(m_letzteDaten, *m_ausgesetztSeit);
        if (pa_rtclock_now() >= ruhigSeit + ausklangRuhe) {
            ausklangBeenden();
            return;
        }
        weckerStellen(ruhigSeit + ausklangRuhe);
        return;
    }
    // The source made the stop's time since the start, less the stream's gap (what it never made:
    // a stall it did not make up for, a suspension): all of that is owed. A stream that sends as it
    // records again after the stop has sent everything before it (the server sends in order), also
    // where it made nothing for a while across the stop.
    const double gelaufen = double(*m_ausklangStopp - std::min(*m_ausklangStopp, m_beginn)) / double(PA_USEC_PER_SEC);
    const double gemacht = gelaufen - m_rueckstand.value_or(0.0);
    if (m_ausklangLebt || double(m_gelesen) >= gemacht * m_spec.rate)
        ausklangBeenden(false);
}

void PulseHALEinheit::weckerStellen(pa_usec_t wann)
{
    // Without a connection the stream is gone too, and its end ends the wind-down.
    pa_context* kontext = m_verbindung.kontext();
    if (!kontext)
        return;
    if (m_ruheWecker)
        pa_context_rttime_restart(kontext, m_ruheWecker, wann);
    else
        m_ruheWecker = pa_context_rttime_new(kontext, wann, &PulseHALEinheit::ruheAbgelaufen, this);
}

void PulseHALEinheit::weckerLoesen()
{
    if (!m_ruheWecker)
        return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_verbindung.schleife());
    api->time_free(std::exchange(m_ruheWecker, nullptr));
}

void PulseHALEinheit::ruheAbgelaufen(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* selbst)
{
    static_cast<PulseHALEinheit*>(selbst)->ausklangPruefen();
}

void PulseHALEinheit::rueckstandNehmen(pa_usec_t jetzt, quint64 frames)
{
    // After a pause in the stream (a stall, a suspension) its gap may have grown: measured anew.
    const pa_usec_t vorher = m_letzteDaten;
    if (jetzt - std::min(jetzt, vorher) > 3 * blockDauer)
        m_rueckstand.reset();
    m_gelesen += frames;
    m_letzteDaten = jetzt;
    // The time since the start less what came: the gap, plus how late this block is. The least of
    // it is the gap (a stream that sends ahead makes it less, which only asks for more).
    const double rueckstand =
        double(jetzt - std::min(jetzt, m_beginn)) / double(PA_USEC_PER_SEC) - double(m_gelesen) / m_spec.rate;
    m_rueckstand = std::min(rueckstand, m_rueckstand.value_or(rueckstand));
    // A block that comes half its length after the one before, once the stop is a moment past, is
    // sent as it is recorded: the stream has caught up with the stop.
    if (m_ausklingend && m_ausklangStopp && jetzt >= *m_ausklangStopp + ausklangNachlauf &&
        double(jetzt - vorher) / double(PA_USEC_PER_SEC) >= double(frames) / m_spec.rate / 2)
        m_ausklangLebt = true;
}

double PulseHALEinheit::fehlzeit() const
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (m_spec.rate == 0 || m_beginn == 0)
        return 0;
    const pa_usec_t ende = m_ausklangStopp.value_or(pa_rtclock_now());
    const double gelaufen = double(ende - std::min(ende, m_beginn)) / double(PA_USEC_PER_SEC);
    return std::max(0.0, gelaufen - double(m_gelesen) / m_spec.rate);
}

double PulseHALEinheit::seitStart() const
{
    PulseVerbindung::Sperre sperre(m_verbindung);
    if (m_beginn == 0)
        return 0;
    const pa_usec_t jetzt = pa_rtclock_now();
    return double(jetzt - std::min(jetzt, m_beginn)) / double(PA_USEC_PER_SEC);
}

void PulseHALEinheit::ausklangBeenden(bool restLesen)
{
    m_ausklingend = false;
    weckerLoesen();
    if (restLesen)
        lesen();
    weitergeben();
    if (m_strom) {
        pa_stream_set_read_callback(m_strom, nullptr, nullptr);
        // Nothing more is wanted from the server; its answer is not waited for.
        if (!m_gekorkt && pa_stream_get_state(m_strom) == PA_STREAM_READY) {
            if (pa_operation* op = pa_stream_cork(m_strom, 1, nullptr, nullptr))
                pa_operation_unref(op);
        }
    }
    m_gekorkt = true;
    if (const std::function<void()> fertig = std::exchange(m_ausklang, nullptr))
        fertig();
}

void PulseHALEinheit::stromZustand(pa_stream* strom, void* selbst)
{
    auto* einheit = static_cast<PulseHALEinheit*>(selbst);
    // The stream went with its source or the server: nothing more will come for a wind-down.
    if (einheit->m_ausklingend && !PA_STREAM_IS_GOOD(pa_stream_get_state(strom)))
        einheit->ausklangBeenden();
    einheit->m_verbindung.signalisieren();
}

void PulseHALEinheit::ausgesetztGeaendert(pa_stream* strom, void* selbst)
{
    auto* einheit = static_cast<PulseHALEinheit*>(selbst);
    const pa_usec_t jetzt = pa_rtclock_now();
    const int ausgesetzt = pa_stream_is_suspended(strom);
    if (ausgesetzt == 1 && !einheit->m_ausgesetztSeit)
        einheit->m_ausgesetztSeit = jetzt;
    else if (ausgesetzt == 0)
        einheit->m_ausgesetztSeit.reset();
    einheit->ausklangPruefen();
}

void PulseHALEinheit::lauschen(quint32 geraet, std::function<void()> aenderung)
{
    lauschenBeenden();
    m_beobachtung = m_verbindung.quelleBeobachten(geraet, std::move(aenderung));
}

void PulseHALEinheit::lauschenBeenden()
{
    if (m_beobachtung)
        m_verbindung.beobachtungBeenden(std::exchange(m_beobachtung, 0));
}

void PulseHALEinheit::lesenRueckruf(pa_stream*, size_t, void* selbst)
{
    static_cast<PulseHALEinheit*>(selbst)->lesen();
}

void PulseHALEinheit::lesen()
{
    const size_t rahmen = pa_frame_size(&m_spec);
    for (;;) {
        // A wind-down that ended on the way takes nothing more.
        if (!m_strom || !m_kaestchen || m_gekorkt)
            return;
        const size_t lesbar = pa_stream_readable_size(m_strom);
        if (lesbar == 0 || lesbar == size_t(-1))
            return;
        const void* daten = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(m_strom, &daten, &bytes) < 0 || bytes == 0)
            return;
        // No data with a size is a hole in the stream: skipped.
        if (daten)
            sammeln(static_cast<const float*>(daten), quint32(bytes / rahmen));
        rueckstandNehmen(pa_rtclock_now(), bytes / rahmen);
        pa_stream_drop(m_strom);
        ausklangPruefen();
    }
}

void PulseHALEinheit::sammeln(const float* proben, quint32 frames)
{
    const std::size_t kanaele = m_spec.channels;
    const quint32 platz = quint32(m_sammlung.size() / std::max<std::size_t>(kanaele, 1));
    while (frames > 0) {
        if (m_gesammelt == 0 && (frames >= HALKaestchen::mindestFrames || platz == 0)) {
            // A large block goes on as it is, in pieces of at most the maximum frame count.
            const quint32 stueck = std::min(frames, m_maxFrames);
            m_kaestchen->eingeben(proben, stueck);
            proben += std::size_t(stueck) * kanaele;
            frames -= stueck;
            continue;
        }
        const quint32 stueck = std::min(frames, platz - m_gesammelt);
        std::copy_n(proben, std::size_t(stueck) * kanaele, m_sammlung.data() + std::size_t(m_gesammelt) * kanaele);
        m_gesammelt += stueck;
        proben += std::size_t(stueck) * kanaele;
        frames -= stueck;
        if (m_gesammelt >= HALKaestchen::mindestFrames || m_gesammelt == platz)
            weitergeben();
    }
}

void PulseHALEinheit::weitergeben()
{
    if (m_gesammelt == 0 || !m_kaestchen)
        return;
    m_kaestchen->eingeben(m_sammlung.data(), m_gesammelt);
    m_gesammelt = 0;
}
