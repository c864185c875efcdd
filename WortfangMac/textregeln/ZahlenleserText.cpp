// The numbers of a whole text: the text cut into words, digit runs, unit symbols and breaks, then
// read from left to right, a clock time before a plain number, a number said in several words as
// one.

#include "textregeln/FormRegel.h"
#include "textregeln/Zahlenleser.h"

#include "textregeln/Schreibung.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Zahlenleser {

namespace {

struct Token {
    enum class Art : quint8 { wort, ziffern, zeichen, trenner };
    Art art = Art::trenner;
    QString text; // a word lower-cased; digits with the separators between them; a unit symbol
    qsizetype anfang = 0;
    qsizetype ende = 0;
    bool endung = false; // digits with letters right after them: "3ten", "20ste", "3mal"
};

bool wortzeichen(QChar c)
{
    return c.isLetter() || c.isMark();
}

// What may stand between the digit groups of one written number: "1.250", "3,50", "14:30",
// "1’250", "1 250" with a no-break space.
bool gruppenTrenner(QChar c)
{
    return c == u'.' || c == u',' || c == u':' || c == u'\'' || c == u'’' || c == u'\u00A0' || c == u'\u202F';
}

const QHash<QString, QString>& einheitWoerter()
{
    static const QHash<QString, QString> tabelle{{u"euro"_s, u"euro"_s},
                                                 {u"euros"_s, u"euro"_s},
                                                 {u"cent"_s, u"cent"_s},
                                                 {u"prozent"_s, u"prozent"_s},
                                                 {u"grad"_s, u"grad"_s},
                                                 {u"dollar"_s, u"dollar"_s},
                                                 {u"dollars"_s, u"dollar"_s},
                                                 {u"pfund"_s, u"pfund"_s},
                                                 {u"franken"_s, u"franken"_s},
                                                 // Measures, said or written short: "zwei Kilo" is "2 kg".
                                                 {u"kilo"_s, u"kilogramm"_s},
                                                 {u"kilogramm"_s, u"kilogramm"_s},
                                                 {u"kg"_s, u"kilogramm"_s},
                                                 {u"gramm"_s, u"gramm"_s},
                                                 {u"g"_s, u"gramm"_s},
                                                 {u"liter"_s, u"liter"_s},
                                                 {u"l"_s, u"liter"_s},
                                                 {u"milliliter"_s, u"milliliter"_s},
                                                 {u"ml"_s, u"milliliter"_s},
                                                 {u"meter"_s, u"meter"_s},
                                                 {u"m"_s, u"meter"_s},
                                                 {u"kilometer"_s, u"kilometer"_s},
                                                 {u"km"_s, u"kilometer"_s},
                                                 {u"zentimeter"_s, u"zentimeter"_s},
                                                 {u"cm"_s, u"zentimeter"_s},
                                                 {u"millimeter"_s, u"millimeter"_s},
                                                 {u"mm"_s, u"millimeter"_s}};
    return tabelle;
}

// Nouns of time and measure that "ein" or "eine" before them counts: "noch eine Woche", "in einer
// Stunde", "ein Kilo", "ein Dutzend".
const QSet<QString>& massNomen()
{
    static const QSet<QString> menge{
        u"sekunde"_s,   u"minute"_s,      u"stunde"_s,     u"viertelstunde"_s, u"tag"_s,   u"tages"_s,
        u"nacht"_s,     u"woche"_s,       u"monat"_s,      u"monats"_s,        u"jahr"_s,  u"jahres"_s,
        u"jahrzehnt"_s, u"jahrhundert"_s, u"kilo"_s,       u"kilogramm"_s,     u"gramm"_s, u"liter"_s,
        u"meter"_s,     u"kilometer"_s,   u"zentimeter"_s, u"millimeter"_s,    u"euro"_s,  u"dollar"_s,
        u"franken"_s,   u"pfund"_s,       u"cent"_s,       u"prozent"_s,       u"stück"_s, u"dutzend"_s,
        u"million"_s,   u"milliarde"_s};
    return menge;
}

bool einWort(const QString& w)
{
    return w == u"ein" || w == u"eine" || w == u"einen" || w == u"einem" || w == u"einer" || w == u"eines";
}

// What "eins" before it makes a pronoun: "eins der besten", "eins von drei".
bool pronomenDanach(const QString& w)
{
    return w == u"der" || w == u"die" || w == u"das" || w == u"den" || w == u"dem" || w == u"des" || w == u"von" ||
           w == u"davon";
}

const QHash<QString, QString>& einheitSymbole()
{
    static const QHash<QString, QString> tabelle{
        {u"€"_s, u"euro"_s}, {u"%"_s, u"prozent"_s}, {u"°"_s, u"grad"_s}, {u"$"_s, u"dollar"_s}, {u"£"_s, u"pfund"_s}};
    return tabelle;
}

bool waehrung(const QString& einheit)
{
    return einheit == u"euro" || einheit == u"dollar" || einheit == u"pfund" || einheit == u"franken";
}

double multiplikator(const QString& w, bool nachZiffern)
{
    if (w == u"million" || w == u"millionen" || w == u"mio")
        return 1e6;
    if (w == u"milliarde" || w == u"milliarden" || w == u"mrd")
        return 1e9;
    // "2 Tausend"; in words "zwei tausend" is one number already.
    if (nachZiffern && w == u"tausend")
        return 1e3;
    if (w == u"dutzend")
        return 12;
    return 0;
}

// The most characters one written number takes, digits and separators: "1.250.000,50",
// "0171 234567", "12.03.2024" fit many times over. A longer run of digits and separators is no
// one number; it is read in pieces, so that no reading grows with the length of such a run.
constexpr qsizetype hoechsteZahlLaenge = 40;

// The end of the digits from `i`, no further than `grenze`.
qsizetype ziffernEnde(const QString& text, qsizetype i, qsizetype grenze)
{
    while (i < grenze && text[i].isDigit())
        ++i;
    return i;
}

QList<Token> zerlegen(const QString& text)
{
    QList<Token> liste;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isDigit()) {
            Token t{Token::Art::ziffern, QString(), i, i};
            const qsizetype grenze = std::min(n, i + hoechsteZahlLaenge);
            qsizetype j = ziffernEnde(text, i, grenze);
            // A group is taken whole or not at all: the next number begins at its separator.
            while (j + 1 < grenze && gruppenTrenner(text[j]) && text[j + 1].isDigit()) {
                const qsizetype gruppenEnde = ziffernEnde(text, j + 1, grenze);
                if (gruppenEnde == grenze && gruppenEnde < n && text[gruppenEnde].isDigit())
                    break;
                j = gruppenEnde;
            }
            t.text = text.mid(i, j - i);
            t.ende = j;
            if (j < n && wortzeichen(text[j])) {
                t.endung = true;
                while (j < n && wortzeichen(text[j]))
                    ++j;
                t.ende = j;
            }
            liste.append(t);
            i = j;
            continue;
        }
        if (wortzeichen(c)) {
            qsizetype j = i;
            while (j < n && wortzeichen(text[j]))
                ++j;
            liste.append(Token{Token::Art::wort, Schreibung::klein(QStringView(text).mid(i, j - i)), i, j});
            i = j;
            continue;
        }
        if (einheitSymbole().contains(QString(c)))
            liste.append(Token{Token::Art::zeichen, QString(c), i, i + 1});
        // Blanks and a hyphen join ("zwei-tausend"); everything else ends a number.
        else if (!(c.isSpace() && c != u'\n' && c != u'\r' && c != u'\u2028' && c != u'\u2029') && c != u'-' &&
                 c != u'\u2010')
            liste.append(Token{Token::Art::trenner, QString(c), i, i + 1});
        ++i;
    }
    return liste;
}

