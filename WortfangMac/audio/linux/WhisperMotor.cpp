#include "audio/linux/WhisperMotor.h"

#include "audio/linux/ModellLeser.h"
#include "audio/linux/Rechenlast.h"

#include <QScopeGuard>
#include <QThread>

#include <ggml-backend.h>
#include <whisper.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {

// whisper.cpp and ggml talk a lot on stderr; the application has its own log.
void stillesProtokoll(ggml_log_level, const char*, void*) {}

void protokollStillen()
{
    static std::once_flag einmal;
    std::call_once(einmal, [] { whisper_log_set(stillesProtokoll, nullptr); });
}

bool abbrechen(void* daten)
{
    const auto* flagge = static_cast<const std::atomic<bool>*>(daten);
    return flagge && flagge->load();
}

bool vorDemEncoder(whisper_context*, whisper_state*, void* daten)
{
    return !abbrechen(daten);
}

// What whisper.cpp reports of a run's progress, handed on as a share of the audio.
struct Fortschrittsmelder {
    const WhisperMotor::Fortschritt* fortschritt;
    int prozent = 0;

    void melden() const
    {
        if (fortschritt && *fortschritt)
            (*fortschritt)(prozent / 100.0);
    }
};

void fortschrittGemeldet(whisper_context*, whisper_state*, int prozent, void* daten)
{
    auto* melder = static_cast<Fortschrittsmelder*>(daten);
    melder->prozent = std::clamp(prozent, 0, 100);
    melder->melden();
}

void segmenteFertig(whisper_context*, whisper_state*, int, void* daten)
{
    static_cast<const Fortschrittsmelder*>(daten)->melden();
}

// whisper.cpp gives its abort callback to the CPU backend only for the graphs it computes without
// a scheduler. The encoder and the decoder run through the schedulers of the state, and there it
// looks at the callback only between graphs: a stop waited for the rest of a window's encoder pass,
// tens of seconds on a CPU. So the link wraps whisper.cpp's calls of the scheduler's compute (see
// WortfangMac/CMakeLists.txt): before each graph, the scheduler's backends get the run that this
// thread computes, and ggml asks it after every operation of the graph.
struct Rechenlauf {
    const std::atomic<bool>* abbruch;
    WhisperMotor::Lebenszeichen* lebenszeichen;
};

// Set only while this thread is inside whisper.cpp for a run; the wrapped compute has no other way
// to learn whose graph it computes.
thread_local const Rechenlauf* t_rechenlauf = nullptr;

bool nachJedemSchritt(void* daten)
{
    const auto* lauf = static_cast<const Rechenlauf*>(daten);
    if (lauf->lebenszeichen)
        lauf->lebenszeichen->fetch_add(1, std::memory_order_relaxed);
    return lauf->abbruch && lauf->abbruch->load(std::memory_order_relaxed);
}

} // namespace

extern "C" {

ggml_status __real_ggml_backend_sched_graph_compute(ggml_backend_sched_t sched, ggml_cgraph* graph);

ggml_status __wrap_ggml_backend_sched_graph_compute(ggml_backend_sched_t sched, ggml_cgraph* graph)
{
    const Rechenlauf* lauf = t_rechenlauf;
    for (int i = 0; i < ggml_backend_sched_get_n_backends(sched); ++i) {
        ggml_backend_t backend = ggml_backend_sched_get_backend(sched, i);
        ggml_backend_dev_t geraet = ggml_backend_get_device(backend);
        ggml_backend_reg_t reg = geraet ? ggml_backend_dev_backend_reg(geraet) : nullptr;
        void* setzer = reg ? ggml_backend_reg_get_proc_address(reg, "ggml_backend_set_abort_callback") : nullptr;
        if (setzer)
            reinterpret_cast<ggml_backend_set_abort_callback_t>(setzer)(backend, lauf ? nachJedemSchritt : nullptr,
                                                                        const_cast<Rechenlauf*>(lauf));
    }
    return __real_ggml_backend_sched_graph_compute(sched, graph);
}

} // extern "C"

WhisperMotor::Arbeitsplatz::~Arbeitsplatz()
{
    whisper_free_state(m_zustand);
}

