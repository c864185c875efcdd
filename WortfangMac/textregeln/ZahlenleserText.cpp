// The numbers of a whole text: the text cut into words, digit runs, unit symbols and breaks
// (ZahlenleserZerlegung.cpp), then read from left to right, a clock time before a fraction before a
// plain number, a number said in several words as one; then its sign, and a date said as two
// ordinals (ZahlenleserFormen.cpp).

#include "textregeln/FormRegel.h"
#include "textregeln/ZahlenleserLeser.h"

using namespace Qt::StringLiterals;

namespace Zahlenleser {

using namespace Zerlegung;

Leser::Leser(const QString& text)
    : m_text(text)
    , m_t(zerlegen(text))
{
    m_zahlwoerter.reserve(m_t.size());
    for (const Token& t : std::as_const(m_t))
        m_zahlwoerter.append(t.art == Token::Art::wort ? wortKlein(t.text) : std::nullopt);
    const qsizetype n = m_t.size();
    m_stellenEnde.resize(n + 1, n);
    m_zweistellig.resize(n + 1, n);
    for (qsizetype k = n - 1; k >= 0; --k) {
        const std::optional<int> d = stelle(k);
        m_stellenEnde[k] = d ? m_stellenEnde[k + 1] : k;
        m_zweistellig[k] = !d || *d >= 10 ? k : m_zweistellig[k + 1];
    }
}

std::optional<Zahlwort> Leser::zahlwortBei(qsizetype i) const
{
    return i >= 0 && i < m_zahlwoerter.size() ? m_zahlwoerter[i] : std::nullopt;
}

QList<Zahl> Leser::alle() const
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

QString Leser::wortBei(qsizetype i) const
{
    return i >= 0 && i < m_t.size() && m_t[i].art == Token::Art::wort ? m_t[i].text : QString();
}

// Digits, or a word that reads as a number.
bool Leser::zahlBei(qsizetype i) const
{
    return i >= 0 && i < m_t.size() && (m_t[i].art == Token::Art::ziffern || zahlwortBei(i).has_value());
}

// Whether "und" may join the number words from `i` into one number: not as the two ends after
// "zwischen" ("zwischen fünf und fünfzig", "zwischen etwa zwei und zwanzig"), nor as items of a
// list ("zwei, drei und dreißig").
bool Leser::undVerbindet(qsizetype i) const
{
    static const QSet<QString> ungefaehr{u"etwa"_s,     u"rund"_s,  u"ca"_s,  u"circa"_s,
                                         u"ungefähr"_s, u"minus"_s, u"plus"_s};
    qsizetype k = i - 1;
    while (k > i - 4 && k >= 0 && (ungefaehr.contains(wortBei(k)) || m_t[k].text == u"."))
        --k;
    if (wortBei(k) == u"zwischen")
        return false;
    return !(i >= 2 && m_t[i - 1].art == Token::Art::trenner && m_t[i - 1].text == u"," && zahlBei(i - 2));
}

// The word that completes the shortened word at `i`: "viertausend" of "drei- oder
// viertausend", "fünftausend" of "drei-, vier- oder fünftausend"; -1 for none.
qsizetype Leser::vollesWort(qsizetype i) const
{
    qsizetype k = i + 1;
    for (int schritt = 0; schritt < 12 && k < m_t.size(); ++schritt, ++k) {
        const Token& t = m_t[k];
        if (t.art == Token::Art::trenner && t.text == u",")
            continue;
        if (t.art != Token::Art::wort)
            return -1;
        if (t.text == u"oder" || t.text == u"bis" || t.text == u"und" || t.text == u"sowie" || t.strich)
            continue;
        // "drei- hundert" is one word with a blank in it.
        return k > i + 1 ? k : -1;
    }
    return -1;
}

// A unit or counted thing after a number ("Tage", "Euro", "Stück"): the number is a count.
bool Leser::einheitBei(qsizetype i) const
{
    const QString w = wortBei(i);
    return (!w.isEmpty() && w != u"uhr" && FormRegel::zahlEinheiten().contains(w)) ||
           (i < m_t.size() && m_t[i].art == Token::Art::zeichen);
}

bool Leser::weiterGezaehlt(qsizetype i) const
{
    const QString w = wortBei(i);
    return einheitBei(i) || w == u"komma" || multiplikator(w, true) > 0 || einheitWoerter().contains(w);
}

Zahl Leser::zeit(qsizetype von, qsizetype bis, int h, int m) const
{
    Zahl z;
    z.art = Zahl::Art::uhrzeit;
    z.stunde = h;
    z.minute = m;
    spanne(z, von, bis);
    return z;
}

void Leser::spanne(Zahl& z, qsizetype von, qsizetype bis) const
{
    z.anfang = m_t[von].anfang;
    z.ende = m_t[std::max(von, bis - 1)].ende;
    const qsizetype textEnde = z.einheitAnfang > z.anfang && z.einheitEnde == z.ende ? z.einheitAnfang : z.ende;
    z.text = QStringView(m_text).mid(z.anfang, textEnde - z.anfang).trimmed().toString();
}

// Number words one after another as one number: "zwei tausend zwanzig", "neun hundert
// fünfzig", "vier und zwanzig", "hundert und zwei". Ends before a word that cannot go on it.
std::optional<Stueck> Leser::gruppe(qsizetype i) const
{
    // "drei- oder viertausend": the shortened word with the ending of the last.
    if (i >= 0 && i < m_t.size() && m_t[i].strich) {
        if (const qsizetype voll = vollesWort(i); voll >= 0) {
            if (const std::optional<Zahlwort> w = ergaenzt(m_t[i].text, m_t[voll].text))
                return Stueck{w->wert, i + 1, ganzzahlig(w->wert), w->art == Zahlwort::Art::ordnungszahl, {}};
        }
    }
    const std::optional<Zahlwort> erstes = zahlwortBei(i);
    if (!erstes)
        return std::nullopt;
    if (erstes->art != Zahlwort::Art::grundzahl || !ganzzahlig(erstes->wert))
        return Stueck{erstes->wert, i + 1, ganzzahlig(erstes->wert), erstes->art == Zahlwort::Art::ordnungszahl, {}};
    qint64 gesamt = 0;
    qint64 block = 0;
    bool hundert = false;
    bool rest = false; // the block's tens and units are said
    Stueck s;
    qsizetype j = i;
    while (true) {
        const std::optional<Zahlwort> w = zahlwortBei(j);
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
        const std::optional<Zahlwort> danach = zahlwortBei(j + 2);
        if (wortBei(j + 1) == u"und" && danach && ganzzahlig(danach->wert) && !m_t[j].strich && !m_t[j + 2].strich &&
            undVerbindet(i)) {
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
std::optional<Stueck> Leser::einfach(qsizetype i) const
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
std::optional<int> Leser::stunde(qsizetype i, qsizetype& ende) const
{
    const std::optional<Stueck> s = einfach(i);
    if (!s || !s->ganz || s->ordnung || s->wert < 0 || s->wert > 24 || einheitBei(s->ende))
        return std::nullopt;
    ende = s->ende;
    if (wortBei(ende) == u"uhr")
        ++ende;
    return int(s->wert);
}

// "halb drei", "viertel vor drei", "zehn nach halb vier", "acht Uhr dreißig".
std::optional<Zahl> Leser::uhrzeit(qsizetype i, qsizetype& ende) const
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
void Leser::folge(Zahl& z, qsizetype von, qsizetype& e, bool ganz, bool nachZiffern) const
{
    if (ganz && wortBei(e) == u"komma") {
        qsizetype k = e + 1;
        QString stellen;
        while (true) {
            const std::optional<Zahlwort> w = zahlwortBei(k);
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
        if (cent && cent->ganz && !cent->ordnung && cent->wert >= 1 && cent->wert <= 99 && !einheitBei(cent->ende)) {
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
bool Leser::einlesen(qsizetype i, qsizetype& ende, QList<Zahl>& liste) const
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

std::optional<int> Leser::stelle(qsizetype k) const
{
    const std::optional<Zahlwort> w = zahlwortBei(k);
    if (!w || w->art != Zahlwort::Art::grundzahl || w->wert > 99 || !ganzzahlig(w->wert) || m_t[k].strich)
        return std::nullopt;
    return int(w->wert);
}

// Number words: digits said one by one, or one number.
std::optional<Zahl> Leser::gesagt(qsizetype i, qsizetype& ende) const
{
    // A telephone, room or customer number: single digits from four on, or from two with a
    // leading "null" ("null eins sieben eins …"); or three pieces or more of one or two digits
    // with no count and no other number after them ("vier sieben elf", "zwei null vier"), which no
    // one number says.
    const qsizetype k = m_stellenEnde[i];
    const qsizetype anzahl = k - i;
    const bool einzelneZiffern = m_zweistellig[i] == k && (anzahl >= 4 || (anzahl >= 2 && stelle(i) == 0));
    if (einzelneZiffern || (anzahl >= 3 && !weiterGezaehlt(k) && !zahlBei(k))) {
        Zahl z;
        z.art = Zahl::Art::ziffern;
        for (qsizetype s = i; s < k; ++s) {
            const int d = *stelle(s);
            z.ziffern += QString::number(d);
            z.teile.append(d);
        }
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

QList<Zahl> lesen(const QString& text)
{
    return Leser(text).alle();
}

bool enthaeltZahl(const QString& text)
{
    return !lesen(text).isEmpty();
}

} // namespace Zahlenleser