// A number as read so far: its value and the token after it.
struct Stueck {
    double wert = 0;
    qsizetype ende = 0;
    bool ganz = true;
    bool ordnung = false;
    QList<double> teile; // "vier und zwanzig": 4 and 20
};

bool ganzzahlig(double w)
{
    return std::floor(w) == w;
}

// Whether a run of digits is a value a double holds exactly: up to 15 digits. A longer one (a
// grouped number of 19 digits, an account number) is compared digit by digit, never as a value
// that an overflow or rounding would make equal to another.
bool genau(QStringView ziffern)
{
    return ziffern.size() <= 15;
}

class Leser {
public:
    explicit Leser(const QString& text)
        : m_text(text)
        , m_t(zerlegen(text))
    {}

    QList<Zahl> alle() const
    {
        QList<Zahl> liste;
        // Room for one number per run of digits: a long answer of numbers fills its list once.
        qsizetype platz = 0;
        for (const Token& t : m_t) {
            if (t.art == Token::Art::ziffern)
                platz += 1 + std::count_if(t.text.cbegin(), t.text.cend(), [](QChar c) { return !c.isDigit(); });
        }
        liste.reserve(platz);
        qsizetype i = 0;
        while (i < m_t.size()) {
            qsizetype e = i;
            if (std::optional<Zahl> z = uhrzeit(i, e)) {
                liste.append(*z);
                i = e;
                continue;
            }
            // "um acht": a time, unless a count follows ("um acht Euro").
            if (wortBei(i) == u"um") {
                if (std::optional<Zahl> z = uhrzeit(i + 1, e)) {
                    liste.append(*z);
                    i = e;
                    continue;
                }
                if (const std::optional<int> h = stunde(i + 1, e); h && !weiterGezaehlt(e)) {
                    liste.append(zeit(i + 1, e, *h, 0));
                    i = e;
                    continue;
                }
            }
            if (m_t[i].art == Token::Art::ziffern) {
                liste.append(geschrieben(i, e));
                i = std::max(e, i + 1);
                continue;
            }
            if (std::optional<Zahl> z = einsVorNomen(i, e)) {
                liste.append(*z);
                i = e;
                continue;
            }
            if (wortBei(i) == u"eins" && pronomenDanach(wortBei(i + 1)) &&
                !FormRegel::zahlVorwoerter().contains(wortBei(i - 1))) {
                ++i;
                continue;
            }
            if (std::optional<Zahl> z = gesagt(i, e)) {
                liste.append(*z);
                i = e;
                continue;
            }
            ++i;
        }
        return liste;
    }

private:
    const QString& m_text;
    QList<Token> m_t;

