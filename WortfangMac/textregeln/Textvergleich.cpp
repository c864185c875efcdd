#include "textregeln/Textvergleich.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Zahlenleser.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace Textvergleich {

const QSet<QString>& korrekturWoerter()
{
    static const QSet<QString> menge{u"nein"_s, u"nee"_s, u"quatsch"_s, u"entschuldigung"_s, u"nope"_s};
    return menge;
}

const QStringList& korrekturPhrasen()
{
    static const QStringList liste{u"ich meine"_s, u"ich mein"_s,     u"besser gesagt"_s, u"streich das"_s,
                                   u"i mean"_s,    u"scratch that"_s, u"no wait"_s};
    return liste;
}

const QSet<QString>& mengenWoerter()
{
    static const QSet<QString> menge{u"halb"_s,    u"half"_s,    u"past"_s, u"quarter"_s,
                                     u"viertel"_s, u"dutzend"_s, u"dozen"_s};
    return menge;
}

std::optional<qsizetype> letzteKorrekturStelle(const QStringList& woerter)
{
    std::optional<qsizetype> stelle;
    const auto merken = [&stelle](qsizetype i) {
        if (!stelle || i > *stelle)
            stelle = i;
    };
    for (qsizetype i = 1; i < woerter.size(); ++i) {
        if (korrekturWoerter().contains(woerter[i]))
            merken(i);
    }
    for (const QString& phrase : korrekturPhrasen()) {
        const QStringList teile = phrase.split(u' ', Qt::SkipEmptyParts);
        const qsizetype k = teile.size();
        for (qsizetype p = 0; p + k <= woerter.size(); ++p) {
            if (woerter.mid(p, k) == teile)
                merken(p + k - 1);
        }
    }
    return stelle;
}

bool einZeichenMehr(const QString& a, const QString& b)
{
    const QStringList za = Grapheme::zerlegen(a);
    const QStringList zb = Grapheme::zerlegen(b);
    const QStringList& kurz = zb.size() < za.size() ? zb : za;
    const QStringList& lang = zb.size() < za.size() ? za : zb;
    if (lang.size() != kurz.size() + 1)
        return false;
    qsizetype i = 0;
    while (i < kurz.size() && kurz[i] == lang[i])
        ++i;
    if (i == kurz.size())
        return true;
    return kurz.mid(i) == lang.mid(i + 1);
}

namespace {

QStringList vergleichsWoerter(const QString& text)
{
    return Textnormalisierung::woerter(text).replace(u"ß"_s, u"ss"_s).split(u' ', Qt::SkipEmptyParts);
}

// The number-word test on a word whose "ß" became "ss": "dreissig" is still "dreißig", so a
// rewrite that writes it as "30" keeps the word.
bool istZahlwort(const QString& wort)
{
    return Textnormalisierung::istZahlwort(wort) ||
           (wort.contains(u"ssig"_s) && Textnormalisierung::istZahlwort(QString(wort).replace(u"ssig"_s, u"ßig"_s)));
}

// The words of the raw text's numbers, counted: "viertel vor drei", "drei Euro fünfzig", "erstens".
// Their values are the fact check's to compare, however the polish writes them (14:45, "3,50 €",
// "1."). A unit said as a word counts as kept when the polish writes its symbol ("Prozent" as "%").
bool bruchWort(const QString& w)
{
    static const QSet<QString> menge{u"drittel"_s,     u"viertel"_s,     u"fünftel"_s,  u"sechstel"_s, u"siebtel"_s,
                                     u"achtel"_s,      u"neuntel"_s,     u"zehntel"_s,  u"zwölftel"_s, u"zwanzigstel"_s,
                                     u"hundertstel"_s, u"tausendstel"_s, u"drittels"_s, u"viertels"_s};
    return menge.contains(w);
}

QHash<QString, int> zahlWoerter(const QString& roh, const QString& poliert)
{
    // The units the polish writes with a number, by key: "kg" as well as "Kilo".
    QSet<QString> polierteEinheiten;
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(poliert))
        polierteEinheiten.insert(z.einheit);
    QHash<QString, int> anzahl;
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(roh)) {
        // A fraction's noun is free only where the polish writes the fraction as a mark
        // (`alsZeichenGeschrieben`): "zwei Drittel" read as one value must not let "2" stand for it.
        for (const QString& w : vergleichsWoerter(roh.mid(z.anfang, z.ende - z.anfang))) {
            if (!bruchWort(w))
                ++anzahl[w];
        }
        if (z.einheitAnfang < 0)
            continue;
        if (!polierteEinheiten.contains(z.einheit)) {
            for (const QString& w : vergleichsWoerter(roh.mid(z.einheitAnfang, z.einheitEnde - z.einheitAnfang)))
                --anzahl[w];
        }
    }
    return anzahl;
}

