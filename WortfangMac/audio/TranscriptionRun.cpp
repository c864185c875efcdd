/*
 * Carries one dictation from its audio buffers to the final text. `start` opens a stream and hands
 * it to the session, `feed` converts buffers into that stream, and the results callback gathers
 * the text while passing each new state to the live handler. `finish` closes the stream and waits
 * for the last results; `cancel` stops without waiting. The coroutines hold the shared state
 * themselves, so it outlives the run object if a task is still pending. Buffers fed before `start`
 * or after the end are dropped.
 */
#include "audio/TranscriptionRun.h"

#include "audio/BufferConverter.h"
#include "audio/SprachErkenner.h"
#include "audio/Spracherkennung.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "textregeln/Grapheme.h"

#include <QElapsedTimer>
#include <QMutex>

namespace {

constexpr qsizetype kontextGrenze = 100;

// Elapsed milliseconds, cut toward zero.
QString millis(const QElapsedTimer& uhr)
{
    return QString::number(uhr.nsecsElapsed() / 1000000);
}

// What the feed, the results and the controller share; guarded by `feedLock`. The results
// callback holds only this, never the session, so the last reference to the session is always
// dropped on the controller's side.
struct Geteilt {
    QMutex feedLock;
    std::optional<AudioFormat> analyzerFormat;
    std::shared_ptr<EingabeStrom> inputBuilder;
    // The gate for results: opened before the session starts and closed on cancelling, on a failed
    // start and after finishing. Results arriving while it is closed change nothing and do not
    // reach the handler.
    bool resultsAktiv = false;
    // Final text only grows, while the volatile part is replaced by each new guess and cleared by
    // a final result. " Hallo" and then a final " Hallo Welt." leave just the latter.
    QString finalizedText;
    QString volatileText;

    QString gesamt() const { return finalizedText + volatileText; }
    // Under `feedLock`: no further buffer reaches the analyzer. Returns the stream that was fed.
    std::shared_ptr<EingabeStrom> zufuhrSchliessen()
    {
        analyzerFormat.reset();
        return std::exchange(inputBuilder, nullptr);
    }
};

} // namespace

struct TranscriptionRun::Zustand {
    QString tag;
    // Declared before the session, so it is destroyed after it.
    std::shared_ptr<SprachErkenner> erkenner;
    std::unique_ptr<ErkennerSitzung> sitzung;
    std::shared_ptr<Geteilt> geteilt = std::make_shared<Geteilt>();
    QMutex konverterSperre;
    BufferConverter converter;

    void abbrechen()
    {
        std::shared_ptr<EingabeStrom> strom;
        bool hatteErgebnisse = false;
        {
            // Only the state is changed under the lock. The calls into stream and session follow
            // after its release, because the results callback needs the same lock. Since the
            // stream and the flag are taken out here, a second call, such as the destructor's
            // after `cancel`, finds nothing left to do.
            QMutexLocker sperre(&geteilt->feedLock);
            strom = geteilt->zufuhrSchliessen();
            hatteErgebnisse = std::exchange(geteilt->resultsAktiv, false);
        }
        if (strom)
            strom->beenden();
        if (hatteErgebnisse && sitzung)
            sitzung->ergebnisseAbbrechen();
    }

    QString text() const
    {
        QMutexLocker sperre(&geteilt->feedLock);
        // Trimmed only on the way out: the pieces bring their own leading spaces, which separate
        // the words when they are joined.
        return geteilt->gesamt().trimmed();
    }
};

TranscriptionRun::TranscriptionRun(const QString& locale)
    : d(std::make_shared<Zustand>())
{
    d->tag = Spracherkennung::bcp47(locale);
    // The run keeps the recogniser it began with, even if another one is put in place later.
    d->erkenner = SprachErkenner::aktiv();
    d->sitzung = d->erkenner->sitzung(d->tag);
}

TranscriptionRun::~TranscriptionRun()
{
    d->abbrechen();
}

QString TranscriptionRun::sprache() const
{
    return d->tag;
}

namespace {

QCoro::Task<tl::expected<void, ErkennerFehler>> starten(std::shared_ptr<TranscriptionRun::Zustand> z,
                                                        TranscriptionRun::LiveText handler);
QCoro::Task<tl::expected<QString, ErkennerFehler>> abschliessen(std::shared_ptr<TranscriptionRun::Zustand> z,
                                                                Abbruch abbruch);

} // namespace

// The public entries are plain functions that hand over to coroutines: g++ 12 destroys an
// argument that a caller's co_await expression converts (a lambda into the handler) twice when it
// is a coroutine's parameter.
QCoro::Task<tl::expected<void, ErkennerFehler>> TranscriptionRun::start(LiveText handler)
{
    return starten(d, std::move(handler));
}

QCoro::Task<tl::expected<QString, ErkennerFehler>> TranscriptionRun::finish(Abbruch abbruch)
{
    return abschliessen(d, std::move(abbruch));
}