std::unique_ptr<WhisperMotor::Arbeitsplatz> WhisperMotor::arbeitsplatz() const
{
    whisper_state* z = whisper_init_state(m_kontext);
    return z ? std::make_unique<Arbeitsplatz>(z) : nullptr;
}

WhisperMotor::WhisperMotor(whisper_context* kontext)
    : m_kontext(kontext)
{}

WhisperMotor::~WhisperMotor()
{
    whisper_free(m_kontext);
}

tl::expected<std::shared_ptr<WhisperMotor>, QString> WhisperMotor::laden(const QString& pfad,
                                                                         Aufmerksamkeit aufmerksamkeit)
{
    protokollStillen();
    whisper_context_params parameter = whisper_context_default_params();
    parameter.use_gpu = false;
    parameter.flash_attn = aufmerksamkeit != Aufmerksamkeit::klassisch;
    // The reader's threads wait on the file and memory, they do not spin like ggml's: busy cores
    // slow them down less, so the load does not count them.
    const std::unique_ptr<ModellLeser> leser =
        ModellLeser::oeffnen(pfad, std::clamp(QThread::idealThreadCount(), 1, 4));
    if (!leser)
        return tl::unexpected(QStringLiteral("Modelldatei nicht lesbar"));
    whisper_model_loader loader = leser->loader();
    // No state with the weights: each run and each stream makes its own, so one made here would
    // only hold its buffers (tens of MB) for nothing.
    whisper_context* kontext = whisper_init_with_params_no_state(&loader, parameter);
    if (kontext && leser->abgeschnitten()) {
        whisper_free(kontext);
        return tl::unexpected(QStringLiteral("Modelldatei ist unvollständig"));
    }
    if (!kontext)
        return tl::unexpected(QStringLiteral("whisper.cpp kann das Modell nicht lesen"));
    return std::shared_ptr<WhisperMotor>(new WhisperMotor(kontext));
}

bool WhisperMotor::mehrsprachig() const
{
    return whisper_is_multilingual(m_kontext) != 0;
}

int WhisperMotor::audioKontextMax() const
{
    return whisper_n_audio_ctx(m_kontext);
}

int WhisperMotor::promptTokens(const QString& text) const
{
    const QByteArray utf8 = text.toUtf8();
    std::vector<whisper_token> tokens(std::max<qsizetype>(16, utf8.size() + 16));
    int n = whisper_tokenize(m_kontext, utf8.constData(), tokens.data(), int(tokens.size()));
    if (n < 0) {
        tokens.resize(std::size_t(-n));
        n = whisper_tokenize(m_kontext, utf8.constData(), tokens.data(), int(tokens.size()));
    }
    if (n < 0)
        return 0;
    const whisper_token erstesSonderzeichen = whisper_token_eot(m_kontext);
    return int(std::count_if(tokens.begin(), tokens.begin() + n,
                             [erstesSonderzeichen](whisper_token t) { return t < erstesSonderzeichen; }));
}

