// The numbers of a whole text: the text cut into words, digit runs, unit symbols and breaks
// (ZahlenleserZerlegung.cpp), then read from left to right, a clock time before a fraction before a
// plain number, a number said in several words as one; then its sign, and a date said as two
// ordinals.

#include "textregeln/FormRegel.h"
#include "textregeln/Zahlenleser.h"
#include "textregeln/ZahlenleserZerlegung.h"

#include "textregeln/Schreibung.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace Zahlenleser {

namespace {

using namespace Zerlegung;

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
            const qsizetype vorher = liste.size();
            if (!einlesen(i, e, liste)) {
                ++i;
                continue;
            }
            if (liste.size() == vorher + 1 && liste.back().art == Zahl::Art::wert) {
                vorzeichen(liste.back(), i, e);
                gesagtesDatum(liste, i, e);
            }
            i = std::max(e, i + 1);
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

    // Digits, or a word that reads as a number.
    bool zahlBei(qsizetype i) const
    {
        return i >= 0 && i < m_t.size() && (m_t[i].art == Token::Art::ziffern || wort(wortBei(i)).has_value());
    }

    // Whether "und" may join the number words from `i` into one number: not as the two ends after
    // "zwischen" ("zwischen fünf und fünfzig", "zwischen etwa zwei und zwanzig"), nor as items of a
    // list ("zwei, drei und dreißig").
    bool undVerbindet(qsizetype i) const
    {
        static const QSet<QString> ungefaehr{u"etwa"_s, u"rund"_s, u"ca"_s, u"circa"_s, u"ungefähr"_s};
        qsizetype k = i - 1;
        while (k > i - 4 && k >= 0 && (ungefaehr.contains(wortBei(k)) || m_t[k].text == u"."))
            --k;
        if (wortBei(k) == u"zwischen")
            return false;
        return !(i >= 2 && m_t[i - 1].art == Token::Art::trenner && m_t[i - 1].text == u"," && zahlBei(i - 2));
    }

