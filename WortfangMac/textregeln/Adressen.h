#pragma once

#include <QHash>
#include <QString>

#include <optional>

// A street name followed by a house number, written in one form: "Hauptstraße, zwölf" ->
// "Hauptstraße 12", "Schulweg 007" -> "Schulweg 7". An after-step of the rule-based polish for
// every dictation language (the street endings and number words are German).
namespace PoliturNachbereitung {

// Rewrites every street the raw transcript `roh` holds (compared lower-cased) that is followed by a
// house number in digits or as a German number word. The street name must begin with a capital;
// a number word counts only where the clause ends after it (end of text, line break, punctuation)
// or a one-letter suffix follows ("zwölf b"), and an article ("ein", "eine") is never one, so
// "Der Aufwand ist gering, zwei Tage" and "am Arbeitsplatz eine neue Kollegin" stay as they are.
QString adressenFormatieren(const QString& text, const QString& roh);

// The value of a lower-case German number word from 1 to 99 ("dreiundzwanzig" -> 23).
std::optional<int> zahlAusWort(const QString& wort);

const QHash<QString, int>& einerWoerter();
const QHash<QString, int>& zehnerWoerter();

} // namespace PoliturNachbereitung
