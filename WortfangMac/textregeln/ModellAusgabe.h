#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What a language model writes around its answer, and what it copies from the examples it was
// shown: removed here, before and after the on-device model runs (steps of the rule-based polish).
namespace PoliturNachbereitung {

// Before the model: up to three hesitation sounds of the language (Textnormalisierung::
// fuellwortMenge) at the start; at least one word always remains. When one was removed, all
// whitespace becomes single blanks.
QString fuehrendeFuellwoerterEntfernen(const QString& text, const QString& sprache);

// After the model: a separator line, an announcement such as "Hier ist der korrigierte Text:",
// bold markers and quotation marks around the whole answer. An announcement is kept when the raw
// transcript itself begins with one (the speaker dictated it). The result is trimmed.
QString vorspannEntfernen(const QString& text, const std::optional<QString>& roh);

// After the model: removes each sentence of the answer that equals a sentence of three or more
// words of the examples, unless the raw transcript shows the speaker said it.
QString nachbereiten(const QString& text, const QStringList& beispiele, const QString& roh);

// Steps, exposed for tests and for the next rules.
bool rohBeginntMitVorspann(const QString& roh);
QString trennlinienEntfernen(const QString& text);
// Every scalar of category P or S becomes one blank.
QString satzzeichenZuLeerzeichen(const QString& text);
// Lower-cased, punctuation and symbols as blanks, words joined by single blanks ("geht's" -> "geht s").
QString abgleichform(const QString& text);
bool mehrheitlichEnthalten(const QString& form, const QSet<QString>& woerter);
QString trennerMitMehrUmbruechen(const QString& vorher, const QString& entfernt);

// Openers that may stand before an announcement, in the order they are tried.
const QStringList& vorspannAuftakte();
// Hesitation sounds and hedge words the post-check ignores in the raw transcript.
const QSet<QString>& fuellLaute();

} // namespace PoliturNachbereitung
