#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The two word notions the polish steps share: a text's words as separated by whitespace, and a
// word's comparison form. The salutation, closing, filler and formal-address rules all compare
// words this way, so it lives in one place.
namespace PoliturNachbereitung {

// The pieces between whitespace characters (a character whose first scalar is White_Space, line
// breaks included); empty pieces dropped, punctuation stays attached to its word. This is the word
// splitter the on-device polish uses as well.
QStringList woerterZerlegen(const QString& text);

// Lower-cased (locale-independent) and stripped of punctuation (category P) at both ends:
// "Hallo," -> "hallo", "„Frau" -> "frau", "Dr." -> "dr"; a piece of punctuation gives "".
QString normalform(QStringView wort);

// The punctuation written at the end of a word: "Anna," -> ",", "Dr." -> ".", "Anna" -> "".
QStringView endzeichen(QStringView wort);

// The last word of a text, its last `anzahl` words (in text order) / its first `anzahl` words, as
// `woerterZerlegen` would give them, without splitting the whole text: the steps that look at the
// neighbours of one spot call these per spot.
QString letztesWort(QStringView text);
QStringList letzteWoerter(QStringView text, qsizetype anzahl);
QStringList ersteWoerter(QStringView text, qsizetype anzahl);

// Whether a word is a number: written with a number character first ("3", "12:30") or a number
// word ("zwölf", "dreiundzwanzig").
bool istZahlwortOderZahl(QStringView wort);
// Whether a word is an ordinal in digits: with its full stop or a written ending ("4.", "4ten",
// "20ste").
bool istZiffernOrdnungszahl(QStringView wort);

// Whether a word is written as a German noun: a capital with lower-case letters after it
// ("Gewissen"; not "gewissen", "GEWISSEN", "4.").
bool wieNomenGeschrieben(QStringView wort);

// The normal forms of a list of words.
QStringList normalformen(const QStringList& woerter);

} // namespace PoliturNachbereitung
