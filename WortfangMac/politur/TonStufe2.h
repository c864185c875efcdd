#pragma once

#include "textregeln/TonVariante.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The decisions around the on-device tone stage, which rewrites a first-pass text in the register
// its style asks for: whether a text is German enough to run it (`istDeutsch`), and after it whether
// the rewrite lost facts, turned a request into a question, changed who speaks, added capitalised
// words, reshaped the lines or became another text (`rueckfallGrund`). Any reason keeps the first
// pass. Pure functions over fixed word tables (built once, thread-safe) and the language
// recogniser; any thread may call them.
namespace TonStufe2 {

// ---- Words and facts ----

// Maximal runs of letters and numbers, in order, case kept: "E-Mail" gives "E" and "Mail".
QStringList woerter(const QString& text);
// Maximal runs of number characters, in order, duplicates included: "1.000" gives "1", "000".
QStringList ziffernFolgen(const QString& text);
// Whether some word of the text equals `wort`, both lower-cased.
bool enthaeltWort(const QString& text, const QString& wort);
// How many words of the text, lower-cased, lie in `menge` (a word twice counts twice).
int zaehleTreffer(const QString& text, const QSet<QString>& menge);
// The facts of `vorlage` that `ergebnis` lost, as "zahl:15", "zahlwort:drei", "tag:montag",
// "negation:2→1" or "name:Anna"; empty when nothing was lost. `ergebnis` comes trimmed.
QStringList faktenPruefen(const QString& vorlage, const QString& ergebnis);
// Its parts that any rewrite must pass, also a polish of raw words: the numbers (digit runs and
// number words) and the count of negations.
QStringList zahlenPruefen(const QString& vorlage, const QString& ergebnis);
QStringList verneinungenPruefen(const QString& vorlage, const QString& ergebnis);

// ---- The verdict ----

// Whether the stage may run: true for fewer than 3 words, when the recogniser names no language or
// German, or when it names another with a probability below 0.8.
bool istDeutsch(const QString& text);
// The distinct reasons to throw the rewrite away, sorted; empty means accept it.
QStringList rueckfallGrund(const QString& vorlage, const QString& ergebnis, Variante variante, const QString& sprache);
// "fakten:name×2,gross,meta": reasons counted by key, keys sorted.
QString grundZusammenfassung(const QStringList& gruende);

// The checks inside the verdict.
QStringList rollenPruefen(const QString& vorlage, const QString& ergebnis);
QStringList fehlalarmeFiltern(const QStringList& gruende, const QString& vorlage, const QString& bereinigt,
                              const QString& ergebnis);
QStringList grossPruefen(const QString& vorlage, const QString& ergebnis, Variante variante);
QStringList strukturPruefen(const QString& vorlage, const QString& ergebnis);
bool istListenzeile(const QString& zeile);
// The share of the cleaned source's content words whose stem survives; none under 3 of them.
std::optional<double> ueberlappung(const QString& bereinigt, const QString& ergebnis);
// The source with every polite formula replaced by a blank, words joined by single blanks.
QString bereinigteVorlage(const QString& vorlage);

// ---- Tables ----
const QList<std::pair<QString, int>>& zahlwoerter(); // word, value; in table order
const QSet<QString>& verneinungen();
const QSet<QString>& anredeWoerter();
const QStringList& wochentage();
const QSet<QString>& ichWoerter();
const QSet<QString>& befehlsVerben();
const QSet<QString>& grossErlaubt();
const QStringList& funktionsWoerter();
// The ten polite-formula patterns, case-insensitive, in order.
const QStringList& hoeflichkeitsFloskeln();

} // namespace TonStufe2
