#include "textregeln/Steuerzeichen.h"

#include <QList>

namespace {

constexpr char32_t schwarzeFlagge = 0x1F3F4;
constexpr char32_t abbruchTag = 0xE007F;

bool istTag(char32_t c)
{
    return c >= 0xE0000 && c <= 0xE007F;
}

bool istTagZiffer(char32_t c)
{
    return c >= 0xE0030 && c <= 0xE0039;
}

bool istTagBuchstabe(char32_t c)
{
    return c >= 0xE0061 && c <= 0xE007A;
}

// The code points of a text, each with where it starts and how many UTF-16 units it takes.
struct Zeichen {
    char32_t wert;
    qsizetype anfang;
    qsizetype laenge;
};

QList<Zeichen> zeichen(QStringView text)
{
    QList<Zeichen> liste;
    liste.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            liste.append({QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2});
            i += 2;
        } else {
            liste.append({c.unicode(), i, 1});
            ++i;
        }
    }
    return liste;
}

// How many tag characters after the black flag at `i` form a region's flag (a region of two tag
// letters or three tag digits, one to four tag letters or digits more, the cancel tag), the cancel
// tag included; 0 when they do not.
qsizetype flaggenTags(const QList<Zeichen>& z, qsizetype i)
{
    qsizetype n = i + 1;
    while (n < z.size() && n - i <= 8 && (istTagBuchstabe(z.at(n).wert) || istTagZiffer(z.at(n).wert)))
        ++n;
    const qsizetype kennung = n - i - 1;
    if (n >= z.size() || z.at(n).wert != abbruchTag || kennung < 3 || kennung > 7)
        return 0;
    const bool buchstabenRegion = istTagBuchstabe(z.at(i + 1).wert) && istTagBuchstabe(z.at(i + 2).wert);
    const bool zahlenRegion = kennung >= 4 && istTagZiffer(z.at(i + 1).wert) && istTagZiffer(z.at(i + 2).wert) &&
                              istTagZiffer(z.at(i + 3).wert);
    const qsizetype region = buchstabenRegion ? 2 : 3;
    if ((!buchstabenRegion && !zahlenRegion) || kennung - region > 4)
        return 0;
    return kennung + 1;
}

} // namespace

bool Steuerzeichen::ist(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    // C0 and C1 controls and DEL (general category Cc).
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // Zero-width space, word joiner, byte-order mark (zero-width no-break space).
    if (c == 0x200B || c == 0x2060 || c == 0xFEFF)
        return true;
    // LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI; the tags.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || istTag(c);
}

bool Steuerzeichen::enthalten(QStringView text)
{
    const QList<Zeichen> z = zeichen(text);
    for (qsizetype i = 0; i < z.size(); ++i) {
        if (z.at(i).wert == schwarzeFlagge) {
            i += flaggenTags(z, i);
            continue;
        }
        if (ist(z.at(i).wert))
            return true;
    }
    return false;
}

QString Steuerzeichen::entfernen(const QString& text)
{
    if (!enthalten(text))
        return text;
    const QList<Zeichen> z = zeichen(text);
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < z.size(); ++i) {
        const Zeichen& c = z.at(i);
        if (c.wert == schwarzeFlagge) {
            // The flag with its tags, or the flag alone.
            const qsizetype tags = flaggenTags(z, i);
            const Zeichen& letztes = z.at(i + tags);
            ergebnis.append(QStringView(text).sliced(c.anfang, letztes.anfang + letztes.laenge - c.anfang));
            i += tags;
            continue;
        }
        if (!ist(c.wert))
            ergebnis.append(QStringView(text).sliced(c.anfang, c.laenge));
    }
    return ergebnis;
}