    QString wortBei(qsizetype i) const
    {
        return i >= 0 && i < m_t.size() && m_t[i].art == Token::Art::wort ? m_t[i].text : QString();
    }

    // A unit or counted thing after a number ("Tage", "Euro", "Stück"): the number is a count.
    bool einheitBei(qsizetype i) const
    {
        const QString w = wortBei(i);
        return (!w.isEmpty() && w != u"uhr" && FormRegel::zahlEinheiten().contains(w)) ||
               (i < m_t.size() && m_t[i].art == Token::Art::zeichen);
    }

    bool weiterGezaehlt(qsizetype i) const
    {
        const QString w = wortBei(i);
        return einheitBei(i) || w == u"komma" || multiplikator(w, true) > 0 || einheitWoerter().contains(w);
    }

    Zahl zeit(qsizetype von, qsizetype bis, int h, int m) const
    {
        Zahl z;
        z.art = Zahl::Art::uhrzeit;
        z.stunde = h;
        z.minute = m;
        spanne(z, von, bis);
        return z;
    }

    void spanne(Zahl& z, qsizetype von, qsizetype bis) const
    {
        z.anfang = m_t[von].anfang;
        z.ende = m_t[std::max(von, bis - 1)].ende;
        const qsizetype textEnde = z.einheitAnfang > z.anfang && z.einheitEnde == z.ende ? z.einheitAnfang : z.ende;
        z.text = QStringView(m_text).mid(z.anfang, textEnde - z.anfang).trimmed().toString();
    }

