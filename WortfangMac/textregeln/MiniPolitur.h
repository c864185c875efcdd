#pragma once

#include "textregeln/Graphemfolge.h"
#include "textregeln/Segmentierung.h"

#include <QHash>
#include <QList>
#include <QString>

// The rule-based fallback for the language-model polish, and the sentence steps the on-device
// polish runs around the model. `sprache` is the dictation language code ("de-DE"); it chooses
// the locale of capitals, the full-width marks of Chinese and Japanese, and the hesitation words
// and question openings. Pure functions; no input or output, nothing to wait for.
namespace PoliturNachbereitung {

// E-mail mode: the dictation laid out as a letter: the salutation line with a comma, a blank line,
// the body polished sentence by sentence, a blank line and the closing block (closing, name).
// "hallo anna ich komme morgen später viele grüße tom" ->
// "Hallo Anna,\n\nich komme morgen später.\n\nViele Grüße\nTom". The dictation's own line breaks
// become blanks.
QString miniPolitur(const QString& text, const QString& sprache);
// Every other mode: the dictation cut at spoken end words, each segment polished by
// `segmentRegelPolitur`, the segments joined again. The lines after a line that ends with a colon
// are a list and get no mark that was not said, up to a blank line: "Einkaufsliste Doppelpunkt neue
// Zeile Milch neue Zeile Eier" -> "Einkaufsliste:\nMilch\nEier".
QString miniPoliturSaetze(const QString& text, const QString& sprache);
// One segment without a model: every spoken mark the rules know (`alleGesprochenenZeichen`), the
// segment formatted, and a capital after each sentence end and line break inside it, also after a
// full stop spoken right after a digit ("um 8 Punkt bis dann" -> "Um 8. Bis dann.", while "am 8.
// mai" keeps its small letter). An end mark word said twice after a noun group's article, or
// followed by a spoken full stop, keeps the first as the noun ("mach einen Punkt Punkt" -> "Mach
// einen Punkt.", "ein Fragezeichen Punkt" -> "Ein Fragezeichen.").
QString segmentRegelPolitur(const QString& text, const QString& sprache);

// One segment: a spoken end mark at its end ("fragezeichen", "full stop") becomes the mark unless it
// is the noun of a noun group ("das ist ein guter Punkt"), up to
// three leading hesitation sounds go (one word always stays), the first letter is capitalised, and
// a segment without an end mark gets "?" (a short question by its opening words) or ".". A mark
// written right after the end mark word is the recogniser's own: "ich lade dich ein Punkt." ->
// "Ich lade dich ein.".
QString segmentFormatieren(const QString& text, const QString& sprache);
// Joins formatted segments: a "?" or "!" of a segment's `abschluss` replaces its own sentence end,
// its line breaks separate it from the next segment (else one blank).
QString segmenteZusammenfuegen(const QList<Segment>& segmente, const QString& sprache);

// A capital at the start of the text and after every sentence end and line break, under the
// language's locale. A full stop after an abbreviation or a single-letter initial ends no sentence
// ("wir kommen z.B. morgen" keeps "morgen"), nor one with a letter right after it ("win.ini",
// "info@example.com"), nor a "?" or "!" with a letter or digit right after it
// ("beispiel.de/hilfe?seite=2", "abc?def"); a numeral's full stop does ("am 3. mai" -> "Am 3. Mai").
QString schlussSchritt(const QString& text, const QString& sprache);
// A capital after each sentence end inside the text (". ! ? …" before whitespace), for text a model
// already wrote: neither the text's start nor a line start is touched (an e-mail's body goes on in
// lower case after its salutation line), and a full stop right after a number character ends no
// sentence ("der 3. und 4. Punkt").
QString satzanfaengeGross(const QString& text, const QString& sprache);
// Whether the full stop at character `i` ends no sentence: an abbreviation's or an initial's, or one
// inside a word (a letter follows it directly).
bool punktImWort(const Graphemfolge& zeichen, qsizetype i);

// After a salutation: the body's first letter goes back to lower case when the dictated first body
// word began in lower case.
QString anfangNachAnrede(const QString& text, const QString& ersterWort);

// Spoken end marks at the end of a segment (normalised words joined by one blank) and their marks.
const QHash<QString, QString>& gesprocheneSchlusszeichen();

} // namespace PoliturNachbereitung
