/*
 * Carries out a formatting rule on a text: `anwenden` picks the transform that belongs to the
 * rule's kind and hands it the stored greeting, salutation or question-mark flag where that kind
 * needs one. Nothing here enforces the order given by `rang`; a caller with several rules has to
 * sort by it first. The transforms that remove marks, exclamation marks or emojis build a new
 * string and pass it through `leerraumGlaetten`, which closes the gaps they leave. Removing marks
 * works on whole user-perceived characters, because the neighbours decide whether a stop belongs
 * to a number or an abbreviation.
 */
#include "textregeln/FormRegel.h"

#include "textregeln/Schreibung.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Zeichenklassen.h"

#include <unicode/uchar.h>

using namespace Qt::StringLiterals;

FormRegel::FormRegel(Art art)
    : m_art(art)
{}

FormRegel::FormRegel(Art art, bool fragezeichenBleibt, QString text)
    : m_art(art)
    , m_fragezeichenBleibt(fragezeichenBleibt)
    , m_text(std::move(text))
{}

FormRegel FormRegel::keineSatzzeichen(bool fragezeichenBleibt)
{
    return FormRegel(Art::keineSatzzeichen, fragezeichenBleibt, QString());
}

// The flag stays false for greeting and salutation because the defaulted comparison covers all
// three fields; two greetings with the same text must not differ by a flag that means nothing for
// them.
FormRegel FormRegel::gruss(const QString& text)
{
    return FormRegel(Art::gruss, false, text);
}

FormRegel FormRegel::anrede(const QString& text)
{
    return FormRegel(Art::anrede, false, text);
}

// The order matters where one transform feeds or starves another. Splitting sentences needs the
// commas that rank 10 drops, and filler detection needs its sentence ends. Exclamation marks (7)
// come before full stops (8), so "Super!" first becomes "Super." and then "Super"; the other way
// round, the new full stop would survive.
int FormRegel::rang() const
{
    switch (m_art) {
    case Art::anrede:
        return 0;
    case Art::gruss:
        return 1;
    case Art::keineFloskeln:
        return 2;
    case Art::kurzeSaetze:
        return 3;
    case Art::zahlenAlsZiffern:
        return 4;
    case Art::zahlenAusschreiben:
        return 5;
    case Art::emojisWeg:
        return 6;
    case Art::keineAusrufezeichen:
        return 7;
    case Art::keinePunkte:
        return 8;
    case Art::allesKlein:
        return 9;
    case Art::keineSatzzeichen:
        return 10;
    }
    return 10;
}

QString FormRegel::anwenden(const QString& text, const QString& sprache) const
{
    switch (m_art) {
    case Art::anrede:
        return anredeSetzen(text, m_text);
    case Art::gruss:
        return grussSetzen(text, m_text);
    case Art::keineFloskeln:
        return floskelnEntfernen(text);
    case Art::kurzeSaetze:
        return kurzeSaetzeBilden(text);
    case Art::zahlenAlsZiffern:
        return zahlenAlsZiffern(text);
    case Art::zahlenAusschreiben:
        return zahlenAusschreiben(text, sprache);
    case Art::emojisWeg:
        return emojisEntfernen(text);
    case Art::keineAusrufezeichen:
        return ausrufezeichenEntfernen(text);
    case Art::keinePunkte:
        return zeichenEntfernen(text, punktzeichen());
    case Art::allesKlein:
        return Schreibung::klein(text);
    case Art::keineSatzzeichen: {
        if (!m_fragezeichenBleibt)
            return zeichenEntfernen(text, satzzeichen());
        // The call gets only a view, so the shortened set needs a named string that lives until
        // the call returns.
        QString ohneFrage = satzzeichen().toString();
        ohneFrage.remove(u'?');
        return zeichenEntfernen(text, ohneFrage);
    }
    }
    return text;
}

QStringView FormRegel::satzzeichen()
{
    return u".,;:!?\u2026";
}

QStringView FormRegel::punktzeichen()
{
    return u".\u2026";
}

const QSet<QString>& FormRegel::abkuerzungen()
{
    // Entries are lower case and without the full stop, since the lookup lowers the letters it
    // collected. Forms such as "z.B." need no entry: the single-letter rule covers both stops.
    static const QSet<QString> menge{
        u"ca"_s,     u"bzw"_s,  u"ggf"_s,  u"evtl"_s, u"inkl"_s, u"exkl"_s, u"max"_s,  u"min"_s, u"nr"_s,  u"bspw"_s,
        u"usw"_s,    u"etc"_s,  u"vgl"_s,  u"dr"_s,   u"prof"_s, u"ing"_s,  u"str"_s,  u"tel"_s, u"abs"_s, u"bzgl"_s,
        u"sog"_s,    u"zzgl"_s, u"mwst"_s, u"geb"_s,  u"jhrl"_s, u"mtl"_s,  u"tsd"_s,  u"mio"_s, u"mrd"_s, u"pkw"_s,
        u"lkw"_s,    u"vs"_s,   u"ff"_s,   u"od"_s,   u"zb"_s,   u"mr"_s,   u"mrs"_s,  u"ms"_s,  u"eg"_s,  u"ie"_s,
        u"approx"_s, u"st"_s,   u"jr"_s,   u"sr"_s,   u"inc"_s,  u"ltd"_s,  u"dept"_s, u"fig"_s};
    return menge;
}