    // Number words one after another as one number: "zwei tausend zwanzig", "neun hundert
    // fünfzig", "vier und zwanzig", "hundert und zwei". Ends before a word that cannot go on it.
    std::optional<Stueck> gruppe(qsizetype i) const
    {
        const std::optional<Zahlwort> erstes = wort(wortBei(i));
        if (!erstes)
            return std::nullopt;
        if (erstes->art != Zahlwort::Art::grundzahl || !ganzzahlig(erstes->wert))
            return Stueck{
                erstes->wert, i + 1, ganzzahlig(erstes->wert), erstes->art == Zahlwort::Art::ordnungszahl, {}};
        qint64 gesamt = 0;
        qint64 block = 0;
        bool hundert = false;
        bool rest = false; // the block's tens and units are said
        Stueck s;
        qsizetype j = i;
        while (true) {
            const std::optional<Zahlwort> w = wort(wortBei(j));
            if (!w || w->art == Zahlwort::Art::mal || !ganzzahlig(w->wert))
                break;
            const qint64 v = qint64(w->wert);
            const QString text = wortBei(j);
            if (text == u"tausend" || text == u"thousand") {
                if (gesamt > 0)
                    break;
                gesamt = (block ? block : 1) * 1000;
                block = 0;
                hundert = rest = false;
            } else if (text == u"hundert" || text == u"hundred") {
                if (hundert || block >= 100)
                    break;
                block = (block ? block : 1) * 100;
                hundert = true;
                rest = false;
            } else if (v >= 1000) {
                if (gesamt > 0 || block > 0)
                    break;
                gesamt = v - v % 1000;
                block = v % 1000;
                hundert = block >= 100;
                rest = block % 100 != 0;
            } else if (v >= 100) {
                if (block > 0)
                    break;
                block = v;
                hundert = true;
                rest = v % 100 != 0;
            } else {
                // English says the unit after the ten: "twenty one".
                static const QSet<QString> englischeEiner{u"one"_s, u"two"_s,   u"three"_s, u"four"_s, u"five"_s,
                                                          u"six"_s, u"seven"_s, u"eight"_s, u"nine"_s};
                const bool nachDemZehner = block % 100 >= 20 && block % 10 == 0 && englischeEiner.contains(text);
                if (rest && !nachDemZehner)
                    break;
                block += v;
                rest = true;
            }
            s.ende = j + 1;
            if (w->art == Zahlwort::Art::ordnungszahl) {
                s.ordnung = true;
                break;
            }
            // "vier und zwanzig", "hundert und zwei"
            const std::optional<Zahlwort> danach = wort(wortBei(j + 2));
            if (wortBei(j + 1) == u"und" && danach && ganzzahlig(danach->wert)) {
                const qint64 d = qint64(danach->wert);
                const bool einerUndZehner = rest && v < 10 && block % 100 == v && d >= 20 && d < 100 && d % 10 == 0;
                if (einerUndZehner) {
                    s.teile = {double(v), double(d)};
                    block += d;
                    s.ende = j + 3;
                    if (danach->art == Zahlwort::Art::ordnungszahl) {
                        s.ordnung = true;
                        break;
                    }
                    j += 3;
                    continue;
                }
                if (hundert && !rest && d > 0 && d < 100) {
                    j += 2;
                    continue;
                }
            }
            ++j;
        }
        s.wert = double(gesamt + block);
        return s;
    }

    // A plain number: digits alone, or number words.
    std::optional<Stueck> einfach(qsizetype i) const
    {
        if (i >= m_t.size())
            return std::nullopt;
        const Token& t = m_t[i];
        if (t.art == Token::Art::ziffern) {
            if (t.endung || t.text.size() > 9 ||
                !std::all_of(t.text.cbegin(), t.text.cend(), [](QChar c) { return c.isDigit(); }))
                return std::nullopt;
            return Stueck{double(t.text.toLongLong()), i + 1, true, false, {}};
        }
        return gruppe(i);
    }

    // An hour: 0 to 24, no count of anything ("drei Tage"); a "Uhr" after it goes with it.
    std::optional<int> stunde(qsizetype i, qsizetype& ende) const
    {
        const std::optional<Stueck> s = einfach(i);
        if (!s || !s->ganz || s->ordnung || s->wert < 0 || s->wert > 24 || einheitBei(s->ende))
            return std::nullopt;
        ende = s->ende;
        if (wortBei(ende) == u"uhr")
            ++ende;
        return int(s->wert);
    }

    static int davor(int h) { return (h + 23) % 24; }

