#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// User-perceived characters (extended grapheme clusters, ICU's character break rules): what the
// rules mean by "a character" wherever they count or compare characters. "ä" written as a + ¨,
// an emoji with skin tone and CR LF are one character each.
namespace Grapheme {

// The character boundaries as UTF-16 offsets: 0, ..., text.size(); {0} for an empty text.
QList<qsizetype> grenzen(QStringView text);
// Number of characters.
qsizetype anzahl(QStringView text);
// Each character as its own string.
QStringList zerlegen(QStringView text);
// The first / last character; empty for an empty text.
QStringView erstes(QStringView text);
QStringView letztes(QStringView text);
// The text without its first / last n characters (empty when it has no more than n).
QStringView ohneErste(QStringView text, qsizetype n);
QStringView ohneLetzte(QStringView text, qsizetype n);

} // namespace Grapheme