bool nurZiffern(const QString& wort)
{
    for (const QChar c : wort) {
        if (!c.isNumber())
            return false;
    }
    return true;
}

bool zahlArtig(const QString& wort)
{
    return !wort.isEmpty() && (istZahlwort(wort) || nurZiffern(wort) || Zahlenleser::wort(wort).has_value());
}

// The words of the raw text, and where each sentence the speaker's recogniser already ended begins:
// a filler that opens it ("… gesprochen. Also die Entwürfe …") is as leading as the first.
struct Rohwoerter {
    QStringList woerter;
    QSet<qsizetype> satzanfaenge;
};

Rohwoerter rohWoerterLesen(const QString& roh)
{
    Rohwoerter r;
    qsizetype anfang = 0;
    const auto stueck = [&](qsizetype bis) {
        r.satzanfaenge.insert(r.woerter.size());
        r.woerter.append(vergleichsWoerter(roh.mid(anfang, bis - anfang)));
        anfang = bis;
    };
    for (qsizetype i = 1; i < roh.size(); ++i) {
        const QChar c = roh[i];
        const QChar vorher = roh[i - 1];
        // A sentence ends at a mark after a letter and a blank after it; "am 3. und 4." ends none.
        const bool satzende = vorher == u'\n' ||
                              (c.isSpace() && i >= 2 && QStringView(u".!?…").contains(vorher) && roh[i - 2].isLetter());
        if (satzende)
            stueck(i);
    }
    stueck(roh.size());
    return r;
}

// How often the polish writes a number with a mark that stands for a word: a sign before a figure
// ("-5", "+3"), a range between two ("2–3", "10-12"), a fraction or a share ("2/3", "25 %", "⅔").
struct Zahlzeichen {
    int minus = 0;
    int plus = 0;
    int bereiche = 0;
    int brueche = 0;
};

Zahlzeichen zahlzeichenZaehlen(const QString& poliert)
{
    Zahlzeichen z;
    const auto ziffer = [&poliert](qsizetype i) { return i >= 0 && i < poliert.size() && poliert[i].isDigit(); };
    // The figure after a mark, with at most one blank between.
    const auto zifferNach = [&](qsizetype i) {
        return ziffer(i + 1) || (i + 2 < poliert.size() && poliert[i + 1] == u' ' && ziffer(i + 2));
    };
    const auto zifferVor = [&](qsizetype i) {
        return ziffer(i - 1) || (i >= 2 && poliert[i - 1] == u' ' && ziffer(i - 2));
    };
    for (qsizetype i = 0; i < poliert.size(); ++i) {
        const QChar c = poliert[i];
        const bool strich = c == u'-' || c == u'\u2013' || c == u'\u2014' || c == u'\u2212';
        if (strich && zifferVor(i) && zifferNach(i)) {
            ++z.bereiche;
        } else if ((strich || c == u'+') && ziffer(i + 1) && (i == 0 || !poliert[i - 1].isLetterOrNumber())) {
            ++(c == u'+' ? z.plus : z.minus);
        } else if ((c == u'/' && zifferVor(i) && zifferNach(i)) || c == u'%' ||
                   (c.category() == QChar::Number_Other && c.unicode() >= 0x00BC && c.unicode() <= 0x215F)) {
            ++z.brueche;
        }
    }
    return z;
}

// The raw words a polish writes as a mark of the number they belong to (`Zahlzeichen`), as far as
// the polish writes such marks: "minus" and "plus" before a number; "bis" between two numbers with
// the "von" before them, "und" between two numbers after "zwischen" with that; a fraction's noun
// with the "ein" before it. Whether the value stayed is the fact check's.
QSet<qsizetype> alsZeichenGeschrieben(const QStringList& w, const QString& poliert)
{
    Zahlzeichen z = zahlzeichenZaehlen(poliert);
    QSet<qsizetype> stellen;
    const auto zahl = [&w](qsizetype i) { return i >= 0 && i < w.size() && zahlArtig(w[i]); };
    for (qsizetype i = 0; i < w.size(); ++i) {
        if ((w[i] == u"minus" || w[i] == u"plus") && zahl(i + 1)) {
            int& rest = w[i] == u"minus" ? z.minus : z.plus;
            if (rest > 0) {
                --rest;
                stellen.insert(i);
            }
            continue;
        }
        if ((w[i] == u"bis" || w[i] == u"und") && zahl(i - 1) && zahl(i + 1) && z.bereiche > 0) {
            // The number before the connector, back to where it starts.
            qsizetype a = i - 1;
            while (zahl(a - 1))
                --a;
            const QString davor = a > 0 ? w[a - 1] : QString();
            if (w[i] == u"und" && davor != u"zwischen")
                continue;
            --z.bereiche;
            stellen.insert(i);
            if (davor == u"von" || davor == u"zwischen")
                stellen.insert(a - 1);
            continue;
        }
        if (bruchWort(w[i]) && z.brueche > 0 && i > 0 &&
            (zahl(i - 1) || w[i - 1] == u"ein" || w[i - 1] == u"eine" || w[i - 1] == u"einen")) {
            --z.brueche;
            stellen.insert(i);
            stellen.insert(i - 1);
        }
    }
    return stellen;
}

} // namespace

bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache, const QStringList& verbuergt)
{
    const Rohwoerter gelesen = rohWoerterLesen(roh);
    const QStringList& rohWoerter = gelesen.woerter;
    const QStringList polierteWoerter = vergleichsWoerter(poliert);
    if (rohWoerter.isEmpty())
        return true;

    QHash<QString, int> anzahl;
    for (const QString& w : polierteWoerter)
        ++anzahl[w];
    const QSet<QString> rohMenge(rohWoerter.cbegin(), rohWoerter.cend());
    QStringList nurPoliert;
    for (const QString& w : polierteWoerter) {
        if (!rohMenge.contains(w))
            nurPoliert.append(w);
    }

    const QSet<QString>& fueller = Textnormalisierung::fuellwortMenge(sprache);
    const QSet<QString>& einleitung = Textnormalisierung::einleitungsFuellwoerter(sprache);
    const std::optional<qsizetype> korrektur = letzteKorrekturStelle(rohWoerter);
    const qsizetype start = korrektur ? *korrektur + 1 : 0;
    // The fillers that open a sentence: up to three from where it starts.
    qsizetype satzanfang = start;
    qsizetype fuellerAmAnfang = 0;
    QHash<QString, int> zahlen = zahlWoerter(roh, poliert);
    const QSet<qsizetype> zeichen = alsZeichenGeschrieben(rohWoerter, poliert);
    QHash<QString, int> anders;
    for (const QString& v : verbuergt) {
        for (const QString& w : vergleichsWoerter(v))
            ++anders[w];
    }

    for (qsizetype i = 0; i < rohWoerter.size(); ++i) {
        const QString& w = rohWoerter[i];
        const qsizetype laenge = Grapheme::anzahl(w);
        if (i > start && gelesen.satzanfaenge.contains(i)) {
            satzanfang = i;
            fuellerAmAnfang = 0;
        }
        if (i < start || laenge < 2)
            continue;
        if (fuellerAmAnfang < 3 && i == satzanfang + fuellerAmAnfang && einleitung.contains(w)) {
            ++fuellerAmAnfang;
            continue;
        }
        if (Textnormalisierung::heckenWoerter().contains(w) || Textnormalisierung::satzzeichenWoerter().contains(w) ||
            fueller.contains(w) || mengenWoerter().contains(w))
            continue;
        if (istZahlwort(w) || nurZiffern(w))
            continue;
        if (const auto z = zahlen.find(w); z != zahlen.end() && *z > 0) {
            --*z;
            continue;
        }
        if (const auto a = anders.find(w); a != anders.end() && *a > 0) {
            --*a;
            continue;
        }
        if (int& rest = anzahl[w]; rest > 0) {
            --rest;
            continue;
        }
        if (zeichen.contains(i))
            continue;
        // "zu" + "hause" found in "zuhause".
        if (laenge == 2 && i + 1 < rohWoerter.size()) {
            const QString zusammen = w + rohWoerter[i + 1];
            if (std::any_of(nurPoliert.cbegin(), nurPoliert.cend(),
                            [&zusammen](const QString& p) { return p.startsWith(zusammen); }))
                continue;
        }
        if (laenge >= 3 && std::any_of(nurPoliert.cbegin(), nurPoliert.cend(), [&w, laenge](const QString& p) {
                return Grapheme::anzahl(p) > laenge && p.contains(w);
            }))
            continue;
        if (laenge <= 3)
            return false;
        if (!std::any_of(nurPoliert.cbegin(), nurPoliert.cend(),
                         [&w](const QString& p) { return einZeichenMehr(w, p); }))
            return false;
    }
    return true;
}

} // namespace Textvergleich
