#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// The user's vocabulary list ("customVocabulary": free text, terms separated by commas or line
// breaks) and what the application learns into it: adding one term (at most 100 terms by this
// road; the user's own text is never cut) and remembering a correction as a replacement rule plus
// its spelling. Two terms are the same when their comparison forms (NFC, lower case under the
// dictation language, NFC) are equal. Every write is reported to the vocabulary sync. Main thread.
namespace Wortschatz {

inline constexpr int obergrenze = 100;

// The outcome of adding a term; the raw values are fixed.
enum class Aufnahme : int {
    aufgenommen = 0,         // appended
    schonVorhanden = 1,      // already there in exactly this spelling
    schreibweiseErsetzt = 2, // there in another spelling, which the new one replaced
    voll = 3,                // new, but the list holds 100 terms or more
    ungueltig = 4,           // empty, or with a comma or a line break
};

// Adds `begriff` to the list stored in `speicher` (the application passes the standard settings).
Aufnahme begriffAufnehmen(const QString& begriff, UserDefaults& speicher);
// Stores the rule `von` -> `zu` (replacing every rule for the same `von`, keeping the first one's
// spoken variants) and adds `zu` to the list; the outcome of that addition, or `ungueltig` when
// either side is empty and nothing was done.
Aufnahme ersetzungMerken(const QString& von, const QString& zu);
// The hint shown under the input after adding `begriff`; none for `schonVorhanden` and `ungueltig`.
std::optional<QString> lernHinweisText(Aufnahme aufnahme, const QString& begriff);

} // namespace Wortschatz
