#pragma once

#include "audio/CloudTranscriberError.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <tl/expected.hpp>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class Uhr;

namespace HttpAufruf {
struct Netzwarten;
}

// Cloud transcription of a finished recording with the user's own key: ElevenLabs speech-to-text
// for a key with the ElevenLabs prefix, OpenAI audio transcriptions for one with the OpenAI
// prefix. Every failure comes back as a CloudTranscriberError (logged "Cloud-Fehler: …"); the
// call never throws.
//
// Base addresses: https://api.elevenlabs.io and https://api.openai.com, unless the environment
// variables WORTFANG_ELEVENLABS_BASIS / WORTFANG_OPENAI_BASIS name another, read at each call
// (tests point them at fake servers). Only https is accepted, and plain http only to the loopback
// address; anything else falls back to the vendor's address with a log line. A request carries
// the key and so follows a redirect only within its origin (grund/HttpAufruf); server answers reach
// the log only as their masked JSON core.
//
// Runs on the application's main thread (its network session lives there); the upload and the
// wait do not block it.
namespace CloudTranscriber {

// The largest answer read: the transcript of a 20-minute recording is a few hundred kilobytes.
// A larger one is not read further and ends the request ("Cloud-Fehler: Antwort größer als
// 4 MiB"), told as `CloudTranscriberError::antwortZuGross`.
inline constexpr qint64 hoechsteAntwort = 4 * 1024 * 1024;

// The recognised text, trimmed. `fristSekunden` none: `frist(datei)`. The language is not sent.
// A cancelled token ends the call like a passed deadline. `uhr` none: the system clock. The time
// the request spent on the network is added to `netzwarten` when given.
QCoro::Task<tl::expected<QString, CloudTranscriberError>>
transkribiere(QString datei, QString sprache, std::optional<double> fristSekunden = {},
              Abbruch abbruch = Abbruch::nie(), Uhr* uhr = nullptr,
              std::shared_ptr<HttpAufruf::Netzwarten> netzwarten = {});

// The deadline for a file: its size / 80000 + 20 s, at most 90 s (20 s when the size is unknown).
double frist(const QString& datei);

// The vocabulary as sent: "<", ">", CR, LF become blanks, trimmed, empty and case-insensitive
// repeats dropped (first form wins), at most 100 terms.
QStringList begriffe(const QStringList& wortschatz);

// The shared network session (main thread).
QNetworkAccessManager& sitzung();

QUrl elevenLabsBasis();
QUrl openAIBasis();

} // namespace CloudTranscriber
