// One word read as a number: the number rules' words, their compounds, ordinals, "-mal" and
// "-einhalb". The reading of whole texts is in ZahlenleserText.cpp.

#include "textregeln/Zahlenleser.h"
#include "textregeln/ZahlenleserZerlegung.h"

#include "textregeln/FormRegel.h"
#include "textregeln/Schreibung.h"

using namespace Qt::StringLiterals;

namespace Zahlenleser {

namespace {

// A word of the number rules' table, or "zwo" as said on the phone.
std::optional<qint64> tabelle(const QString& w)
{
    if (w == u"zwo")
        return 2;
    const auto it = FormRegel::zahlwoerter().constFind(w);
    return it == FormRegel::zahlwoerter().constEnd() ? std::nullopt : std::optional<qint64>(it.value());
}

// "und" between the hundreds and the rest is said as well: "hundertundzwanzig".
QString ohneUnd(const QString& rest)
{
    return rest.startsWith(u"und") ? rest.mid(3) : rest;
}

std::optional<qint64> unterTausend(const QString& w)
{
    if (w.isEmpty())
        return std::nullopt;
    if (const std::optional<qint64> t = tabelle(w); t && *t < 1000)
        return t;
    const qsizetype h = w.indexOf(u"hundert");
    if (h < 0)
        return std::nullopt;
    const QString links = w.left(h);
    const QString rechts = ohneUnd(w.mid(h + 7));
    qint64 faktor = 1;
    if (!links.isEmpty() && links != u"ein") {
        const std::optional<qint64> l = tabelle(links);
        if (!l || *l < 1 || *l > 99)
            return std::nullopt;
        faktor = *l;
    }
    qint64 rest = 0;
    if (!rechts.isEmpty()) {
        const std::optional<qint64> r = tabelle(rechts);
        if (!r || *r >= 100)
            return std::nullopt;
        rest = *r;
    }
    return faktor * 100 + rest;
}

std::optional<qint64> grundzahl(const QString& w)
{
    const qsizetype t = w.indexOf(u"tausend");
    if (t < 0)
        return unterTausend(w);
    const QString links = w.left(t);
    const QString rechts = ohneUnd(w.mid(t + 7));
    qint64 faktor = 1;
    if (!links.isEmpty() && links != u"ein") {
        const std::optional<qint64> l = unterTausend(links);
        if (!l || *l < 1)
            return std::nullopt;
        faktor = *l;
    }
    qint64 rest = 0;
    if (!rechts.isEmpty()) {
        const std::optional<qint64> r = unterTausend(rechts);
        if (!r)
            return std::nullopt;
        rest = *r;
    }
    return faktor * 1000 + rest;
}

// Ordinals up to nineteen add "t" to the number or are irregular; the teens are read as numbers.
std::optional<qint64> kleineOrdnungszahl(const QString& stamm)
{
    static const QHash<QString, qint64> staemme{
        {u"erst"_s, 1},   {u"zweit"_s, 2},  {u"dritt"_s, 3}, {u"viert"_s, 4},   {u"fünft"_s, 5},
        {u"fuenft"_s, 5}, {u"sechst"_s, 6}, {u"siebt"_s, 7}, {u"siebent"_s, 7}, {u"acht"_s, 8},
        {u"neunt"_s, 9},  {u"zehnt"_s, 10}, {u"elft"_s, 11}, {u"zwölft"_s, 12}, {u"zwoelft"_s, 12}};
    if (const auto it = staemme.constFind(stamm); it != staemme.constEnd())
        return it.value();
    if (stamm.endsWith(u"zehnt")) {
        const std::optional<qint64> n = tabelle(stamm.chopped(1));
        if (n && *n > 12 && *n < 20)
            return n;
    }
    return std::nullopt;
}

// The stem of an ordinal without its ending: "dritt", "einundzwanzigst", "zweihundertdritt".
std::optional<qint64> ordnungszahlStamm(const QString& stamm)
{
    // From twenty on it adds "st": "zwanzigst", "hundertst", "zweitausendst".
    if (stamm.endsWith(u"st")) {
        const std::optional<qint64> n = grundzahl(stamm.chopped(2));
        if (n && *n >= 20)
            return n;
    }
    if (const std::optional<qint64> n = kleineOrdnungszahl(stamm))
        return n;
    // "hundertzweite", "zweitausenddritte": the round part as a number, the rest as an ordinal.
    for (const QStringView rund : {u"tausend", u"hundert"}) {
        const qsizetype i = stamm.lastIndexOf(rund);
        if (i < 0)
            continue;
        const QString vorne = stamm.left(i + rund.size());
        const QString hinten = ohneUnd(stamm.mid(i + rund.size()));
        const std::optional<qint64> v = grundzahl(vorne);
        const std::optional<qint64> h = kleineOrdnungszahl(hinten);
        if (v && h)
            return *v + *h;
    }
    return std::nullopt;
}

} // namespace

std::optional<Zahlwort> wort(QStringView roh)
{
    return Zerlegung::wortKlein(Schreibung::klein(roh));
}

std::optional<Zahlwort> Zerlegung::wortKlein(const QString& w)
{
    if (w.isEmpty())
        return std::nullopt;
    if (const std::optional<qint64> n = grundzahl(w))
        return Zahlwort{double(*n), Zahlwort::Art::grundzahl};
    if (w == u"anderthalb" || w == u"eineinhalb")
        return Zahlwort{1.5, Zahlwort::Art::grundzahl};
    if (w.endsWith(u"einhalb")) {
        if (const std::optional<qint64> n = grundzahl(w.chopped(7)))
            return Zahlwort{double(*n) + 0.5, Zahlwort::Art::grundzahl};
    }
    // "einmal" is mostly no count ("noch einmal"): its "ein" is no number word.
    if (w.endsWith(u"mal")) {
        if (const std::optional<qint64> n = grundzahl(w.chopped(3)))
            return Zahlwort{double(*n), Zahlwort::Art::mal};
    }
    for (const QStringView endung : {u"ens", u"en", u"er", u"es", u"em", u"e"}) {
        if (!w.endsWith(endung) || w.size() <= endung.size())
            continue;
        if (const std::optional<qint64> n = ordnungszahlStamm(w.chopped(endung.size())))
            return Zahlwort{double(*n), Zahlwort::Art::ordnungszahl};
    }
    return std::nullopt;
}

std::optional<Zahlwort> ergaenzt(QStringView gekuerzt, QStringView voll)
{
    const QString kurz = Schreibung::klein(gekuerzt);
    const QString lang = Schreibung::klein(voll);
    // The endings a shortened number word leaves to the next one, the longest first.
    for (const QStringView endung : {u"hunderttausend", u"tausend", u"hundert", u"mal"}) {
        if (!lang.endsWith(endung) || lang.size() == endung.size())
            continue;
        // The full word is a small number and that ending: "dreitausendfünfhundert" ends in
        // "hundert", but its "dreitausendfünf" is no number "hundert" multiplies.
        const QString vorn = lang.chopped(endung.size());
        const std::optional<Zahlwort> vorne = wort(vorn);
        if (!vorne || vorne->art != Zahlwort::Art::grundzahl || vorn.contains(u"hundert") ||
            vorn.contains(u"tausend") || !wort(lang))
            return std::nullopt;
        return wort(QString(kurz + endung));
    }
    return std::nullopt;
}

const QHash<QString, QString>& einheitenZeichen()
{
    static const QHash<QString, QString> tabelle{
        {u"euro"_s, u"€"_s},        {u"prozent"_s, u"%"_s},    {u"grad"_s, u"°"_s},       {u"dollar"_s, u"$"_s},
        {u"pfund"_s, u"£"_s},       {u"kilogramm"_s, u"kg"_s}, {u"gramm"_s, u"g"_s},      {u"liter"_s, u"l"_s},
        {u"milliliter"_s, u"ml"_s}, {u"meter"_s, u"m"_s},      {u"kilometer"_s, u"km"_s}, {u"zentimeter"_s, u"cm"_s},
        {u"millimeter"_s, u"mm"_s}};
    return tabelle;
}

} // namespace Zahlenleser
