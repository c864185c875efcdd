#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Case mapping and canonical composition through ICU. `locale` is an ICU locale id such as
// "de_DE" or "tr_TR" (`Sprachprofil::locale()` gives one); empty means the locale-independent
// default mapping (Unicode full case mapping: "ß" upper-cases to "SS", "İ" lower-cases to "i̇").
// Under "tr" or "az", "i" upper-cases to "İ" and "I" lower-cases to "ı".
namespace Schreibung {

QString klein(QStringView text, const QByteArray& locale = {});
QString gross(QStringView text, const QByteArray& locale = {});
// Title case of one user-perceived character ("ß" -> "Ss", "ǆ" -> "ǅ", Turkish "i" -> "İ").
// Longer input is treated as one word whose first character is titled and the rest kept.
QString titelZeichen(QStringView zeichen, const QByteArray& locale = {});
// Unicode full case folding ("Straße" -> "strasse"), what a case-insensitive pattern compares.
// A pattern with (?i) can only match where the folded text contains the folded literal, which
// makes this a cheap exact pre-check before running a pattern over a long text.
QString falten(QStringView text);
// When the text begins with a lower-case character, that character in upper case (default
// mapping, may grow: "ß" -> "SS") followed by the rest unchanged; otherwise the text as is.
QString anfangGross(const QString& text);

// Unicode canonical composition. A text already in NFC comes back shared, without a copy.
QString nfc(const QString& text);
bool istNfc(QStringView text);

} // namespace Schreibung
