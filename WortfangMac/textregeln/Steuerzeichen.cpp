#include "textregeln/Steuerzeichen.h"

#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <array>

namespace {

constexpr char32_t schwarzeFlagge = 0x1F3F4;
constexpr char32_t abbruchTag = 0xE007F;
constexpr char32_t verbinder = 0x200D;
constexpr char32_t emojiForm = 0xFE0F;

bool istTag(char32_t c)
{
    return c >= 0xE0000 && c <= 0xE007F;
}

bool istAuswahl(char32_t c)
{
    return (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool hat(char32_t c, UProperty eigenschaft)
{
    return u_hasBinaryProperty(UChar32(c), eigenschaft);
}

// The code point that starts at `i`, and how many UTF-16 units it takes; 0 units at the end. A lone
// surrogate is a code point of its own.
struct Punkt {
    char32_t wert = 0;
    qsizetype laenge = 0;
};

Punkt punktBei(QStringView text, qsizetype i)
{
    if (i >= text.size())
        return {};
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(i + 1)), 2};
    return {c.unicode(), 1};
}

// The code point that ends right before `i`; 0 at the start.
char32_t punktVor(QStringView text, qsizetype i)
{
    if (i <= 0)
        return 0;
    const QChar c = text.at(i - 1);
    if (c.isLowSurrogate() && i >= 2 && text.at(i - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(i - 2), c);
    return c.unicode();
}

// Where the tags of an existing emoji flag end when they start at `i` (after a black flag); `i`
// itself when they spell none. Only the three subdivision flags exist: a run of other tag letters
// is no flag, however well formed.
qsizetype flaggenEnde(QStringView text, qsizetype i)
{
    static constexpr std::array<const char*, 3> regionen{"gbeng", "gbsct", "gbwls"};
    for (const char* region : regionen) {
        qsizetype j = i;
        bool passt = true;
        for (const char* b = region; *b && passt; ++b) {
            const Punkt p = punktBei(text, j);
            passt = p.wert == 0xE0000 + char32_t(*b);
            j += p.laenge;
        }
        if (passt && punktBei(text, j).wert == abbruchTag)
            return j + 2;
    }
    return i;
}

// Whether `basis` takes the variation selector `auswahl` right after it: the emoji and text forms
// after an emoji; an ideograph's registered variants after a unified ideograph; the standardized
// forms after the characters that have them (mathematical symbols, ideographs, the digit zero, CJK
// punctuation and the letters of Myanmar, Phags-pa, Manichaean and the Egyptian hieroglyphs).
bool nimmtAuswahl(char32_t basis, char32_t auswahl)
{
    if (basis == 0 || Steuerzeichen::ist(basis))
        return false;
    if (auswahl == 0xFE0E || auswahl == emojiForm)
        return hat(basis, UCHAR_EMOJI);
    if (auswahl >= 0xE0100)
        return hat(basis, UCHAR_UNIFIED_IDEOGRAPH);
    if (hat(basis, UCHAR_IDEOGRAPHIC) || u_charType(UChar32(basis)) == U_MATH_SYMBOL || basis == u'0')
        return true;
    switch (basis) {
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x3001:
    case 0x3002:
    case 0xFF01:
    case 0xFF0C:
    case 0xFF0E:
    case 0xFF1A:
    case 0xFF1B:
    case 0xFF1F:
        return true;
    default:
        break;
    }
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode schrift = uscript_getScript(UChar32(basis), &status);
    return U_SUCCESS(status) && (schrift == USCRIPT_MYANMAR || schrift == USCRIPT_PHAGS_PA ||
                                 schrift == USCRIPT_MANICHAEAN || schrift == USCRIPT_EGYPTIAN_HIEROGLYPHS);
}

bool emojiTeil(char32_t c)
{
    return hat(c, UCHAR_EXTENDED_PICTOGRAPHIC);
}

// Whether the zero-width joiner at `i` joins two emoji of a sequence: an emoji before it (with its
// skin tone or its emoji form), an emoji right after it.
bool verbindetEmoji(QStringView text, qsizetype i)
{
    const char32_t vorher = punktVor(text, i);
    // No pictograph is ASCII, and a joiner joins nothing to a joiner: a run of them costs a compare.
    if (vorher < 0x80 || vorher == verbinder)
        return false;
    bool emojiDavor = emojiTeil(vorher) || hat(vorher, UCHAR_EMOJI_MODIFIER);
    if (vorher == emojiForm)
        emojiDavor = hat(punktVor(text, i - 1), UCHAR_EMOJI);
    return emojiDavor && emojiTeil(punktBei(text, i + 1).wert);
}

// Whether the character at `i`, dropped on its own, builds what the user sees here.
bool bleibtHier(QStringView text, qsizetype i, char32_t c)
{
    if (c == verbinder)
        return verbindetEmoji(text, i);
    if (istAuswahl(c))
        return nimmtAuswahl(punktVor(text, i), c);
    return false;
}

// One pass: whether anything is dropped and, with `aus`, the text without it. The kept stretches
// are copied only once the first character is dropped.
bool durchgang(QStringView text, QString* aus)
{
    bool entfernt = false;
    qsizetype kopiertBis = 0;
    for (qsizetype i = 0; i < text.size();) {
        const Punkt p = punktBei(text, i);
        if (p.wert == schwarzeFlagge) {
            i = flaggenEnde(text, i + p.laenge);
            continue;
        }
        if (!Steuerzeichen::ist(p.wert) || bleibtHier(text, i, p.wert)) {
            i += p.laenge;
            continue;
        }
        if (!aus)
            return true;
        if (!entfernt)
            aus->reserve(text.size());
        aus->append(text.sliced(kopiertBis, i - kopiertBis));
        entfernt = true;
        i += p.laenge;
        kopiertBis = i;
    }
    if (entfernt)
        aus->append(text.sliced(kopiertBis));
    return entfernt;
}

} // namespace

bool Steuerzeichen::ist(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    // C0 and C1 controls and DEL (general category Cc).
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    // Zero-width space, zero-width joiner, word joiner, byte-order mark (zero-width no-break space).
    if (c == 0x200B || c == verbinder || c == 0x2060 || c == 0xFEFF)
        return true;
    // LRE, RLE, PDF, LRO, RLO; LRI, RLI, FSI, PDI; the tags; the variation selectors.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || istTag(c) || istAuswahl(c);
}

bool Steuerzeichen::enthalten(QStringView text)
{
    return durchgang(text, nullptr);
}

QString Steuerzeichen::entfernen(const QString& text)
{
    QString ohne;
    if (!durchgang(text, &ohne))
        return text;
    return ohne;
}
