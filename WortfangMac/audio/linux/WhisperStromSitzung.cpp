/*
 * Turns audio into text while it is still coming in. starten() gets the model and starts a worker
 * thread, where arbeiten() gathers samples in a window, cuts it at pauses or when it is full, has
 * dekodieren() run whisper.cpp on it and hands the text to liefern() as volatile or final.
 * abschliessen() waits until the worker finishes m_ende or the caller aborts. The worker reads
 * model, stream and prompt without a lock, so they have to be set before it starts; m_abbruch and
 * the callback, under m_rueckrufSperre, may change while it runs.
 */
#include "audio/linux/WhisperStromSitzung.h"

#include "audio/WhisperMac.h"
#include "audio/linux/WhisperSprachpaket.h"
#include "grund/Warten.h"
#include "textregeln/Sprachprofil.h"

#include <QCoroSignal>
#include <QFutureWatcher>

#include <algorithm>

WhisperStromSitzung::WhisperStromSitzung(std::shared_ptr<WhisperSprachpaket> paket, QString tag, Takt takt)
    : m_paket(std::move(paket))
    , m_tag(std::move(tag))
    , m_takt(takt)
    , m_jetzt(takt)
{
    // Both are settled once from the tag: the language whisper.cpp is told, and whether liefern()
    // leaves out the space between pieces of text.
    m_whisperSprache = WhisperMac::whisperSprache(m_tag);
    m_ohneLeerzeichen = Sprachprofil(m_tag).schriftbau == Schriftbau::ohneWortgrenzen;
    m_endeZukunft = m_ende.future();
}

WhisperStromSitzung::~WhisperStromSitzung()
{
    // The flag is set before the stream is woken, so that a worker waiting for audio finds it on
    // waking and leaves its loop.
    m_abbruch.store(true);
    if (m_strom)
        m_strom->wecken();
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else
            m_thread.join();
    }
    // No worker was started that could finish the promise, so it is finished here.
    if (!m_gestartet) {
        m_ende.start();
        m_ende.finish();
    }
}

// To be called before starten(), as the worker reads m_prompt without a lock.
QCoro::Task<tl::expected<void, ErkennerFehler>> WhisperStromSitzung::kontextSetzen(QStringList begriffe)
{
    // whisper.cpp keeps the last half of its text context of a prompt; the terms come first.
    m_prompt = begriffe.join(QStringLiteral(", "));
    co_return tl::expected<void, ErkennerFehler>{};
}

QCoro::Task<tl::expected<void, ErkennerFehler>> WhisperStromSitzung::starten(std::shared_ptr<EingabeStrom> eingabe,
                                                                             ErgebnisRueckruf ergebnis)
{
    auto laden = m_paket->modell();
    const auto motor = co_await laden;
    if (!motor)
        co_return tl::unexpected(motor.error());
    // Looked at after the wait: the session may have been cancelled, or started by another call,
    // while the model was loading.
    if (m_abbruch.load() || m_gestartet)
        co_return tl::unexpected(ErkennerFehler::plattform(QStringLiteral("Sitzung beendet")));
    m_motor = *motor;
    m_strom = std::move(eingabe);
    {
        std::lock_guard sperre(m_rueckrufSperre);
        m_rueckruf = std::move(ergebnis);
    }
    m_gestartet = true;
    m_ende.start();
    // Last, because the worker uses the model, the stream, the callback and the started promise
    // right away.
    m_thread = std::thread([this] { arbeiten(); });
    co_return tl::expected<void, ErkennerFehler>{};
}

// A session that never started has nothing to wait for and succeeds at once. Otherwise two events
// compete: outcome 1 is the worker's end, outcome 0 the abort, which cancels the results and also
// counts as success.
QCoro::Task<tl::expected<void, ErkennerFehler>> WhisperStromSitzung::abschliessen(Abbruch abbruch)
{
    if (!m_gestartet)
        co_return tl::expected<void, ErkennerFehler>{};
    if (!m_endeZukunft.isFinished()) {
        auto ziel = std::make_shared<Zielsignal>();
        Zielsignal* z = ziel.get();
        auto* beobachter = new QFutureWatcher<Ende>(z);
        // Connected before setFuture(), so that a future finishing in between is not missed.
        QObject::connect(beobachter, &QFutureWatcherBase::finished, z, [z] { z->melden(1); });
        beobachter->setFuture(m_endeZukunft);
        const quint64 id = abbruch.beiAbbruch(z, [z] { z->melden(0); });
        int ausgang = z->ausgang();
        // The outcome may be known already; a signal emitted before the wait begins would not be
        // seen.
        if (!z->entschieden()) {
            auto ende = qCoro(z, &Zielsignal::fertig);
            ausgang = co_await ende;
        }
        // Removes the abort callback before `ziel` goes, since it holds a bare pointer to it.
        abbruch.loesen(id);
        if (ausgang == 0) {
            ergebnisseAbbrechen();
            co_return tl::expected<void, ErkennerFehler>{};
        }
    }
    co_return m_endeZukunft.result();
}

