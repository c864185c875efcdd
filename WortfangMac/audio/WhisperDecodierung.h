#pragma once

#include "audio/linux/WhisperMotor.h"

#include <QString>
#include <QStringList>

#include <optional>

// How the Whisper engine decodes a recording, and the texts of its diagnosis. Pure.
//
// The decoding table in whisper.cpp's terms: transcribe (no translation), the language or
// detection, greedy at temperature 0 with up to five fallbacks in steps of 0.2 (five candidates
// each), entropy threshold 2.4 (whisper.cpp's stand-in for the compression-ratio threshold),
// log-probability threshold -1.0, no-speech threshold 0.6, timestamps on, no prompt tokens,
// blanks and non-speech tokens not suppressed, special tokens never part of the text.
namespace WhisperDecodierung {

WhisperMotor::Optionen optionen(const std::optional<QString>& sprache, int threads, bool temperaturRueckfall);

// " Fachbegriffe: a, b, c." (with the leading blank); empty for no terms.
QString promptText(const QStringList& begriffe);

// "12.34 s, 56789 B" of a readable recording, else "nicht lesbar (<size> B)" or
// "nicht lesbar (Größe unbekannt)". For the log only.
QString audioDiagnose(const QString& datei);

} // namespace WhisperDecodierung