    // "halb drei", "viertel vor drei", "zehn nach halb vier", "acht Uhr dreißig".
    std::optional<Zahl> uhrzeit(qsizetype i, qsizetype& ende) const
    {
        const QString w = wortBei(i);
        qsizetype e = i;
        if (w == u"halb") {
            if (const std::optional<int> h = stunde(i + 1, e)) {
                ende = e;
                return zeit(i, e, davor(*h), 30);
            }
        }
        if (w == u"viertel" || w == u"dreiviertel") {
            const QString richtung = w == u"viertel" ? wortBei(i + 1) : QString();
            const qsizetype k = richtung == u"nach" || richtung == u"vor" ? i + 2 : i + 1;
            if (const std::optional<int> h = stunde(k, e)) {
                ende = e;
                if (richtung == u"nach")
                    return zeit(i, e, *h, 15);
                if (richtung == u"vor" || w == u"dreiviertel")
                    return zeit(i, e, davor(*h), 45);
                return zeit(i, e, davor(*h), 15);
            }
        }
        const std::optional<Stueck> zahl = einfach(i);
        if (!zahl || !zahl->ganz || zahl->ordnung)
            return std::nullopt;
        const int n = int(zahl->wert);
        qsizetype k = zahl->ende;
        if (n >= 1 && n <= 29) {
            if (wortBei(k) == u"minute" || wortBei(k) == u"minuten")
                ++k;
            const QString richtung = wortBei(k);
            if (richtung == u"nach" || richtung == u"vor") {
                const bool nach = richtung == u"nach";
                if (wortBei(k + 1) == u"halb") {
                    if (const std::optional<int> h = stunde(k + 2, e)) {
                        ende = e;
                        return zeit(i, e, davor(*h), nach ? 30 + n : 30 - n);
                    }
                } else if (const std::optional<int> h = stunde(k + 1, e)) {
                    ende = e;
                    return nach ? zeit(i, e, *h, n) : zeit(i, e, davor(*h), 60 - n);
                }
            }
        }
        if (n <= 24 && wortBei(zahl->ende) == u"uhr") {
            e = zahl->ende + 1;
            const std::optional<Stueck> minuten = einfach(e);
            if (minuten && minuten->ganz && !minuten->ordnung && minuten->wert <= 59 && !einheitBei(minuten->ende)) {
                ende = minuten->ende;
                return zeit(i, ende, n, int(minuten->wert));
            }
            ende = e;
            return zeit(i, e, n, 0);
        }
        return std::nullopt;
    }

    // What follows a value: "komma fünf", "Euro fünfzig", "Millionen", the unit.
    void folge(Zahl& z, qsizetype von, qsizetype& e, bool ganz, bool nachZiffern) const
    {
        if (ganz && wortBei(e) == u"komma") {
            qsizetype k = e + 1;
            QString stellen;
            while (true) {
                const std::optional<Zahlwort> w = wort(wortBei(k));
                if (!w || w->art != Zahlwort::Art::grundzahl || w->wert > 9 || !ganzzahlig(w->wert))
                    break;
                stellen += QString::number(qint64(w->wert));
                ++k;
            }
            if (stellen.isEmpty()) {
                if (const std::optional<Stueck> s = einfach(e + 1); s && s->ganz && !s->ordnung && s->wert < 100) {
                    stellen = QString::number(qint64(s->wert));
                    k = s->ende;
                }
            }
            if (!stellen.isEmpty()) {
                z.wert += QString(u"0."_s + stellen).toDouble();
                e = k;
                ganz = false;
            }
        }
        const QString einheitWort = einheitWoerter().value(wortBei(e));
        if (ganz && waehrung(einheitWort)) {
            const std::optional<Stueck> cent = einfach(e + 1);
            if (cent && cent->ganz && !cent->ordnung && cent->wert >= 1 && cent->wert <= 99 &&
                !einheitBei(cent->ende)) {
                z.wert += cent->wert / 100.0;
                z.einheit = einheitWort;
                z.einheitAnfang = m_t[e].anfang;
                z.einheitEnde = m_t[e].ende;
                e = cent->ende;
                if (wortBei(e) == u"cent")
                    ++e;
                spanne(z, von, e);
                return;
            }
        }
        if (const double faktor = multiplikator(wortBei(e), nachZiffern); faktor > 0) {
            z.wert *= faktor;
            ++e;
            // "zwei Millionen dreihunderttausend": what follows below the multiplier is part of it.
            if (faktor >= 1e6) {
                const qsizetype k = wortBei(e) == u"und" ? e + 1 : e;
                if (const std::optional<Stueck> rest = einfach(k); rest && rest->ganz && !rest->ordnung) {
                    double r = rest->wert;
                    qsizetype nach = rest->ende;
                    if (const double f = multiplikator(wortBei(nach), true); f > 0 && f < faktor) {
                        r *= f;
                        ++nach;
                    }
                    if (r >= 100 && r < faktor) {
                        z.wert += r;
                        e = nach;
                    }
                }
            }
        }
        if (e < m_t.size()) {
            const QString einheit = m_t[e].art == Token::Art::zeichen ? einheitSymbole().value(m_t[e].text)
                                                                      : einheitWoerter().value(wortBei(e));
            if (!einheit.isEmpty()) {
                z.einheit = einheit;
                z.einheitAnfang = m_t[e].anfang;
                z.einheitEnde = m_t[e].ende;
                ++e;
            }
        }
        spanne(z, von, e);
    }

