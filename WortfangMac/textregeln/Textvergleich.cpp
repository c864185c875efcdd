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
QHash<QString, int> zahlWoerter(const QString& roh, const QString& poliert)
{
    // The units the polish writes with a number, by key: "kg" as well as "Kilo".
    QSet<QString> polierteEinheiten;
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(poliert))
        polierteEinheiten.insert(z.einheit);
    QHash<QString, int> anzahl;
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(roh)) {
        for (const QString& w : vergleichsWoerter(roh.mid(z.anfang, z.ende - z.anfang)))
            ++anzahl[w];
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

} // namespace

bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache, const QStringList& verbuergt)
{
    const QStringList rohWoerter = vergleichsWoerter(roh);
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
    qsizetype fuellerAmAnfang = 0;
    QHash<QString, int> zahlen = zahlWoerter(roh, poliert);
    QHash<QString, int> anders;
    for (const QString& v : verbuergt) {
        for (const QString& w : vergleichsWoerter(v))
            ++anders[w];
    }

    for (qsizetype i = 0; i < rohWoerter.size(); ++i) {
        const QString& w = rohWoerter[i];
        const qsizetype laenge = Grapheme::anzahl(w);
        if (i < start || laenge < 2)
            continue;
        if (fuellerAmAnfang < 3 && i == fuellerAmAnfang && einleitung.contains(w)) {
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
