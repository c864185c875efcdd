#pragma once

#include "grund/DictationMode.h"

#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// Accessors for the settings that several subsystems share. Each reads the standard domain at the
// moment of the call and fixes the key's type and default; nothing is cached.
namespace Einstellungen {

// "und" when "languageCode" is missing and "spracheUnbestimmt" is on; else the argument.
QString spracheOderUnbestimmt(const QString& sprachCode);
// The stored "languageCode", "de-DE" when missing.
QString sprachCode();
// "dictation_mode" as stored (also when empty or unknown), else the legacy "mode", else "message".
QString diktatModus();
QString customStyle();
QString styleAddon(DictationMode modus);
QString stilFuerModus(DictationMode modus);
QString stilText(DictationMode modus);
// "customVocabulary" split at commas and line breaks, trimmed, empty pieces dropped, in order.
QStringList eigenerWortschatz();
// The same split of any vocabulary text.
QStringList wortschatzBegriffe(const QString& text);
// What separates the terms of a vocabulary text: a comma or any line break (LF, CR, U+2028, U+2029).
bool istWortschatzTrenner(QChar c);
// The user's key for cloud recognition: the first of "cloud-asr-api-key" and "cleanup-api-key"
// that has the form of an OpenAI or ElevenLabs key.
std::optional<QString> openAISchluessel();
QString cloudTranscribeModel();
QString cleanupGeminiModel();

// The local language-model server of the on-device route (an OpenAI-compatible server such as
// llama-server, Ollama or LM Studio): "lokalesModellAdresse" (its base address, e.g.
// "http://127.0.0.1:8080"; empty: none set, nothing is sent anywhere) and "lokalesModellName" (the
// model it should use; empty: the server's first).
QString lokalesModellAdresse();
QString lokalesModellName();

// The WebDAV folder of the vocabulary sync: "webdavAdresse" (the folder's address; empty: none set)
// and "webdavBenutzer" (the login name). Its password lives in the keychain (Keychain::webdavKonto).
QString webdavAdresse();
QString webdavBenutzer();

// Normalises stored mode values from the German names of older versions to mode ids. Guarded by
// two once-flags; runs at most once per process (the first accessor that needs ids calls it).
void modusKennungenMigrieren();
// The migration itself on two explicit stores (both the standard domain in the application).
// Returns whether anything changed.
bool kennungenMigrieren(UserDefaults& speicher, UserDefaults& prozessSpeicher);

// Whether a key has the published form of an OpenAI secret key / ElevenLabs key / Google API key.
bool istOpenAISchluessel(const QString& schluessel);
bool istElevenLabsSchluessel(const QString& schluessel);
bool istGoogleSchluessel(const QString& schluessel);

} // namespace Einstellungen

// The privacy page on the maker's site; none while no site is configured.
namespace Datenschutz {
std::optional<QString> link();
}
