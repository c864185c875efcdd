/*
 * Fills printf-like placeholders from a list of typed values in one pass over the template. Each
 * placeholder is parsed in a fixed order (position, precision, length letters, type letter), and
 * the type letter then picks one of the three converters. A converter given a value of another
 * kind still returns text instead of failing. What cannot be parsed or has no value stays in the
 * output as written.
 */
#include "grund/Format.h"

#include <QList>

#include <charconv>
#include <cmath>

namespace {

QString alsText(const FormatWert& w)
{
    if (const auto* s = std::get_if<QString>(&w))
        return *s;
    if (const auto* i = std::get_if<qint64>(&w))
        return QString::number(*i);
    // 17 significant digits are enough to get the same double back, at the price of results such
    // as 0.10000000000000001 for 0.1.
    return QString::number(std::get<double>(w), 'g', 17);
}

QString alsGanzzahl(const FormatWert& w)
{
    if (const auto* i = std::get_if<qint64>(&w))
        return QString::number(*i);
    // The fraction is cut off, not rounded: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have
    // no integer form and become 0.
    if (const auto* d = std::get_if<double>(&w))
        return std::isfinite(*d) ? QString::number(qint64(*d)) : QStringLiteral("0");
    return std::get<QString>(w);
}

QString alsKommazahl(const FormatWert& w, int stellen)
{
    double d = 0;
    if (const auto* i = std::get_if<qint64>(&w))
        d = double(*i);
    else if (const auto* dd = std::get_if<double>(&w))
        d = *dd;
    else
        return std::get<QString>(w);
    // to_chars rounds exactly as printf does and never looks at the process locale.
    char puffer[400];
    // The largest double has 309 digits before the point, so the buffer runs out only at high
    // precisions; to_chars then reports an error and the Qt conversion below takes over.
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, d, std::chars_format::fixed, stellen);
    if (fehler != std::errc())
        return QString::number(d, 'f', stellen);
    return QString::fromLatin1(puffer, ende - puffer);
}

} // namespace

QString formatiert(const QString& vorlage, std::initializer_list<FormatWert> werte)
{
    return formatiert(vorlage, QList<FormatWert>(werte));
}

QString formatiert(const QString& vorlage, const QList<FormatWert>& werte)
{
    QString aus;
    aus.reserve(vorlage.size() + 16);
    qsizetype naechster = 0;
    const qsizetype n = vorlage.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = vorlage.at(i);
        if (c != u'%' || i + 1 >= n) {
            aus.append(c);
            continue;
        }
        if (vorlage.at(i + 1) == u'%') {
            aus.append(u'%');
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // Optional position "N$".
        int position = -1;
        {
            qsizetype k = j;
            int zahl = 0;
            while (k < n && vorlage.at(k).isDigit()) {
                zahl = zahl * 10 + vorlage.at(k).digitValue();
                ++k;
            }
            // The digits count only when a dollar sign follows; otherwise j stays put. For
            // "%2$lld" position becomes 1, the second value, and j moves on to the first "l".
            if (k > j && k < n && vorlage.at(k) == u'$') {
                position = zahl - 1;
                j = k + 1;
            }
        }
        // Optional precision ".N".
        int stellen = 6;
        if (j < n && vorlage.at(j) == u'.') {
            qsizetype k = j + 1;
            int zahl = 0;
            while (k < n && vorlage.at(k).isDigit()) {
                zahl = zahl * 10 + vorlage.at(k).digitValue();
                ++k;
            }
            // A point without digits gives precision 0, as in printf.
            stellen = zahl;
            j = k;
        }
        // Length modifiers.
        while (j < n && (vorlage.at(j) == u'l' || vorlage.at(j) == u'h' || vorlage.at(j) == u'q'))
            ++j;
        if (j >= n) {
            aus.append(vorlage.mid(i));
            break;
        }
        const QChar art = vorlage.at(j);
        if (art != u'@' && art != u'd' && art != u'i' && art != u'u' && art != u'f') {
            // Just the percent sign is copied here; the loop then goes over the following
            // characters as ordinary text. So "%5d" comes out unchanged, since widths are not
            // supported.
            aus.append(c);
            continue;
        }
        // Placeholders with a position leave the running counter alone, so in "%2$@ %@" the second
        // one takes the first value.
        const qsizetype index = position >= 0 ? position : naechster++;
        if (index < 0 || index >= werte.size()) {
            aus.append(vorlage.mid(i, j - i + 1));
            i = j;
            continue;
        }
        const FormatWert& wert = werte.at(index);
        if (art == u'@')
            aus.append(alsText(wert));
        else if (art == u'f')
            aus.append(alsKommazahl(wert, stellen));
        else
            aus.append(alsGanzzahl(wert));
        i = j;
    }
    return aus;
}
