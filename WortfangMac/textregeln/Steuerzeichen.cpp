#include "textregeln/Steuerzeichen.h"

#include <algorithm>

bool Steuerzeichen::ist(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    // C0 and C1 controls and DEL (general category Cc).
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool Steuerzeichen::enthalten(QStringView text)
{
    // Every one of them is a single UTF-16 unit, and no surrogate is one of them.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return ist(c.unicode()); });
}

QString Steuerzeichen::entfernen(const QString& text)
{
    if (!enthalten(text))
        return text;
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (const QChar c : text) {
        if (!ist(c.unicode()))
            ergebnis.append(c);
    }
    return ergebnis;
}
