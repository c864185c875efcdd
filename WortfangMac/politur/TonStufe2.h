#pragma once

#include "politur/Faktenlage.h"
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
// The months a text names (1 to 12): by name ("März", "Jänner"); with `auchKurzUndDatum` also by a
// name cut short ("Sept.", "Okt.") and as a date's month ("12.3.").
QSet<int> monateIn(const QString& text, bool auchKurzUndDatum);

// What a rewrite may leave out of its source.
enum class Spielraum : quint8 {
    keiner,    // every fact stays: a tone, a polish, an edit that restyles or corrects
    weglassen, // what an instruction to shorten, delete or rephrase removes may go with it; a fact put
               // in another's place (1250 → 1520, Montag → Dienstag, a new name) or a negation whose
               // words stay ("das geht nicht" → "das geht") may not
};

// The facts of `vorlage` that `ergebnis` lost or changed, as "zahl:1.250", "zahlwort:fünfundzwanzig",
// "uhrzeit:halb drei", "tag:montag", "monat:märz", "negation:2→1" or "name:Anna"; empty when
// nothing was lost. `ergebnis` comes trimmed. Numbers, times and dates are compared by value,
// whichever way each text writes them (`Zahlenleser`): "halb acht" is 7:30 and 19:30, "zwei tausend"
// is 2000, "drei Euro fünfzig" is "3,50 €", "12.3." is "12. März"; a value changed or gone is lost.
QStringList faktenPruefen(const QString& vorlage, const QString& ergebnis, Spielraum spielraum = Spielraum::keiner);
QStringList faktenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis,
                          Spielraum spielraum = Spielraum::keiner);
// What an instruction names, which its rewrite may change: every other fact is compared as in a
// polish. A time it names ("auf 16 Uhr", "die Uhrzeit") frees the text's times, a date its dates,
// a value alone ("850", "Mach aus 850 lieber 900") that value, a value with its unit or counted
// thing ("900 Euro", "der Betrag", "drei Wochen") the values of that unit or thing and no other, a
// weekday or a month those. A number that counts the answer's own parts ("zwei Sätze", "drei
// Stichpunkte") or an ordinal that names a place ("den dritten Absatz", "die erste Person") frees
// nothing.
struct Freigabe {
    QSet<QString> werte; // the values named, as keys of their value
    bool zeiten = false;
    bool daten = false;
    QStringList einheiten; // the reader's unit keys: "euro"
    QStringList nomen;     // counted things, lower-cased: "stichpunkte"
    bool wochentage = false;
    bool monate = false;
};
Freigabe freigabeAus(const QString& anweisung);

// Its parts, each over the two texts as read once.
QStringList zahlenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis,
                          Spielraum spielraum = Spielraum::keiner, const Freigabe& freigabe = {});
// Weekdays, as parts of words ("montags", "Montagmorgen"), and months, as words or as a date's month.
QStringList kalenderPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis,
                            Spielraum spielraum = Spielraum::keiner, const Freigabe& freigabe = {});
// A negation is lost when its meaning went: "nicht nur … sondern" negates nothing, "ohne X und
// ohne Y" is one "ohne", and a positive word for a negated one keeps it ("kein Problem" →
// "problemlos", "nicht möglich" → "unmöglich").
QStringList verneinungenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis,
                                Spielraum spielraum = Spielraum::keiner);
// The words of `vorlage` that `ergebnis` says in other words, as the checks above read it: the
// negation of "kein Problem" in "problemlos", "nicht nur … sondern" as "sowohl … als auch", the
// second "ohne" of "ohne X und ohne Y", the month's name of a date written in figures ("am
// einunddreißigsten Dezember" as "am 31.12."). Lower-cased, once per occurrence. The word check
// of the local route takes them as kept.
QStringList andersGesagt(const Faktenlage& vorlage, const Faktenlage& ergebnis);
QStringList verneinungenAndersGesagt(const Faktenlage& vorlage, const Faktenlage& ergebnis);
QStringList monateAlsZahl(const Faktenlage& vorlage, const Faktenlage& ergebnis);
// Names after a salutation word ("Frau Schneider") and words with an inner capital or digit ("GmbH").
QStringList namenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis,
                         Spielraum spielraum = Spielraum::keiner);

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
const QSet<QString>& verneinungen();
const QList<std::pair<QString, int>>& monate(); // name, number; "jänner" beside "januar"
const QSet<QString>& anredeWoerter();
const QStringList& wochentage();
const QSet<QString>& ichWoerter();
const QSet<QString>& befehlsVerben();
const QSet<QString>& grossErlaubt();
const QStringList& funktionsWoerter();
// The ten polite-formula patterns, case-insensitive, in order.
const QStringList& hoeflichkeitsFloskeln();

} // namespace TonStufe2