    // "eine Woche", "ein Kilo", "ein Dutzend": one of a unit of time or measure.
    std::optional<Zahl> einsVorNomen(qsizetype i, qsizetype& ende) const
    {
        if (!einWort(wortBei(i)) || !massNomen().contains(wortBei(i + 1)))
            return std::nullopt;
        Zahl z;
        z.wert = 1;
        qsizetype e = i + 1;
        folge(z, i, e, true, false);
        ende = e;
        return z;
    }

    // Number words: digits said one by one, or one number.
    std::optional<Zahl> gesagt(qsizetype i, qsizetype& ende) const
    {
        const auto ziffer = [this](qsizetype k) -> std::optional<int> {
            const std::optional<Zahlwort> w = wort(wortBei(k));
            if (!w || w->art != Zahlwort::Art::grundzahl || w->wert > 9 || !ganzzahlig(w->wert))
                return std::nullopt;
            return int(w->wert);
        };
        // A telephone or customer number: four digits or more, or a leading "null".
        QString ziffern;
        QList<double> einzeln;
        qsizetype k = i;
        while (const std::optional<int> d = ziffer(k)) {
            ziffern += QString::number(*d);
            einzeln.append(*d);
            ++k;
        }
        if (ziffern.size() >= 4 || (ziffern.size() >= 2 && ziffern.startsWith(u'0'))) {
            Zahl z;
            z.art = Zahl::Art::ziffern;
            z.ziffern = ziffern;
            z.teile = einzeln;
            spanne(z, i, k);
            ende = k;
            return z;
        }
        const std::optional<Stueck> s = gruppe(i);
        if (!s)
            return std::nullopt;
        Zahl z;
        z.wert = s->wert;
        z.teile = s->teile;
        z.ordnung = s->ordnung;
        qsizetype e = s->ende;
        folge(z, i, e, s->ganz && !s->ordnung, false);
        ende = e;
        return z;
    }

