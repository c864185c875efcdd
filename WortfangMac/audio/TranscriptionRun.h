#pragma once

#include "audio/AudioPuffer.h"
#include "audio/ErkennerFehler.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>

// One run of the on-device recogniser, made for every dictation and never reused. It produces the
// live text while the microphone records, the text of the dictation when the on-device engine is
// chosen, and the fallback when Whisper or the cloud fails.
//
// Use: construct with the dictation's locale ("de_DE" or "de-DE"), await `start` with a handler
// for the live text, call `feed` for every captured buffer, then at the end either await `finish`
// (raced against a deadline of the caller's) or take `cancelAndSalvageText`, or `cancel`.
//
// Threads: `start`, `finish`, `cancel` and `cancelAndSalvageText` on the caller's thread (the
// main thread); `feed` on any thread (the audio delivery thread), it never blocks on the
// recogniser; the live-text handler is called on the recogniser's own thread, never the main
// thread. The run may be destroyed at any time, also while `finish` is awaited: the coroutines
// keep what they need alive. Destroying it cancels it.
//
// The live text is always the final results joined in arrival order, directly followed by the
// latest volatile result. Each result brings its own leading blank.
class TranscriptionRun {
public:
    using LiveText = std::function<void(const QString& liveText)>;

    explicit TranscriptionRun(const QString& locale);
    ~TranscriptionRun();
    TranscriptionRun(const TranscriptionRun&) = delete;
    TranscriptionRun& operator=(const TranscriptionRun&) = delete;

    // Primes the recogniser with the first 100 terms of the user's vocabulary (log lines
    // "Priming: …") and starts it. Fails with TranscriberError::audioFormatUnavailable or the
    // recogniser's start error; the run then accepts no buffers.
    QCoro::Task<tl::expected<void, ErkennerFehler>> start(LiveText handler);

    // Converts the buffer to the recogniser's format and hands it on. Ignored before `start`,
    // once `finish` has begun, after `cancel` and after a failed start. Conversion errors drop the
    // buffer silently.
    void feed(const PufferRef& puffer);

    // Ends the input, lets the recogniser finish through the end of it and returns the text
    // (finals and pending volatile text, trimmed). When finishing fails it returns what was
    // recognised (log line "finish(): Abschluss-Fehler, <n> Zeichen gerettet"), or the error when
    // nothing was. A cancelled token stops the results and returns what is there at once.
    QCoro::Task<tl::expected<QString, ErkennerFehler>> finish(Abbruch abbruch = Abbruch::nie());

    // Ends the input and the results without waiting. Safe at any time and more than once.
    void cancel();
    // `cancel`, then the text recognised so far, trimmed. Gives the same text when called again.
    QString cancelAndSalvageText();

    // The run's BCP 47 tag ("de-DE").
    QString sprache() const;

    struct Zustand;

private:
    std::shared_ptr<Zustand> d;
};
