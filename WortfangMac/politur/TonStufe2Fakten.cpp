// The fact checks of the tone stage: digit runs, number words, weekdays, negations and names of the
// source that the rewrite must keep (the numbers and negations also for every first pass and edit,
// `Antwortpruefung`); and the word helpers the verdict shares.

#include "politur/TonStufe2.h"

#include "textregeln/Graphemfolge.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Zeichenklassen.h"

using namespace Qt::StringLiterals;

namespace TonStufe2 {

const QList<std::pair<QString, int>>& zahlwoerter()
{
    static const QList<std::pair<QString, int>> tabelle{
        {u"eins"_s, 1},         {u"zwei"_s, 2},         {u"drei"_s, 3},         {u"vier"_s, 4},
        {u"fünf"_s, 5},         {u"sechs"_s, 6},        {u"sieben"_s, 7},       {u"acht"_s, 8},
        {u"neun"_s, 9},         {u"zehn"_s, 10},        {u"elf"_s, 11},         {u"zwölf"_s, 12},
        {u"dreizehn"_s, 13},    {u"vierzehn"_s, 14},    {u"fünfzehn"_s, 15},    {u"sechzehn"_s, 16},
        {u"siebzehn"_s, 17},    {u"achtzehn"_s, 18},    {u"neunzehn"_s, 19},    {u"zwanzig"_s, 20},
        {u"dreißig"_s, 30},     {u"vierzig"_s, 40},     {u"fünfzig"_s, 50},     {u"sechzig"_s, 60},
        {u"siebzig"_s, 70},     {u"achtzig"_s, 80},     {u"neunzig"_s, 90},     {u"hundert"_s, 100},
        {u"tausend"_s, 1000},   {u"zweiten"_s, 2},      {u"dritten"_s, 3},      {u"vierten"_s, 4},
        {u"fünften"_s, 5},      {u"sechsten"_s, 6},     {u"siebten"_s, 7},      {u"achten"_s, 8},
        {u"neunten"_s, 9},      {u"zehnten"_s, 10},     {u"elften"_s, 11},      {u"zwölften"_s, 12},
        {u"dreizehnten"_s, 13}, {u"vierzehnten"_s, 14}, {u"fünfzehnten"_s, 15}, {u"zwanzigsten"_s, 20},
        {u"dreißigsten"_s, 30}};
    return tabelle;
}

const QSet<QString>& verneinungen()
{
    static const QSet<QString> menge{u"nicht"_s,    u"kein"_s,  u"keine"_s,  u"keinen"_s, u"keinem"_s,
                                     u"keiner"_s,   u"keins"_s, u"nichts"_s, u"nie"_s,    u"niemals"_s,
                                     u"nirgends"_s, u"ohne"_s,  u"weder"_s,  u"nix"_s};
    return menge;
}

const QSet<QString>& anredeWoerter()
{
    static const QSet<QString> menge{u"herr"_s,  u"herrn"_s, u"frau"_s,   u"familie"_s, u"firma"_s,
                                     u"hallo"_s, u"liebe"_s, u"lieber"_s, u"moin"_s};
    return menge;
}

const QStringList& wochentage()
{
    static const QStringList liste{u"montag"_s,  u"dienstag"_s, u"mittwoch"_s,  u"donnerstag"_s,
                                   u"freitag"_s, u"samstag"_s,  u"sonnabend"_s, u"sonntag"_s};
    return liste;
}

namespace {

char32_t skalarBei(QStringView text, qsizetype& i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(c, text[i]);
    }
    return c.unicode();
}

// Maximal runs of scalars of a class, in order.
QStringList laeufe(const QString& text, bool (*klasse)(char32_t))
{
    QStringList ergebnis;
    qsizetype anfang = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype start = i;
        const bool drin = klasse(skalarBei(text, i));
        if (drin && anfang < 0)
            anfang = start;
        else if (!drin && anfang >= 0) {
            ergebnis.append(text.mid(anfang, start - anfang));
            anfang = -1;
        }
    }
    if (anfang >= 0)
        ergebnis.append(text.mid(anfang));
    return ergebnis;
}

bool buchstabeOderZahl(char32_t c)
{
    return Zeichenklassen::buchstabe(c) || Zeichenklassen::zahlzeichen(c);
}

QString klein(const QString& text)
{
    return Schreibung::klein(text);
}

// An upper-case letter: the scalar's property, or a cluster that lower-casing changes and
// upper-casing keeps.
bool grossBuchstabe(QStringView zeichen)
{
    return Zeichenklassen::istGross(zeichen);
}

bool beginntGross(const QString& wort)
{
    const Graphemfolge z(wort);
    return !z.isEmpty() && Zeichenklassen::buchstabe(z.ersterSkalar(0)) && grossBuchstabe(z[0]);
}

} // namespace