    // Digits as written: a time, a date, a grouped or decimal number, a run with a leading zero.
    QList<Zahl> geschrieben(qsizetype i, qsizetype& ende) const
    {
        const Token& t = m_t[i];
        ende = i + 1;
        QStringList teile;
        QList<qsizetype> teilAnfang; // where each part begins in the text
        QString trenner;
        QString stueck;
        teilAnfang.append(t.anfang);
        for (qsizetype k = 0; k < t.text.size(); ++k) {
            const QChar c = t.text[k];
            if (c.isDigit()) {
                stueck += c;
            } else {
                teile.append(stueck);
                stueck.clear();
                trenner += c;
                teilAnfang.append(t.anfang + k + 1);
            }
        }
        teile.append(stueck);
        const auto wert = [](const QString& s) { return double(s.toLongLong()); };
        const bool punktDanach = i + 1 < m_t.size() && m_t[i + 1].text == u"." && m_t[i + 1].anfang == t.ende;

        Zahl z;
        if (trenner.isEmpty()) {
            if (!genau(t.text) || (!t.endung && t.text.size() > 1 && t.text.startsWith(u'0'))) {
                z.art = Zahl::Art::ziffern;
                z.ziffern = t.text;
                spanne(z, i, ende);
                return {z};
            }
            z.wert = wert(t.text);
            // "im 3. Stock": the point right after it, and a word after that.
            z.ordnung = punktDanach && i + 2 < m_t.size() && m_t[i + 2].art == Token::Art::wort;
            folge(z, i, ende, true, true);
            return {z};
        }
        const bool alleGleich = std::all_of(trenner.cbegin(), trenner.cend(), [&](QChar c) { return c == trenner[0]; });
        if (alleGleich && trenner[0] == u':' && teile.size() <= 3 && teile[0].size() <= 2 && teile[1].size() == 2 &&
            wert(teile[0]) <= 24 && wert(teile[1]) <= 59) {
            if (wortBei(ende) == u"uhr")
                ++ende;
            return {zeit(i, ende, int(wert(teile[0])), int(wert(teile[1])))};
        }
        if (alleGleich && trenner[0] == u'.') {
            // "14.30 Uhr", "um 8.30"
            const bool zeitWort = wortBei(ende) == u"uhr" || wortBei(i - 1) == u"um";
            if (teile.size() == 2 && teile[0].size() <= 2 && teile[1].size() == 2 && zeitWort && wert(teile[0]) <= 24 &&
                wert(teile[1]) <= 59) {
                if (wortBei(ende) == u"uhr")
                    ++ende;
                return {zeit(i, ende, int(wert(teile[0])), int(wert(teile[1])))};
            }
            // "12.3.", "12.03.2024"
            const bool datum = (punktDanach || teile.size() == 3) && teile.size() <= 3 && teile[0].size() <= 2 &&
                               teile[1].size() <= 2 && wert(teile[0]) >= 1 && wert(teile[0]) <= 31 &&
                               wert(teile[1]) >= 1 && wert(teile[1]) <= 12;
            if (datum) {
                QList<Zahl> liste;
                for (int teil = 0; teil < teile.size(); ++teil) {
                    Zahl d;
                    d.wert = wert(teile[teil]);
                    d.datumsteil = teil + 1;
                    spanne(d, i, ende);
                    liste.append(d);
                }
                return liste;
            }
        }
        // Groups of three after the first ("1.250", "1’250.000"), a decimal part after the last
        // comma or point that is not a group of three ("3,50", "1.250,5").
        const QChar letzter = trenner.back();
        const bool nachkomma = (letzter == u',' || letzter == u'.') && teile.back().size() != 3;
        const qsizetype gruppen = nachkomma ? teile.size() - 1 : teile.size();
        bool gruppiert = teile[0].size() <= 3 && teile[0].size() >= 1;
        for (qsizetype g = 1; g < gruppen; ++g)
            gruppiert = gruppiert && teile[g].size() == 3 && trenner[g - 1] == trenner[0] && trenner[0] != u':';
        if (gruppiert) {
            const QString ganzeZiffern = teile.mid(0, gruppen).join(QString());
            if (!genau(ganzeZiffern)) {
                z.art = Zahl::Art::ziffern;
                z.ziffern = ganzeZiffern + (nachkomma ? teile.back() : QString());
                spanne(z, i, ende);
                return {z};
            }
            z.wert = wert(ganzeZiffern);
            if (nachkomma)
                z.wert += QString(u"0."_s + teile.back()).toDouble();
            folge(z, i, ende, !nachkomma, true);
            return {z};
        }
        // Digits with separators that make no one number ("1.1.1", "12,12,12"): each part is a
        // number of its own, where it stands.
        QList<Zahl> liste;
        for (qsizetype k = 0; k < teile.size(); ++k) {
            Zahl einzeln;
            if (genau(teile[k])) {
                einzeln.wert = wert(teile[k]);
            } else {
                einzeln.art = Zahl::Art::ziffern;
                einzeln.ziffern = teile[k];
            }
            einzeln.anfang = teilAnfang[k];
            einzeln.ende = teilAnfang[k] + teile[k].size();
            einzeln.text = teile[k];
            liste.append(einzeln);
        }
        return liste;
    }
};

} // namespace

QList<Zahl> lesen(const QString& text)
{
    return Leser(text).alle();
}

bool enthaeltZahl(const QString& text)
{
    return !lesen(text).isEmpty();
}

} // namespace Zahlenleser