QString FormRegel::leerraumGlaetten(const QString& text)
{
    QStringList zeilen = text.split(u'\n');
    for (QString& zeile : zeilen) {
        QStringList teile;
        for (const QStringView teil : QStringView(zeile).tokenize(u' ', Qt::SkipEmptyParts)) {
            for (const QStringView stueck : teil.tokenize(u'\t', Qt::SkipEmptyParts))
                teile.append(stueck.toString());
        }
        zeile = teile.join(u' ');
    }
    QString ergebnis = zeilen.join(u'\n');
    while (ergebnis.endsWith(u'\n') || ergebnis.endsWith(u' '))
        ergebnis.chop(1);
    return ergebnis;
}

// Collects the letters directly before the stop, walking backwards to the first non-letter. Nine
// letters end the walk early, as no table entry is that long. In "3." no letter precedes, so the
// answer is false; "usw." is found in the table.
bool FormRegel::istAbkuerzungspunkt(const Graphemfolge& zeichen, qsizetype position)
{
    QStringList buchstaben;
    for (qsizetype i = position - 1; i >= 0 && Zeichenklassen::buchstabe(zeichen.ersterSkalar(i)); --i) {
        buchstaben.prepend(zeichen[i].toString());
        if (buchstaben.size() >= 9)
            return false;
    }
    if (buchstaben.isEmpty())
        return false;
    if (buchstaben.size() == 1)
        return true;
    return abkuerzungen().contains(Schreibung::klein(buchstaben.join(QString())));
}

namespace {

bool einzeln(QStringView zeichen, QStringView menge)
{
    return zeichen.size() == 1 && menge.contains(zeichen[0]);
}

bool zahl(QStringView zeichen)
{
    return PoliturNachbereitung::istZahlzeichen(zeichen);
}

} // namespace

QString FormRegel::zeichenEntfernen(const QString& text, QStringView zeichen)
{
    const Graphemfolge z(text);
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < z.size(); ++i) {
        const QStringView c = z[i];
        bool bleibt = !einzeln(c, zeichen);
        // "3.5" and "10:30" keep their mark, while the comma in "3, 4" goes because a blank
        // follows it. At the text's edges a blank stands in for the missing neighbour.
        if (!bleibt && einzeln(c, u".,:")) {
            const QStringView vorher = i > 0 ? z[i - 1] : u" ";
            const QStringView nachher = i + 1 < z.size() ? z[i + 1] : u" ";
            bleibt = zahl(vorher) && zahl(nachher);
        }
        if (!bleibt && c == u".")
            bleibt = istAbkuerzungspunkt(z, i);
        if (bleibt)
            ergebnis += c;
    }
    return leerraumGlaetten(ergebnis);
}

// Judges a whole run of "!" and "?" at once, so "!!!" gives one "." and "?!" one "?". A run of
// question marks alone is copied unchanged.
QString FormRegel::ausrufezeichenEntfernen(const QString& text)
{
    QString ergebnis;
    ergebnis.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'!' && text[i] != u'?') {
            ergebnis += text[i++];
            continue;
        }
        const qsizetype anfang = i;
        bool ausruf = false;
        bool frage = false;
        for (; i < text.size() && (text[i] == u'!' || text[i] == u'?'); ++i) {
            ausruf = ausruf || text[i] == u'!';
            frage = frage || text[i] == u'?';
        }
        if (!ausruf)
            ergebnis += QStringView(text).mid(anfang, i - anfang);
        else
            ergebnis += frage ? u'?' : u'.';
    }
    return leerraumGlaetten(ergebnis);
}

namespace {

bool istEmojiSkalar(char32_t c)
{
    // Joiners, variation selectors and the keycap mark go too, or they would stay behind as
    // invisible or stray marks once their emoji is gone.
    if (c == 0xFE0E || c == 0xFE0F || c == 0x200D || c == 0x20E3)
        return true;
    if ((c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0x1F1E6 && c <= 0x1F1FF))
        return true;
    if (u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION))
        return true;
    // Unicode also gives digits, "#", "*", "©" and "®" the emoji property. The lower bound keeps
    // them, so a keycap 1 shrinks to a plain "1".
    return c >= 0x203C && u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI);
}

} // namespace

QString FormRegel::emojisEntfernen(const QString& text)
{
    return leerraumGlaetten(Zeichenklassen::ersetzen(text, istEmojiSkalar, {}));
}