// Only asks the worker to stop and does not wait for it; the destructor joins the thread.
void WhisperStromSitzung::ergebnisseAbbrechen()
{
    m_abbruch.store(true);
    {
        std::lock_guard sperre(m_rueckrufSperre);
        m_rueckruf = nullptr;
    }
    if (m_strom)
        m_strom->wecken();
}

void WhisperStromSitzung::liefern(const QString& roh, bool endgueltig)
{
    QString text = roh.trimmed();
    // Pieces are joined by their leading space, which languages without word boundaries do not
    // get. Empty text is passed on without one.
    if (!text.isEmpty() && !m_ohneLeerzeichen)
        text.prepend(u' ');
    ErgebnisRueckruf rueckruf;
    {
        std::lock_guard sperre(m_rueckrufSperre);
        if (m_abbruch.load())
            return;
        // Copied under the lock but called outside it, so that the callback may itself call
        // ergebnisseAbbrechen(), which takes the same lock.
        rueckruf = m_rueckruf;
    }
    if (rueckruf)
        rueckruf(Ergebnis{text, endgueltig});
}

WhisperMotor::Optionen WhisperStromSitzung::fensterOptionen(qsizetype proben, const Takt& takt, int audioKontextMax,
                                                            std::optional<QString> sprache, QString prompt)
{
    WhisperMotor::Optionen o;
    o.sprache = std::move(sprache);
    o.temperatur = 0.0f;
    o.temperaturSchritt = 0.0f; // a live result must come in time; no second try
    o.ohneZeitmarken = true;
    o.einSegment = true;
    o.leerUnterdruecken = true;
    o.nichtSprachlichesUnterdruecken = true;
    o.keineSpracheSchwelle = 0.6f;
    o.logProbSchwelle = -1.0f;
    o.entropieSchwelle = 2.4f;
    // Rounded up to whole seconds: 80000 samples give 5 and so 54 tokens, 80001 give 6 and so 60.
    const qint64 sekunden = (qint64(proben) + 15999) / 16000;
    o.maxTokens = int(24 + 6 * sekunden); // a repetition loop ends here
    // One encoder frame covers 320 samples (16000 / 50). 80000 samples need 250 frames, rounded up
    // to a multiple of 64: 256. The pace's own value is the lower limit.
    const int noetig = int((qint64(proben) + 319) / 320);
    o.audioKontext = std::max(takt.audioKontext, ((noetig + 63) / 64) * 64);
    // From the model's maximum on, 0 asks for its full context instead.
    if (o.audioKontext >= audioKontextMax)
        o.audioKontext = 0;
    o.prompt = std::move(prompt);
    o.threads = takt.threads > 0 ? takt.threads : WhisperMotor::threads(WhisperMotor::Einsatz::live);
    return o;
}

// Gives the pace for a worker that has fallen behind. It stays unchanged when no short window is
// set or when that is not shorter than the normal one.
WhisperStromSitzung::Takt WhisperStromSitzung::taktFuer(const Takt& takt, bool imRueckstand)
{
    if (!imRueckstand || takt.kurzesFenster <= 0 || takt.kurzesFenster >= takt.fenster)
        return takt;
    Takt kurz = takt;
    kurz.fenster = takt.kurzesFenster;
    kurz.schnittBereich = std::min(takt.schnittBereich, takt.kurzesFenster / 2);
    // The encoder's cost follows its frames, not the audio: a shorter window only helps with
    // fewer of them.
    const int noetig = int((takt.kurzesFenster + 319) / 320);
    // For a short window of 48000 samples this is 150 frames, rounded up to 192, and never more
    // than the normal pace has. fensterOptionen() raises it again for a window that holds more
    // audio.
    kurz.audioKontext = std::min(takt.audioKontext, ((noetig + 63) / 64) * 64);
    return kurz;
}

// Decodes the first `bis` samples of the window; a `bis` outside it is clamped. An abort during
// the run comes back as an error too, so callers look at m_abbruch to tell it from a failure.
tl::expected<QString, QString> WhisperStromSitzung::dekodieren(const std::vector<float>& proben, qsizetype bis)
{
    bis = std::clamp<qsizetype>(bis, 0, qsizetype(proben.size()));
    std::vector<float> fenster(proben.begin(), proben.begin() + bis);
    // Under a second whisper.cpp gives nothing back; silence after the speech fills it up.
    if (qsizetype(fenster.size()) < m_jetzt.mindestlaenge)
        fenster.resize(std::size_t(m_jetzt.mindestlaenge), 0.0f);

    // Uses the padded length, so that the encoder frames also cover the added silence.
    const WhisperMotor::Optionen o =
        fensterOptionen(qsizetype(fenster.size()), m_jetzt, m_motor->audioKontextMax(), m_whisperSprache, m_prompt);
    // Normally made in arbeiten(); tried again here in case that failed.
    if (!m_arbeitsplatz)
        m_arbeitsplatz = m_motor->arbeitsplatz();
    if (!m_arbeitsplatz)
        return tl::unexpected(QStringLiteral("whisper.cpp: kein Speicher für den Lauf"));
    ++m_dekodierungen;
    // Tells arbeiten() to judge by the next audio it takes whether the worker is keeping up.
    m_nachDekodierung = true;
    const auto segmente = m_motor->transkribieren(fenster, o, &m_abbruch, m_arbeitsplatz.get());
    if (!segmente)
        return tl::unexpected(segmente.error());
    return segmente->join(QString());
}

