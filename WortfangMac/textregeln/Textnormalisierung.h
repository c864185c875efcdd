#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// One normalised form of a text and the word tables the checks around the language models share
// (hesitation sounds, leading fillers, question openings, hedge words, spoken punctuation words,
// number words). Pure functions over constant tables; any thread may call them.
namespace Textnormalisierung {

// Lower-cased (default mapping), every punctuation scalar (category P) a blank, words joined by
// single blanks: "Äh, also – das ist’s!" -> "äh also das ist s". Symbols and digits stay.
QString woerter(const QString& text);
// The distinct words of a normalised text that have more than three characters.
QSet<QString> wortMenge(const QString& text);
// The language keys whose tables apply: "de" and "en" for every language.
QStringList sprachSchluessel(const QString& sprache);
// The hesitation sounds of the code's base language; empty for a language without a list.
const QSet<QString>& fuellwortMenge(const QString& sprache);
// The words that may open a dictation without belonging to it, of all keys (normalised).
const QSet<QString>& einleitungsFuellwoerter(const QString& sprache);
bool istZahlwort(const QString& wort);
// Whether a normalised stem (an ordinal adjective without its ending) is an ordinal number in
// words: "erst", "acht", "sechst", "zwölft", "dreizehnt", "zwanzigst", "hundertst". A noun built on
// a number ("jahrzehnt") is none.
bool istOrdnungszahlStamm(const QString& stamm);
// Whether a normalised text opens like a question, after up to three leading fillers: with one of
// the openers ("wie spät", "warum", "wann", "what is") but not with the conjunction "wann immer".
bool istFrage(const QString& text, const QString& sprache);

// The tables as stored.
const QHash<QString, QSet<QString>>& fuellwoerter();
const QHash<QString, QStringList>& einleitungsWoerter();
const QHash<QString, QStringList>& frageAnfaenge();
const QSet<QString>& heckenWoerter();
const QSet<QString>& satzzeichenWoerter();
const QSet<QString>& zahlwoerter();
const QSet<QString>& zahlwortAusnahmen();
const QStringList& zahlwortEndungen();
const QStringList& zehnerAnfaenge();

} // namespace Textnormalisierung
