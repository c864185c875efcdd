#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <utility>

// The language of the program's own texts: German, whatever the session's locale (a desktop
// running in "C.UTF-8" or English would otherwise mix "German (Germany)", "Dec" and "80.87" into
// German sentences). Language names come from ICU, which carries its own locale data; dates and
// numbers from Qt's built-in German locale. Any thread.
namespace Anzeigesprache {

// German as written in Germany, for dates, times, numbers and sorting.
QLocale gebiet();
// The BCP 47 tag of that locale, "de-DE".
QString tag();

// ICU's German name of a language tag ("en-US" -> "Englisch (Vereinigte Staaten)"); empty when
// ICU has none.
QString sprachName(const QString& tag);

// "15. Dez. 2026".
QString datum(const QDate& tag);
// A number with `stellen` decimals and a decimal comma, without digit grouping ("80,87").
QString zahl(double wert, int stellen);

// The opening and closing quotation marks of that locale (German: „ and “), computed once; „ and “
// when the locale defines none.
const std::pair<QString, QString>& anfuehrung();
// `text` between those marks, as every name quoted in a hint or status line stands.
QString angefuehrt(const QString& text);

} // namespace Anzeigesprache