    // The word that completes the shortened word at `i`: "viertausend" of "drei- oder
    // viertausend", "fünftausend" of "drei-, vier- oder fünftausend"; -1 for none.
    qsizetype vollesWort(qsizetype i) const
    {
        qsizetype k = i + 1;
        for (int schritt = 0; schritt < 12 && k < m_t.size(); ++schritt, ++k) {
            const Token& t = m_t[k];
            if (t.art == Token::Art::trenner && t.text == u",")
                continue;
            if (t.art != Token::Art::wort)
                return -1;
            if (t.text == u"oder" || t.text == u"bis" || t.text == u"und" || t.strich)
                continue;
            return k;
        }
        return -1;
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
        // "drei- oder viertausend": the shortened word with the ending of the last.
        if (i >= 0 && i < m_t.size() && m_t[i].strich) {
            if (const qsizetype voll = vollesWort(i); voll >= 0) {
                if (const std::optional<Zahlwort> w = ergaenzt(m_t[i].text, m_t[voll].text))
                    return Stueck{w->wert, i + 1, ganzzahlig(w->wert), w->art == Zahlwort::Art::ordnungszahl, {}};
            }
        }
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
            if (!w || w->art == Zahlwort::Art::mal || !ganzzahlig(w->wert) || (j > i && m_t[j].strich))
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
            // "vier und zwanzig", "hundert und zwei"; not "zwischen fünf und fünfzig".
            const std::optional<Zahlwort> danach = wort(wortBei(j + 2));
            if (wortBei(j + 1) == u"und" && danach && ganzzahlig(danach->wert) && !m_t[j].strich &&
                !m_t[j + 2].strich && undVerbindet(i)) {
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
                // "3 %-Punkte"
                const QString punkte = wortBei(e);
                if (einheit == u"prozent" && m_t[e - 1].art == Token::Art::zeichen &&
                    (punkte == u"punkt" || punkte == u"punkte" || punkte == u"punkten") &&
                    m_t[e].anfang == z.einheitEnde + 1) {
                    z.einheit = u"prozentpunkt"_s;
                    z.einheitEnde = m_t[e].ende;
                    ++e;
                }
            }
        }
        spanne(z, von, e);
    }

    // The numbers that begin at token `i`, appended to `liste`, and the token after them in
    // `ende`; false when none begins there.
    bool einlesen(qsizetype i, qsizetype& ende, QList<Zahl>& liste) const
    {
        qsizetype e = i;
        std::optional<Zahl> z = uhrzeit(i, e);
        // "um acht": a time, unless a count follows ("um acht Euro").
        if (!z && wortBei(i) == u"um") {
            z = uhrzeit(i + 1, e);
            if (const std::optional<int> h = z ? std::nullopt : stunde(i + 1, e); h && !weiterGezaehlt(e))
                z = zeit(i + 1, e, *h, 0);
        }
        if (!z && m_t[i].art == Token::Art::ziffern) {
            liste.append(geschrieben(i, e));
            ende = e;
            return true;
        }
        if (!z && m_t[i].art == Token::Art::bruch)
            z = bruchzeichen(i, e);
        if (!z)
            z = bruch(i, e);
        if (!z)
            z = einsVorNomen(i, e);
        if (!z)
            z = einVorZahl(i, e);
        if (!z && wortBei(i) == u"eins" && pronomenDanach(wortBei(i + 1)) &&
            !FormRegel::zahlVorwoerter().contains(wortBei(i - 1))) {
            ende = i + 1;
            return true;
        }
        if (!z)
            z = gesagt(i, e);
        if (!z)
            return false;
        liste.append(*z);
        ende = e;
        return true;
    }

    // The sign: "minus fünf" (not "zehn minus drei", which subtracts), "-5", "−5" before the value,
    // "fünf Grad unter null" after it. A value below zero is one value; its parts say nothing.
    void vorzeichen(Zahl& z, qsizetype i, qsizetype& ende) const
    {
        if (wortBei(i - 1) == u"minus" && !zahlBei(i - 2)) {
            z.negativ = true;
        } else if (m_t[i].art == Token::Art::ziffern && z.anfang > 0) {
            const QChar strich = m_text[z.anfang - 1];
            const bool frei = z.anfang == 1 || m_text[z.anfang - 2].isSpace() ||
                              QStringView(u"([„\"'=:").contains(m_text[z.anfang - 2]);
            z.negativ = frei && (strich == u'-' || strich == u'\u2212' || strich == u'\u2013');
        }
        if (z.einheit == u"grad" && wortBei(ende) == u"unter" && wortBei(ende + 1) == u"null") {
            z.negativ = true;
            z.ende = m_t[ende + 1].ende;
            ende += 2;
        }
        if (z.negativ)
            z.teile.clear();
    }

    // "am dritten dritten", "am einunddreißigsten zwölften zweitausendfünfundzwanzig": a date said
    // as two ordinals and maybe a year, read as its day, month and year, as "3.3." and
    // "31.12.2025" are.
    void gesagtesDatum(QList<Zahl>& liste, qsizetype i, qsizetype& ende) const
    {
        const Zahl& tag = liste.back();
        if (!tag.ordnung || m_t[i].art != Token::Art::wort || !tag.einheit.isEmpty() || tag.negativ ||
            !ganzzahlig(tag.wert) || tag.wert < 1 || tag.wert > 31)
            return;
        const std::optional<Stueck> monat = gruppe(ende);
        if (!monat || !monat->ordnung || !monat->ganz || monat->wert < 1 || monat->wert > 12)
            return;
        qsizetype e = monat->ende;
        QList<double> teile{tag.wert, monat->wert};
        if (const std::optional<Stueck> jahr = einfach(e);
            jahr && jahr->ganz && !jahr->ordnung && jahr->wert >= 1000 && jahr->wert < 3000) {
            teile.append(jahr->wert);
            e = jahr->ende;
        }
        liste.removeLast();
        for (qsizetype t = 0; t < teile.size(); ++t) {
            Zahl d;
            d.wert = teile[t];
            d.datumsteil = int(t + 1);
            d.ordnung = true;
            spanne(d, i, e);
            liste.append(d);
        }
        ende = e;
    }

    // "ein Drittel", "zwei Drittel der Kosten", "ein halbes Kilo", "eine dreiviertel Stunde",
    // "dreiviertel Stunde": a count and the fraction it counts.
    std::optional<Zahl> bruch(qsizetype i, qsizetype& ende) const
    {
        const bool ein = einWort(wortBei(i));
        double zaehler = 1;
        qsizetype k = i + 1;
        if (wortBei(i) == u"dreiviertel") {
            k = i;
        } else if (!ein) {
            const std::optional<Stueck> s = m_t[i].art == Token::Art::wort ? gruppe(i) : std::nullopt;
            if (!s || !s->ganz || s->ordnung || s->wert < 1)
                return std::nullopt;
            zaehler = s->wert;
            k = s->ende;
        }
        const QString w = wortBei(k);
        int n = 0;
        if (w == u"dreiviertel" && (ein || k == i)) {
            zaehler = 3;
            n = 4;
        } else if (ein && halb(w)) {
            n = 2;
        } else if (k > i) {
            n = nenner(w);
        }
        // Alone, "dreiviertel" is a fraction only of what it measures: "dreiviertel acht" is a time.
        if (n == 0 || (k == i && !massNomen().contains(wortBei(k + 1))))
            return std::nullopt;
        Zahl z;
        z.wert = zaehler / n;
        z.bruch = true;
        z.teile = {zaehler, double(n)};
        qsizetype e = k + 1;
        folge(z, i, e, false, false);
        ende = e;
        return z;
    }

    // "½", "¾ Stunde": a fraction written as one character.
    std::optional<Zahl> bruchzeichen(qsizetype i, qsizetype& ende) const
    {
        const auto [zaehler, n] = *bruchZeichen(m_t[i].text.front());
        Zahl z;
        z.wert = double(zaehler) / n;
        z.bruch = true;
        z.teile = {double(zaehler), double(n)};
        ende = i + 1;
        folge(z, i, ende, false, false);
        return z;
    }

    // "ein bis zwei Tage", "eine oder zwei Wochen": the "ein" counts one.
    std::optional<Zahl> einVorZahl(qsizetype i, qsizetype& ende) const
    {
        const QString danach = wortBei(i + 1);
        if (!einWort(wortBei(i)) || (danach != u"bis" && danach != u"oder") || !zahlBei(i + 2))
            return std::nullopt;
        Zahl z;
        z.wert = 1;
        ende = i + 1;
        spanne(z, i, ende);
        return z;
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
        // One or two digits said as one word, not shortened by a hyphen.
        const auto stelle = [this](qsizetype k) -> std::optional<int> {
            const std::optional<Zahlwort> w = wort(wortBei(k));
            if (!w || w->art != Zahlwort::Art::grundzahl || w->wert > 99 || !ganzzahlig(w->wert) || m_t[k].strich)
                return std::nullopt;
            return int(w->wert);
        };
        // A telephone, room or customer number: single digits from four on, or from two with a
        // leading "null" ("null eins sieben eins …"); or three pieces or more of one or two digits
        // with no count after them ("vier sieben elf", "zwei null vier"), which no one number says.
        QString ziffern;
        QList<double> einzeln;
        bool nurEinzeln = true;
        qsizetype k = i;
        while (const std::optional<int> d = stelle(k)) {
            ziffern += QString::number(*d);
            einzeln.append(*d);
            nurEinzeln = nurEinzeln && *d < 10;
            ++k;
        }
        const bool einzelneZiffern =
            nurEinzeln && (ziffern.size() >= 4 || (ziffern.size() >= 2 && ziffern.startsWith(u'0')));
        if (einzelneZiffern || (einzeln.size() >= 3 && !weiterGezaehlt(k))) {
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
            // "1½ Stunden"
            if (!t.endung && i + 1 < m_t.size() && m_t[i + 1].art == Token::Art::bruch && m_t[i + 1].anfang == t.ende) {
                const auto [zaehler, n] = *bruchZeichen(m_t[i + 1].text.front());
                z.wert += double(zaehler) / n;
                ende = i + 2;
                folge(z, i, ende, false, true);
                return {z};
            }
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
