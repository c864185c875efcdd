#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// Punctuation and layout spoken as words ("Fragezeichen", "neue Zeile", "Komma", "question mark")
// turned into the marks they name; steps of the rule-based polish.
namespace PoliturNachbereitung {

// Replaces the spoken phrases of `gesprocheneZeichen` (German and English, whatever the dictation
// language) where they start the text or follow whitespace and are followed by the end, whitespace
// or ". , ! ? ; :". A mark the recogniser wrote right after the phrase (". , ;") gives way to it.
// A phrase that is the noun of a noun group stays ("ein großes Fragezeichen", `zeichenwortIstNomen`).
// Blanks and tabs around every line break of the text are removed as well.
QString gesprocheneSatzzeichen(const QString& text);

// A spoken German "komma" becomes a comma, only for German and only when the raw transcript holds
// the word (so a model's own use of it is left alone): "ich komme komma aber" -> "ich komme, aber",
// "Ja. Komma und" -> "Ja, und". After an article or preposition ("ein komma fehlt") the word is
// the noun and stays, unless a clause begins after it (`kommaIstNomen`).
QString gesprochenesKomma(const QString& text, const QString& roh, const QString& sprache);

// Whether `text` holds `wort` as a whole word in any letter case: the neighbours are neither
// letters, numbers, "_" nor "-". The word is matched literally.
bool enthaeltWort(const QString& wort, const QString& text);

// The spoken phrases (lower case) and their replacements, in the order they are applied.
const QList<std::pair<QString, QString>>& gesprocheneZeichen();
// Words after which "komma" is the noun.
const QSet<QString>& kommaAlsWortVorgaenger();
// Whether a spoken "komma" between the word `davor` (normalised) and the text `danach` is the noun:
// `davor` is one of `kommaAlsWortVorgaenger` ("ein Komma fehlt", "das Komma muss weg") and no clause
// begins after it. A conjunction, a question word, a subject pronoun, "da" that is no place, or a
// relative clause ("der im …", "welches du …", "zu dem du …") begin one: the "ein", "auf", "das"
// before it was a verb's particle or a pronoun ("die Nacht tritt ein Komma da niemand …", "das Komma
// was sie wissen", "dem Komma der im Brett …").
bool kommaIstNomen(const QString& davor, QStringView danach);
// Whether a spoken "komma" after the word `wortDavor` (as written; empty where a mark stands
// between) and before the text `danach` stays a word: the noun (`kommaIstNomen`), or the decimal
// comma between two numbers, which keeps the number's value ("eins komma drei", "null komma fünf
// Liter"); not between a house number and a postcode with its town ("Gartenstraße 5 Komma 10115
// Berlin"). Every step that turns a spoken comma into the mark asks here.
bool kommaBleibtWort(QStringView wortDavor, QStringView danach);

} // namespace PoliturNachbereitung
