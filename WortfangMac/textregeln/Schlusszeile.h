#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Two repairs the on-device polish makes around the language model: a dictated closing ("viele
// grüße Tom") that runs on at the end of the last sentence gets a line of its own, and a long
// segment whose model answer lost a word is cut in two before a conjunction near its middle.
namespace PoliturNachbereitung {

// "Ich komme morgen vorbei viele grüße Tom" -> "Ich komme morgen vorbei.\nViele grüße Tom". A closing
// phrase counts only as whole words ("allerliebe grüße" is none) and when at most two words follow
// it; the text is unchanged when the closing already stands on its own line, follows a sentence end
// or a colon, starts the text, or continues the sentence after "und", "sowie" or "and".
QString zeichenDurchgang(const QString& text);

// The two halves (the split word starts the second) of a text of 16 or more words, cut before the
// split word nearest the middle among the words from 30 % to 70 % of the text; none when there is
// no such word. No comma is set or removed.
std::optional<std::pair<QString, QString>> kommaVorKonjunktion(const QString& text);

// The closing phrases in the order they are looked for (lower case).
const QStringList& grussZeilenFormeln();
const QSet<QString>& bindeWoerter();
const QSet<QString>& teilungsWoerter();
const QSet<QString>& nebensatzWoerter();

} // namespace PoliturNachbereitung