QStringList woerter(const QString& text)
{
    return laeufe(text, buchstabeOderZahl);
}

QStringList ziffernFolgen(const QString& text)
{
    return laeufe(text, Zeichenklassen::zahlzeichen);
}

bool enthaeltWort(const QString& text, const QString& wort)
{
    const QString gesucht = klein(wort);
    const QStringList liste = woerter(text);
    return std::any_of(liste.cbegin(), liste.cend(), [&](const QString& w) { return klein(w) == gesucht; });
}

int zaehleTreffer(const QString& text, const QSet<QString>& menge)
{
    int n = 0;
    for (const QString& w : woerter(text))
        n += menge.contains(klein(w)) ? 1 : 0;
    return n;
}

QStringList zahlenPruefen(const QString& vorlage, const QString& ergebnis)
{
    QStringList gruende;
    const QStringList quellWoerter = woerter(vorlage);
    const QStringList ergebnisFolgen = ziffernFolgen(ergebnis);

    // Digit runs, each distinct run once, compared as text ("05" is not "5").
    QSet<QString> gesehen;
    for (const QString& d : ziffernFolgen(vorlage)) {
        if (gesehen.contains(d) || ergebnisFolgen.contains(d))
            continue;
        gesehen.insert(d);
        bool ok = false;
        const qint64 wert = d.toLongLong(&ok);
        const bool alsWort = ok && std::any_of(zahlwoerter().cbegin(), zahlwoerter().cend(), [&](const auto& z) {
                                 return z.second == wert && enthaeltWort(ergebnis, z.first);
                             });
        if (!alsWort)
            gruende.append(u"zahl:"_s + d);
    }

    // Number words; "halb drei" and "viertel drei" name a time in the hour before.
    for (qsizetype i = 0; i < quellWoerter.size(); ++i) {
        const QString lw = klein(quellWoerter[i]);
        const auto zahl =
            std::find_if(zahlwoerter().cbegin(), zahlwoerter().cend(), [&](const auto& z) { return z.first == lw; });
        if (zahl == zahlwoerter().cend())
            continue;
        if (enthaeltWort(ergebnis, lw) || ergebnisFolgen.contains(QString::number(zahl->second)))
            continue;
        const QString davor = i > 0 ? klein(quellWoerter[i - 1]) : QString();
        if ((davor == u"halb" || davor == u"viertel") && ergebnisFolgen.contains(QString::number(zahl->second - 1)))
            continue;
        gruende.append(u"zahlwort:"_s + lw);
    }
    return gruende;
}

QStringList verneinungenPruefen(const QString& vorlage, const QString& ergebnis)
{
    const int negVorlage = zaehleTreffer(vorlage, verneinungen());
    const int negErgebnis = zaehleTreffer(ergebnis, verneinungen());
    if (negErgebnis < negVorlage)
        return {u"negation:%1→%2"_s.arg(negVorlage).arg(negErgebnis)};
    return {};
}

QStringList faktenPruefen(const QString& vorlage, const QString& ergebnis)
{
    QStringList gruende = zahlenPruefen(vorlage, ergebnis);
    const QStringList quellWoerter = woerter(vorlage);
    const QString ergebnisKlein = klein(ergebnis);
    const QString vorlageKlein = klein(vorlage);

    // Weekdays, as substrings ("montags", "Montagmorgen").
    for (const QString& tag : wochentage()) {
        if (vorlageKlein.contains(tag) && !ergebnisKlein.contains(tag))
            gruende.append(u"tag:"_s + tag);
    }

    gruende.append(verneinungenPruefen(vorlage, ergebnis));

    // Names: after a salutation word, and words with an inner capital or digit ("GmbH", "B2B").
    QStringList namen;
    auto merken = [&namen](const QString& name) {
        if (!namen.contains(name))
            namen.append(name);
    };
    for (qsizetype i = 0; i < quellWoerter.size(); ++i) {
        const QString& w = quellWoerter[i];
        if (anredeWoerter().contains(klein(w)) && i + 1 < quellWoerter.size()) {
            const QString& n = quellWoerter[i + 1];
            const QString nk = klein(n);
            if (beginntGross(n) && nk != u"geehrte" && nk != u"geehrter" && Graphemfolge(n).size() >= 3)
                merken(n);
        }
        const Graphemfolge z(w);
        if (z.size() >= 2 && beginntGross(w)) {
            for (qsizetype k = 1; k < z.size(); ++k) {
                if ((Zeichenklassen::buchstabe(z.ersterSkalar(k)) && grossBuchstabe(z[k])) ||
                    Zeichenklassen::zahlzeichen(z.ersterSkalar(k))) {
                    merken(w);
                    break;
                }
            }
        }
    }
    for (const QString& name : namen) {
        if (!ergebnisKlein.contains(klein(name)))
            gruende.append(u"name:"_s + name);
    }
    return gruende;
}

} // namespace TonStufe2
