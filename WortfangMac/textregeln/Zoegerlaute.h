#pragma once

#include "textregeln/Bereich.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Two after-steps of the rule-based polish that compare the polished text with the raw transcript:
// hesitation sounds the speaker uttered and the model kept are removed (with the commas, blanks
// and capitals around the gap repaired), and standard German forms are turned back into the
// colloquial ones the speaker used ("habe" -> "hab" when the speaker said "hab" and never "habe").
namespace PoliturNachbereitung {

// Removes up to 16 hesitation sounds of the dictation language (Textnormalisierung::fuellwortMenge)
// that the raw transcript holds as well. Unchanged for a language without hesitation sounds.
QString zoegerlauteEntfernen(const QString& text, const QString& roh, const QString& sprache);
// German only: every standard form of `umgangsformen` whose colloquial form the speaker used (and
// never the standard form) goes back to the colloquial form; a capitalised standard form only at the
// start of the text or of a sentence.
QString umgangsformenAngleichen(const QString& text, const QString& roh, const QString& sprache);

// The first letter upper-cased (full mapping, "ß" -> "SS") when it is the first or second character
// of the text ("„hallo" -> "„Hallo"); otherwise the text unchanged.
QString grossAnfang(const QString& text);

// The text without the hesitation sound at `bereich`: at a sentence start the next word gets a
// capital; inside a sentence a comma survives only where a clause or interjection needs it. None
// when the sound is all the text holds.
std::optional<QString> zoegerlautStreichen(const QString& text, Bereich bereich);
// The text lower-cased and cut into runs of letters ("Hab's" -> "hab", "s").
QStringList kleinWoerter(const QString& text);
// How many of the lower-case words of `text` equal `wort`.
qsizetype wortAnzahl(const QString& text, const QString& wort);

// Spelling variants of hesitation sounds ("ahm" -> "ähm").
const QHash<QString, QString>& zoegerlautSchreibweisen();
// Interjections and greeting words after which a comma stays.
const QSet<QString>& ausrufWoerter();
// Characters after which no comma is set (": ; – — -").
const QSet<QString>& trennzeichenOhneKomma();
// (colloquial, standard) in the order they are applied.
const QList<std::pair<QString, QString>>& umgangsformen();

} // namespace PoliturNachbereitung