void WhisperStromSitzung::arbeiten()
{
    // Made while the first second of speech comes in, not when it is to be decoded.
    m_arbeitsplatz = m_motor->arbeitsplatz();
    // `offen` holds the samples not yet settled by a final result and `pause` the speech analysis
    // of the same samples; the two have to change together. `neu` counts the samples since the
    // last volatile decoding.
    std::vector<float> offen;
    SprachPause pause;
    qint64 neu = 0;
    std::optional<QString> volatil;
    qsizetype volatilBis = -1;
    std::optional<ErkennerFehler> fehler;

    // Drops the first `bis` samples, which must lie between 0 and the window's length. What
    // remains is analysed afresh, and the volatile text is forgotten because its position no
    // longer fits.
    auto fensterNehmen = [&](qsizetype bis) {
        offen.erase(offen.begin(), offen.begin() + bis);
        pause.neuBewerten(offen);
        volatil.reset();
        volatilBis = -1;
        neu = 0;
    };
    // The text of the window up to `bis`; the volatile result when it covers exactly that.
    auto endgueltig = [&](qsizetype bis) -> std::optional<QString> {
        if (volatil && volatilBis == bis)
            return volatil;
        const auto r = dekodieren(offen, bis);
        if (!r)
            return std::nullopt;
        return *r;
    };

    while (!m_abbruch.load()) {
        const EingabeStrom::Entnahme e = m_strom->entnehmen(std::chrono::milliseconds(100));
        if (m_abbruch.load())
            break;
        qint64 zulauf = 0;
        for (const PufferRef& p : e.puffer) {
            const float* daten = p->kanal(0);
            offen.insert(offen.end(), daten, daten + p->laenge());
            pause.hinzufuegen(daten, p->laenge());
            neu += p->laenge();
            zulauf += p->laenge();
        }
        // What piled up during a decoding shows whether it took too long. Rounds without audio say
        // nothing, so the judgement waits for the first that brings some.
        if (m_nachDekodierung && zulauf > 0) {
            m_jetzt = taktFuer(m_takt, imRueckstand(m_takt, zulauf));
            m_nachDekodierung = false;
        }
        const qsizetype laenge = qsizetype(offen.size());
        if (e.ende) {
            // A rest without speech is dropped undecoded. A decoding that fails because of an
            // abort is not an error of the session.
            if (pause.sprache()) {
                if (const auto text = endgueltig(laenge))
                    liefern(*text, true);
                else if (!m_abbruch.load())
                    fehler = ErkennerFehler::plattform(QStringLiteral("Whisper konnte den Rest nicht erkennen"));
            }
            break;
        }
        if (pause.sprache() && pause.stilleAmEnde() >= m_jetzt.pause) {
            // The speaker has paused: decode up to the pause plus a little silence. With 64000
            // samples, 12800 of them silent at the end and 3200 to keep, `bis` is 54400.
            const qsizetype bis = std::max<qsizetype>(0, laenge - (pause.stilleAmEnde() - m_jetzt.stilleBehalten));
            // A volatile text that already covers the whole window becomes the final one and saves
            // a decoding.
            const qsizetype gedeckt = volatil && volatilBis == laenge ? laenge : bis;
            if (const auto text = endgueltig(gedeckt))
                liefern(*text, true);
            fensterNehmen(laenge);
        } else if (laenge >= m_jetzt.fenster) {
            if (pause.sprache()) {
                // Full without a pause: cut at the quietest place near the end, so as not to split
                // a word if possible. The samples after the cut stay and open the next window.
                const qsizetype schnitt = SprachPause::leisesteStelle(offen, laenge - m_jetzt.schnittBereich, laenge);
                if (const auto text = endgueltig(schnitt))
                    liefern(*text, true);
                fensterNehmen(schnitt);
            } else {
                fensterNehmen(laenge - m_jetzt.stilleBehalten);
            }
        } else if (!pause.sprache() && laenge > m_jetzt.volatil) {
            // Silence is cleared early, without decoding. A short tail stays, so that speech
            // beginning there keeps its onset.
            fensterNehmen(laenge - m_jetzt.stilleBehalten);
        } else if (pause.sprache() && neu >= m_jetzt.volatil) {
            // Decodes the whole window again, not just the new samples, so each volatile text
            // replaces the one before.
            if (const auto r = dekodieren(offen, laenge)) {
                volatil = *r;
                volatilBis = laenge;
                liefern(*r, false);
            }
            // Reset after a failure too, so the next try waits for as much new audio again.
            neu = 0;
        }
    }
    if (fehler)
        m_ende.addResult(tl::unexpected(*fehler));
    else
        m_ende.addResult(Ende{});
    // The result has to be added before this, as abschliessen() reads it once the future is
    // finished. A cancelled run ends without an error.
    m_ende.finish();
}