namespace {

QCoro::Task<tl::expected<void, ErkennerFehler>> starten(std::shared_ptr<TranscriptionRun::Zustand> z,
                                                        TranscriptionRun::LiveText handler)
{
    const std::optional<AudioFormat> format = z->erkenner->besteAudioFormat();
    if (!format)
        co_return tl::unexpected(ErkennerFehler::aus(TranscriberError::audioFormatUnavailable));

    auto strom = std::make_shared<EingabeStrom>();
    {
        // Stream and gate are ready before the first wait, so `feed` can already deliver while the
        // vocabulary is being set, and the session's first result is not lost.
        QMutexLocker sperre(&z->geteilt->feedLock);
        z->geteilt->analyzerFormat = format;
        z->geteilt->inputBuilder = strom;
        z->geteilt->resultsAktiv = true;
    }

    // A callback that fires after the state is gone ends quietly.
    std::weak_ptr<Geteilt> schwach = z->geteilt;
    ErkennerSitzung::ErgebnisRueckruf ergebnisse = [schwach,
                                                    handler = std::move(handler)](const ErkennerSitzung::Ergebnis& e) {
        const std::shared_ptr<Geteilt> g = schwach.lock();
        if (!g)
            return;
        QString live;
        {
            QMutexLocker sperre(&g->feedLock);
            if (!g->resultsAktiv)
                return;
            if (e.endgueltig) {
                g->finalizedText += e.text;
                g->volatileText.clear();
            } else {
                g->volatileText = e.text;
            }
            // The text is copied under the lock and the handler called outside it. The lock is not
            // recursive, so a handler that calls `feed` or `cancel` would otherwise block itself.
            live = g->gesamt();
        }
        if (handler)
            handler(live);
    };

    const QStringList wortschatz = Einstellungen::eigenerWortschatz();
    QElapsedTimer uhr;
    if (!wortschatz.isEmpty()) {
        // Only the first 100 terms are passed on; the rest of a longer list is left out.
        const QStringList begriffe = wortschatz.mid(0, kontextGrenze);
        uhr.start();
        // A failed priming is no reason not to recognise; the run goes on without it.
        auto priming = z->sitzung->kontextSetzen(begriffe);
        co_await priming;
        DiagnoseLog::schreiben(QStringLiteral("Priming: setContext ") + millis(uhr) + QStringLiteral(" ms (") +
                               QString::number(begriffe.size()) + QStringLiteral(" Begriffe)"));
    }
    uhr.start();
    auto anlauf = z->sitzung->starten(strom, std::move(ergebnisse));
    const tl::expected<void, ErkennerFehler> gestartet = co_await anlauf;
    if (!gestartet) {
        {
            // Undoes the opening above, so buffers that still arrive are dropped instead of piling
            // up in a stream nobody reads.
            QMutexLocker sperre(&z->geteilt->feedLock);
            z->geteilt->resultsAktiv = false;
            z->geteilt->zufuhrSchliessen();
        }
        z->sitzung->ergebnisseAbbrechen();
        co_return gestartet;
    }
    DiagnoseLog::schreiben(
        QStringLiteral("Priming: analyzer.start ") + millis(uhr) + QStringLiteral(" ms (Wörterbuch ") +
        (wortschatz.isEmpty() ? QStringLiteral("leer") : QStringLiteral("aktiv")) + QStringLiteral(")"));
    co_return tl::expected<void, ErkennerFehler>{};
}

QCoro::Task<tl::expected<QString, ErkennerFehler>> abschliessen(std::shared_ptr<TranscriptionRun::Zustand> z,
                                                                Abbruch abbruch)
{
    std::shared_ptr<EingabeStrom> strom;
    {
        // Only the feed is closed here. The gate for results stays open, because the session
        // delivers its last results while it finishes; closing it now would lose the end of the
        // dictation.
        QMutexLocker sperre(&z->geteilt->feedLock);
        strom = z->geteilt->zufuhrSchliessen();
    }
    if (strom)
        strom->beenden();

    auto abschluss = z->sitzung->abschliessen(abbruch);
    const tl::expected<void, ErkennerFehler> abgeschlossen = co_await abschluss;
    {
        QMutexLocker sperre(&z->geteilt->feedLock);
        z->geteilt->resultsAktiv = false;
    }
    if (abgeschlossen)
        co_return z->text();

    z->sitzung->ergebnisseAbbrechen();
    // A failed ending does not throw away what was recognised. The error is returned only if there
    // is no text at all; otherwise the caller gets the text, volatile part included, as a success.
    const QString text = z->text();
    if (text.isEmpty())
        co_return tl::unexpected(abgeschlossen.error());
    DiagnoseLog::schreiben(QStringLiteral("finish(): Abschluss-Fehler, ") + QString::number(Grapheme::anzahl(text)) +
                           QStringLiteral(" Zeichen gerettet"));
    co_return text;
}

} // namespace

void TranscriptionRun::feed(const PufferRef& puffer)
{
    if (!puffer)
        return;
    // Format and stream are copied under the lock and the conversion runs outside it, so results
    // do not have to wait for the resampling.
    std::optional<AudioFormat> format;
    std::shared_ptr<EingabeStrom> strom;
    {
        QMutexLocker sperre(&d->geteilt->feedLock);
        format = d->geteilt->analyzerFormat;
        strom = d->geteilt->inputBuilder;
    }
    if (!format || !strom)
        return;
    // One converter keeps the resampler's history, so buffers go through it one at a time and
    // in the order they came.
    QMutexLocker sperre(&d->konverterSperre);
    auto umgewandelt = d->converter.convert(puffer, *format);
    // A buffer that cannot be converted is skipped and the run goes on.
    if (!umgewandelt)
        return;
    strom->liefern(std::move(*umgewandelt));
}

void TranscriptionRun::cancel()
{
    d->abbrechen();
}

QString TranscriptionRun::cancelAndSalvageText()
{
    // Cancelling comes first: with the gate closed no result can change the text any more. What is
    // returned includes the volatile part.
    d->abbrechen();
    return d->text();
}