tl::expected<QStringList, QString> WhisperMotor::transkribieren(const std::vector<float>& proben, const Optionen& o,
                                                                const std::atomic<bool>* abbruch, Arbeitsplatz* platz,
                                                                const Fortschritt& fortschritt,
                                                                Lebenszeichen* lebenszeichen) const
{
    std::unique_ptr<Arbeitsplatz> eigener;
    if (!platz) {
        eigener = arbeitsplatz();
        platz = eigener.get();
    }
    if (!platz)
        return tl::unexpected(QStringLiteral("whisper.cpp: kein Speicher für den Lauf"));
    whisper_state* zustand = platz->zustand();

    whisper_full_params p = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    p.n_threads = std::max(1, o.threads);
    p.print_progress = false;
    p.print_timestamps = false;
    p.print_realtime = false;
    p.print_special = false;
    p.no_context = true;
    p.translate = false;
    p.no_timestamps = o.ohneZeitmarken;
    p.single_segment = o.einSegment;
    p.max_tokens = o.maxTokens;
    p.audio_ctx = std::clamp(o.audioKontext, 0, audioKontextMax());
    const QByteArray sprache = o.sprache ? o.sprache->toUtf8() : QByteArrayLiteral("auto");
    p.language = sprache.constData();
    // whisper.cpp's detect_language means "detect and stop"; "auto" detects and transcribes.
    p.detect_language = false;
    const QByteArray prompt = o.prompt.toUtf8();
    p.initial_prompt = o.prompt.isEmpty() ? nullptr : prompt.constData();
    p.temperature = o.temperatur;
    p.temperature_inc = o.temperaturSchritt;
    p.greedy.best_of = std::max(1, o.kandidaten);
    p.entropy_thold = o.entropieSchwelle;
    p.logprob_thold = o.logProbSchwelle;
    p.no_speech_thold = o.keineSpracheSchwelle;
    p.suppress_blank = o.leerUnterdruecken;
    p.suppress_nst = o.nichtSprachlichesUnterdruecken;
    void* flagge = const_cast<std::atomic<bool>*>(abbruch);
    p.abort_callback = abbrechen;
    p.abort_callback_user_data = flagge;
    p.encoder_begin_callback = vorDemEncoder;
    p.encoder_begin_callback_user_data = flagge;
    Fortschrittsmelder melder{&fortschritt};
    if (fortschritt) {
        p.progress_callback = fortschrittGemeldet;
        p.progress_callback_user_data = &melder;
        p.new_segment_callback = segmenteFertig;
        p.new_segment_callback_user_data = &melder;
    }

    const Rechenlauf lauf{abbruch, lebenszeichen};
    t_rechenlauf = &lauf;
    const auto nachDemLauf = qScopeGuard([] { t_rechenlauf = nullptr; });
    const int status = whisper_full_with_state(m_kontext, zustand, p, proben.data(), int(proben.size()));
    if (abbruch && abbruch->load())
        return tl::unexpected(QStringLiteral("abgebrochen"));
    if (status != 0)
        return tl::unexpected(QStringLiteral("whisper.cpp-Fehler ") + QString::number(status));
    QStringList segmente;
    const int n = whisper_full_n_segments_from_state(zustand);
    for (int i = 0; i < n; ++i)
        segmente.append(QString::fromUtf8(whisper_full_get_segment_text_from_state(zustand, i)));
    return segmente;
}

bool WhisperMotor::kenntSprache(const QString& code)
{
    if (code.isEmpty())
        return false;
    const QByteArray c = code.toUtf8();
    const int id = whisper_lang_id(c.constData());
    // whisper_lang_id also takes full names ("german"); only the short codes count here.
    return id >= 0 && qstrcmp(whisper_lang_str(id), c.constData()) == 0;
}

QStringList WhisperMotor::sprachen()
{
    QStringList codes;
    for (int i = 0; i <= whisper_lang_max_id(); ++i)
        codes.append(QString::fromUtf8(whisper_lang_str(i)));
    return codes;
}

int WhisperMotor::threads(Einsatz einsatz, int kerne, std::optional<double> belegt)
{
    // ggml's workers spin while they wait for each other: on cores that are busy with other work
    // a thread more makes a decode many times slower, not faster (on a machine whose cores were all
    // busy, a tiny-sized model took 12 s for a window on one thread, 50 s on two, more than five
    // minutes on four). So only idle cores count; at most four, as whisper.cpp's own tools choose.
    kerne = std::max(1, kerne);
    const int anteil = einsatz == Einsatz::live ? kerne / 2 : kerne;
    const int frei = belegt ? kerne - int(std::lround(std::max(0.0, *belegt))) : kerne;
    return std::clamp(std::min(anteil, frei), 1, 4);
}

int WhisperMotor::threads(Einsatz einsatz)
{
    if (einsatz == Einsatz::aufnahme) {
        // The recording's run follows the live recogniser of the same dictation, which the
        // one-minute load average still counts for a while after it has stopped: on a machine
        // with cores to spare, every run got a single thread.
        return threads(einsatz, QThread::idealThreadCount(), Rechenlast::fremdBelegt(std::chrono::milliseconds(100)));
    }
    double last[1] = {0.0};
    return threads(einsatz, QThread::idealThreadCount(),
                   getloadavg(last, 1) == 1 ? std::optional<double>(last[0]) : std::nullopt);
}
