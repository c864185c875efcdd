#pragma once

#include "textregeln/Bereich.h"

#include <QSet>
#include <QString>

#include <optional>

// German filler words ("quasi", "sozusagen") and the particle "halt" left in a polished text:
// removed where the speaker really said them and the neighbouring words show they carry no
// meaning ("das ist quasi fertig", "halt an!" and "Halt!" keep theirs). A step of the rule-based
// polish; the on-device polish calls `fuellwoerterEntfernen` once per polished text.
namespace PoliturNachbereitung {

// `text` is the polished text, `roh` the raw transcript, `sprache` the dictation language code.
// Only German is touched. Returns `text` itself when nothing was removed; otherwise the text with
// runs of blanks folded and blanks before punctuation dropped.
QString fuellwoerterEntfernen(const QString& text, const QString& roh, const QString& sprache);

// Removes up to 8 occurrences of one filler word (found case-sensitively as a whole word). The
// first occurrence whose context keeps it ends the removals.
QString fuellwortStreichen(const QString& text, const QString& wort);
// The text without the filler at `bereich`, with the commas around it repaired; none when the
// context keeps the word (sentence start, after a copula, no article after it, ...).
std::optional<QString> fuellwortStelleStreichen(const QString& text, Bereich bereich);
// Removes up to 8 occurrences of the particle "halt" (lower case only; "halt an" is the verb).
QString haltStreichen(const QString& text);
// Runs of blanks become one space, blanks before ", . ; : ! ?" go, the ends are trimmed.
QString abstaendeGlaetten(const QString& text);

// Word sets (lower case).
const QSet<QString>& kopulaFormen();        // a filler right after these stays
const QSet<QString>& begleiterFormen();     // articles and possessives that may follow a removable filler
const QSet<QString>& fuellwortVorgaenger(); // pronouns, adverbs, conjunctions that may precede one
const QSet<QString>& einleitewoerter();     // words that open a clause (a comma belongs before them)
const QSet<QString>& artikelFormen();       // der die das den dem
const QSet<QString>& haltVorgaenger();      // after these "halt" is the particle
const QSet<QString>& haltVerbNachfolger();  // after "halt" these show the verb "halten"

} // namespace PoliturNachbereitung
