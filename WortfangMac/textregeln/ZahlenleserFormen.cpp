// The forms of a number beyond words said one after another: its sign, a date said as two
// ordinals, fractions, "ein" before a second number or a unit, and digits as written.

#include "textregeln/ZahlenleserLeser.h"

using namespace Qt::StringLiterals;

namespace Zahlenleser {

using namespace Zerlegung;

// The sign: "minus fünf" (not "zehn minus drei", which subtracts), "-5", "−5" before the value,
// "fünf Grad unter null" after it. A value below zero is one value; its parts say nothing.
void Leser::vorzeichen(Zahl& z, qsizetype i, qsizetype& ende) const
{
    if (wortBei(i - 1) == u"minus" && !zahlBei(i - 2)) {
        z.negativ = true;
    } else if (m_t[i].art == Token::Art::ziffern && z.anfang > 0) {
        const QChar strich = m_text[z.anfang - 1];
        const bool frei =
            z.anfang == 1 || m_text[z.anfang - 2].isSpace() || QStringView(u"([„\"'=:").contains(m_text[z.anfang - 2]);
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
void Leser::gesagtesDatum(QList<Zahl>& liste, qsizetype i, qsizetype& ende) const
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
std::optional<Zahl> Leser::bruch(qsizetype i, qsizetype& ende) const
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
std::optional<Zahl> Leser::bruchzeichen(qsizetype i, qsizetype& ende) const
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
std::optional<Zahl> Leser::einVorZahl(qsizetype i, qsizetype& ende) const
{
    const QString danach = wortBei(i + 1);
    const std::optional<Zahlwort> zwei = zahlwortBei(i + 2);
    const bool zahlDanach = (i + 2 < m_t.size() && m_t[i + 2].art == Token::Art::ziffern) ||
                            (zwei && zwei->art == Zahlwort::Art::grundzahl);
    if (!einWort(wortBei(i)) || (danach != u"bis" && danach != u"oder") || !zahlDanach)
        return std::nullopt;
    Zahl z;
    z.wert = 1;
    ende = i + 1;
    spanne(z, i, ende);
    return z;
}

// "eine Woche", "ein Kilo", "ein Dutzend": one of a unit of time or measure.
std::optional<Zahl> Leser::einsVorNomen(qsizetype i, qsizetype& ende) const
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

// Digits as written: a time, a date, a grouped or decimal number, a run with a leading zero.
QList<Zahl> Leser::geschrieben(qsizetype i, qsizetype& ende) const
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
            folge(z, i, ende, false, false);
            return {z};
        }
        // "2 Drittel", as the digits style writes "zwei Drittel".
        if (const int n = nenner(wortBei(i + 1)); n > 0 && !t.endung && !punktDanach && z.wert >= 1) {
            z.teile = {z.wert, double(n)};
            z.wert /= n;
            z.bruch = true;
            ende = i + 2;
            folge(z, i, ende, false, false);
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
                           teile[1].size() <= 2 && wert(teile[0]) >= 1 && wert(teile[0]) <= 31 && wert(teile[1]) >= 1 &&
                           wert(teile[1]) <= 12;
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
    // One decimal mark after any number of digits ("8000,5", "1234.56") is a decimal as well.
    bool gruppiert = (teile[0].size() <= 3 || (teile.size() == 2 && nachkomma)) && teile[0].size() >= 1;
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

} // namespace Zahlenleser
