/*
 * Holds the single recogniser that the process shares and builds it at the first request. Both
 * entries take the same lock around the same slot, so two threads asking at once get one object. A
 * replacement changes only what later callers receive; whoever already holds the old pointer keeps
 * that recogniser alive.
 */
#include "audio/SprachErkenner.h"

#include "audio/SkriptErkenner.h"
#include "audio/linux/WhisperStromErkenner.h"
#include "grund/DiagnoseLog.h"

#include <mutex>

namespace {

std::mutex& sperre()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<SprachErkenner>& eingesetzt()
{
    static std::shared_ptr<SprachErkenner> e;
    return e;
}

std::shared_ptr<SprachErkenner> standard()
{
    const QString skript = qEnvironmentVariable("WORTFANG_ERKENNER_SKRIPT");
    if (!skript.isEmpty()) {
        if (auto s = SkriptErkenner::ausDatei(skript)) {
            DiagnoseLog::schreiben(QStringLiteral("Spracherkennung: Skript statt Mikrofon-Erkennung"));
            return s;
        }
        DiagnoseLog::schreiben(QStringLiteral("Spracherkennung: Skript nicht lesbar — Whisper bleibt"));
    }
    return std::make_shared<WhisperStromErkenner>();
}

} // namespace

std::shared_ptr<SprachErkenner> SprachErkenner::aktiv()
{
    std::lock_guard halter(sperre());
    // An empty slot, also after `ersetzen(nullptr)`, builds the default anew and reads the
    // environment again.
    if (!eingesetzt())
        eingesetzt() = standard();
    return eingesetzt();
}

std::shared_ptr<SprachErkenner> SprachErkenner::ersetzen(std::shared_ptr<SprachErkenner> neu)
{
    std::lock_guard halter(sperre());
    return std::exchange(eingesetzt(), std::move(neu));
}
