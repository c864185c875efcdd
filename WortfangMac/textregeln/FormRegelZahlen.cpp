// The number form rules: number words to digits, small numbers to words.

#include "textregeln/FormRegel.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Segmentierung.h"
#include "textregeln/Zahlenleser.h"
#include "textregeln/Zeichenklassen.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The value of a cardinal number word as the number reader reads it ("zwölf", "dreihundertzwanzig");
// none for an ordinal, a "-mal" or a fraction, which digits alone would not say.
std::optional<qint64> grundzahlWert(const QString& wort)
{
    const std::optional<Zahlenleser::Zahlwort> w = Zahlenleser::wort(wort);
    if (!w || w->art != Zahlenleser::Zahlwort::Art::grundzahl || w->wert != double(qint64(w->wert)))
        return std::nullopt;
    return qint64(w->wert);
}

} // namespace

const QHash<QString, int>& FormRegel::zahlwoerter()
{
    static const QHash<QString, int> tabelle = [] {
        QHash<QString, int> t;
        const QList<std::pair<QString, int>> einer{{u"eins"_s, 1}, {u"zwei"_s, 2},  {u"drei"_s, 3},  {u"vier"_s, 4},
                                                   {u"fünf"_s, 5}, {u"fuenf"_s, 5}, {u"sechs"_s, 6}, {u"sieben"_s, 7},
                                                   {u"acht"_s, 8}, {u"neun"_s, 9}};
        const QList<std::pair<QString, int>> zehnBisNeunzehn{
            {u"zehn"_s, 10},     {u"elf"_s, 11},      {u"zwölf"_s, 12},    {u"zwoelf"_s, 12},
            {u"dreizehn"_s, 13}, {u"vierzehn"_s, 14}, {u"fünfzehn"_s, 15}, {u"fuenfzehn"_s, 15},
            {u"sechzehn"_s, 16}, {u"siebzehn"_s, 17}, {u"achtzehn"_s, 18}, {u"neunzehn"_s, 19}};
        const QList<std::pair<QString, int>> zehner{
            {u"zwanzig"_s, 20},  {u"dreißig"_s, 30}, {u"dreissig"_s, 30}, {u"vierzig"_s, 40}, {u"fünfzig"_s, 50},
            {u"fuenfzig"_s, 50}, {u"sechzig"_s, 60}, {u"siebzig"_s, 70},  {u"achtzig"_s, 80}, {u"neunzig"_s, 90}};
        const QList<std::pair<QString, int>> vorsilben{
            {u"ein"_s, 1},   {u"zwei"_s, 2},  {u"drei"_s, 3},   {u"vier"_s, 4}, {u"fünf"_s, 5},
            {u"fuenf"_s, 5}, {u"sechs"_s, 6}, {u"sieben"_s, 7}, {u"acht"_s, 8}, {u"neun"_s, 9}};
        t.insert(u"null"_s, 0);
        for (const auto& liste : {einer, zehnBisNeunzehn, zehner}) {
            for (const auto& [wort, wert] : liste)
                t.insert(wort, wert);
        }
        for (const auto& [vorsilbe, a] : vorsilben) {
            for (const auto& [zehn, b] : zehner)
                t.insert(vorsilbe + u"und"_s + zehn, a + b);
            t.insert(vorsilbe + u"hundert"_s, a * 100);
            t.insert(vorsilbe + u"tausend"_s, a * 1000);
        }
        t.insert(u"hundert"_s, 100);
        t.insert(u"tausend"_s, 1000);
        const QStringList englisch{u"zero"_s,    u"one"_s,     u"two"_s,       u"three"_s,    u"four"_s,
                                   u"five"_s,    u"six"_s,     u"seven"_s,     u"eight"_s,    u"nine"_s,
                                   u"ten"_s,     u"eleven"_s,  u"twelve"_s,    u"thirteen"_s, u"fourteen"_s,
                                   u"fifteen"_s, u"sixteen"_s, u"seventeen"_s, u"eighteen"_s, u"nineteen"_s};
        for (qsizetype i = 0; i < englisch.size(); ++i)
            t.insert(englisch[i], int(i));
        const QStringList englischeZehner{u"twenty"_s, u"thirty"_s,  u"forty"_s,  u"fifty"_s,
                                          u"sixty"_s,  u"seventy"_s, u"eighty"_s, u"ninety"_s};
        for (qsizetype i = 0; i < englischeZehner.size(); ++i)
            t.insert(englischeZehner[i], int(i + 2) * 10);
        t.insert(u"hundred"_s, 100);
        t.insert(u"thousand"_s, 1000);
        return t;
    }();
    return tabelle;
}

const QSet<QString>& FormRegel::mehrdeutigeZahlwoerter()
{
    static const QSet<QString> menge{u"acht"_s, u"elf"_s, u"null"_s, u"eins"_s, u"one"_s};
    return menge;
}

const QSet<QString>& FormRegel::zahlVorwoerter()
{
    static const QSet<QString> menge{u"um"_s,    u"gegen"_s,   u"bis"_s,     u"ab"_s,      u"nummer"_s, u"nr"_s,
                                     u"platz"_s, u"seite"_s,   u"kapitel"_s, u"punkt"_s,   u"stufe"_s,  u"runde"_s,
                                     u"gleis"_s, u"zimmer"_s,  u"tisch"_s,   u"schritt"_s, u"teil"_s,   u"version"_s,
                                     u"folge"_s, u"klasse"_s,  u"raum"_s,    u"level"_s,   u"at"_s,     u"number"_s,
                                     u"page"_s,  u"chapter"_s, u"step"_s,    u"room"_s,    u"part"_s};
    return menge;
}

const QSet<QString>& FormRegel::zahlEinheiten()
{
    static const QSet<QString> menge{
        u"uhr"_s,    u"euro"_s,    u"cent"_s,   u"prozent"_s,  u"grad"_s,    u"sekunde"_s, u"sekunden"_s,
        u"minute"_s, u"minuten"_s, u"stunde"_s, u"stunden"_s,  u"tag"_s,     u"tage"_s,    u"tagen"_s,
        u"woche"_s,  u"wochen"_s,  u"monat"_s,  u"monate"_s,   u"monaten"_s, u"jahr"_s,    u"jahre"_s,
        u"jahren"_s, u"mal"_s,     u"stück"_s,  u"personen"_s, u"leute"_s,   u"leuten"_s,  u"kilometer"_s,
        u"km"_s,     u"meter"_s,   u"kilo"_s,   u"kg"_s,       u"gramm"_s,   u"liter"_s,   u"seiten"_s,
        u"punkte"_s, u"zimmer"_s,  u"plätze"_s, u"dollar"_s,   u"franken"_s, u"nächte"_s,  u"termine"_s,
        u"hour"_s,   u"hours"_s,   u"day"_s,    u"days"_s,     u"week"_s,    u"weeks"_s,   u"month"_s,
        u"months"_s, u"year"_s,    u"years"_s,  u"minutes"_s,  u"second"_s,  u"seconds"_s, u"dollars"_s,
        u"euros"_s,  u"percent"_s, u"pieces"_s};
    return menge;
}

const QHash<QString, std::pair<QString, QString>>& FormRegel::ausschreibWoerter()
{
    static const QHash<QString, std::pair<QString, QString>> tabelle{
        {u"1"_s, {QString(), u"one"_s}},     {u"2"_s, {u"zwei"_s, u"two"_s}},    {u"3"_s, {u"drei"_s, u"three"_s}},
        {u"4"_s, {u"vier"_s, u"four"_s}},    {u"5"_s, {u"fünf"_s, u"five"_s}},   {u"6"_s, {u"sechs"_s, u"six"_s}},
        {u"7"_s, {u"sieben"_s, u"seven"_s}}, {u"8"_s, {u"acht"_s, u"eight"_s}},  {u"9"_s, {u"neun"_s, u"nine"_s}},
        {u"10"_s, {u"zehn"_s, u"ten"_s}},    {u"11"_s, {u"elf"_s, u"eleven"_s}}, {u"12"_s, {u"zwölf"_s, u"twelve"_s}}};
    return tabelle;
}

bool FormRegel::zahlKontext(const QList<Zahltoken>& tokens, qsizetype index, const QString& text)
{
    if (index < 0 || index >= tokens.size())
        return false;
    auto bekannt = [](const Zahltoken& t, const QSet<QString>& menge) {
        const QString klein = Schreibung::klein(t.text);
        return menge.contains(klein) || grundzahlWert(klein).has_value();
    };
    const Zahltoken& token = tokens[index];
    if (index > 0 && bekannt(tokens[index - 1], zahlVorwoerter()))
        return true;

    qsizetype nach = std::min(token.ende, text.size());
    while (nach < text.size() && text[nach] == u' ')
        ++nach;
    if (nach < text.size()) {
        const QStringView folge = QStringView(text).mid(nach);
        if (PoliturNachbereitung::istZahlzeichen(folge) || folge.startsWith(u'%') || folge.startsWith(u'€'))
            return true;
    }
    if (index + 1 < tokens.size() && bekannt(tokens[index + 1], zahlEinheiten()))
        return true;

    qsizetype vor = std::min(token.anfang, text.size());
    while (vor > 0 && (text[vor - 1] == u' ' || text[vor - 1] == u','))
        --vor;
    return vor > 0 && Zeichenklassen::zahlzeichen(Zeichenklassen::letzterSkalar(QStringView(text).left(vor)));
}

namespace {

using Zahltoken = FormRegel::Zahltoken;

// Whether only whitespace stands between two tokens.
bool nebeneinander(const QList<Zahltoken>& tokens, qsizetype links, qsizetype rechts, const QString& text)
{
    return QStringView(text).mid(tokens[links].ende, tokens[rechts].anfang - tokens[links].ende).trimmed().isEmpty();
}

bool istZahlwort(const Zahltoken& token)
{
    return grundzahlWert(Schreibung::klein(token.text)).has_value();
}

bool istUnd(const Zahltoken& token)
{
    return token.text.compare(u"und", Qt::CaseInsensitive) == 0;
}

bool istKomma(const Zahltoken& token)
{
    return token.text.compare(u"komma", Qt::CaseInsensitive) == 0;
}

bool spannenwort(const Zahltoken& token)
{
    const QString w = Schreibung::klein(token.text);
    return w == u"bis" || w == u"oder" || w == u"und" || w == u"sowie";
}

// Two number words side by side ("zwei tausend", "twenty-one") are one number as dictated; writing
// each as digits would make it another ("2 1000").
bool inZahlwortFolge(const QList<Zahltoken>& tokens, qsizetype index, const QString& text)
{
    auto benachbart = [&](qsizetype links, qsizetype rechts) {
        const QStringView zwischen =
            QStringView(text).mid(tokens[links].ende, tokens[rechts].anfang - tokens[links].ende);
        return zwischen.trimmed().isEmpty() || zwischen.trimmed() == u"-";
    };
    return (index > 0 && istZahlwort(tokens[index - 1]) && benachbart(index - 1, index)) ||
           (index + 1 < tokens.size() && istZahlwort(tokens[index + 1]) && benachbart(index, index + 1));
}

// "tausend Dank", "hundert Grüße": a greeting that counts nothing.
bool inGrussformel(const QList<Zahltoken>& tokens, qsizetype index)
{
    static const QSet<QString> grussWoerter{u"dank"_s, u"danke"_s, u"grüße"_s, u"grüsse"_s, u"küsse"_s};
    const QString wort = Schreibung::klein(tokens[index].text);
    return (wort == u"hundert" || wort == u"tausend") && index + 1 < tokens.size() &&
           grussWoerter.contains(Schreibung::klein(tokens[index + 1].text));
}

// A span of the text and what replaces it.
struct Ersetzung {
    qsizetype anfang = 0;
    qsizetype ende = 0;
    QString text;
};

std::optional<QString> ganzeZahl(double wert)
{
    if (wert != double(qint64(wert)))
        return std::nullopt;
    return QString::number(qint64(wert));
}

// A decimal said with "Komma" (`gedeckt`: its tokens) in digits, its places as said: "drei Komma
// fünf" "3,5", "zwei Komma null" "2,0", "drei Komma null fünf" "3,05". None unless it says `wert`,
// the value the number reader reads.
std::optional<QString> dezimalziffern(const QList<Zahltoken>& tokens, const QList<qsizetype>& gedeckt, double wert)
{
    const auto komma = std::find_if(gedeckt.cbegin(), gedeckt.cend(), [&](qsizetype k) { return istKomma(tokens[k]); });
    if (komma == gedeckt.cend() || komma + 1 == gedeckt.cend())
        return std::nullopt;
    // The places: one number word ("fünf", "vierzehn"), or digits said one by one ("null fünf").
    QString stellen;
    for (auto it = komma + 1; it != gedeckt.cend(); ++it) {
        const std::optional<qint64> ziffer = grundzahlWert(Schreibung::klein(tokens[*it].text));
        if (!ziffer || (komma + 2 != gedeckt.cend() && *ziffer > 9))
            return std::nullopt;
        stellen += QString::number(*ziffer);
    }
    const qint64 ganz = qint64(wert);
    bool gelesen = false;
    const double gesagt = QString(QString::number(ganz) + u'.' + stellen).toDouble(&gelesen);
    if (!gelesen || !qFuzzyCompare(gesagt, wert))
        return std::nullopt;
    return QString(QString::number(ganz) + u',' + stellen);
}

// Numbers said in several words joined by "und" or "Komma" ("vier und zwanzig", "zwei hundert und
// fünf", "drei Komma fünf"): the number reader reads each as the one value it says, which is written
// in digits ("24", "205", "3,5"); word by word it would become another ("4 und 20") or a mixed form
// ("3 Komma 5"). A number the reader reads as a time or a date stays as said, and so do numbers
// listed with "Komma" ("zwei Komma drei Komma vier"). Every token such a number covers is marked in
// `erledigt`. Only the words around each joining word between number words are read, so a long text
// is not read as a whole.
QList<Ersetzung> zahlenMitBindewort(const QList<Zahltoken>& tokens, const QString& text, QList<bool>& erledigt)
{
    QList<Ersetzung> ersetzungen;
    const auto bindewort = [&](qsizetype k) { return istUnd(tokens[k]) || istKomma(tokens[k]); };
    const auto imLauf = [&](qsizetype k) { return istZahlwort(tokens[k]) || bindewort(k); };
    qsizetype gelesenBis = -1;
    for (qsizetype i = 1; i + 1 < tokens.size(); ++i) {
        if (i <= gelesenBis || !bindewort(i) || !istZahlwort(tokens[i - 1]) || !istZahlwort(tokens[i + 1]) ||
            !nebeneinander(tokens, i - 1, i, text) || !nebeneinander(tokens, i, i + 1, text) || erledigt[i - 1] ||
            erledigt[i + 1])
            continue;
        // The whole run of number words, one word after it that may say what it is ("Uhr"), and two
        // before it, which may make its words one value or two ("um", "zwischen etwa", "zwei,").
        qsizetype links = i - 1;
        while (links > 0 && imLauf(links - 1) && nebeneinander(tokens, links - 1, links, text))
            --links;
        qsizetype rechts = i + 1;
        while (rechts + 1 < tokens.size() && imLauf(rechts + 1) && nebeneinander(tokens, rechts, rechts + 1, text))
            ++rechts;
        gelesenBis = rechts;
        const bool liste = std::count_if(tokens.cbegin() + links, tokens.cbegin() + rechts + 1, istKomma) > 1;
        const qsizetype fensterAnfang = tokens[std::max<qsizetype>(0, links - 2)].anfang;
        const qsizetype fensterEnde = rechts + 2 < tokens.size() ? tokens[rechts + 2].anfang : text.size();
        // The numbers come in text order: the tokens before one are never those of a later one.
        qsizetype vorn = links;
        for (const Zahlenleser::Zahl& zahl : Zahlenleser::lesen(text.mid(fensterAnfang, fensterEnde - fensterAnfang))) {
            const qsizetype anfang = fensterAnfang + zahl.anfang;
            const qsizetype ende = anfang + zahl.text.size();
            while (vorn <= rechts && tokens[vorn].anfang < anfang)
                ++vorn;
            QList<qsizetype> gedeckt;
            bool mitUnd = false;
            bool mitKomma = false;
            for (qsizetype k = vorn; k <= rechts && tokens[k].anfang < ende; ++k) {
                if (tokens[k].ende <= ende) {
                    gedeckt.append(k);
                    mitUnd = mitUnd || istUnd(tokens[k]);
                    mitKomma = mitKomma || istKomma(tokens[k]);
                }
            }
            if (!(mitUnd || mitKomma) || (mitKomma && liste))
                continue;
            for (const qsizetype k : gedeckt)
                erledigt[k] = true;
            // A time or a date, or a number that takes in a word beside the run, stays as said.
            if (zahl.art != Zahlenleser::Zahl::Art::wert || zahl.datumsteil != 0 || anfang < tokens[links].anfang ||
                ende > tokens[rechts].ende)
                continue;
            const std::optional<QString> ziffern =
                mitKomma ? dezimalziffern(tokens, gedeckt, zahl.wert) : ganzeZahl(zahl.wert);
            if (ziffern)
                ersetzungen.append(Ersetzung{anfang, ende, *ziffern});
        }
    }
    return ersetzungen;
}

bool einWort(const Zahltoken& token)
{
    const QString w = Schreibung::klein(token.text);
    return w == u"ein" || w == u"eine" || w == u"einen" || w == u"einem" || w == u"einer" || w == u"eines";
}

// Whether a hyphen right after the token shortens it: "drei- oder viertausend".
bool gekuerzt(const Zahltoken& token, const QString& text)
{
    const qsizetype j = token.ende;
    return j + 1 < text.size() && (text[j] == u'-' || text[j] == u'\u2010') &&
           (text[j + 1].isSpace() || text[j + 1] == u',');
}

// Words a hyphen shortened, with the ending of the full word after them: "drei- oder viertausend"
// as "3000 oder 4000", "zwei- bis dreihundert" as "200 bis 300". Where no ending of the full word
// completes them ("zwei- bis dreihundertfünfzig", "zwei- bis dreimal"), they and the full word stay
// as said, unless the full word begins a number of several words. Every token they cover is marked
// in `erledigt`.
QList<Ersetzung> gekuerzteZahlwoerter(const QList<Zahltoken>& tokens, const QString& text, QList<bool>& erledigt)
{
    QList<Ersetzung> ersetzungen;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!gekuerzt(tokens[i], text) || (!istZahlwort(tokens[i]) && !einWort(tokens[i])))
            continue;
        qsizetype voll = i + 1;
        while (voll < tokens.size() && voll - i < 12 && (spannenwort(tokens[voll]) || gekuerzt(tokens[voll], text)))
            ++voll;
        // "drei- hundert" is one word with a blank in it, as the reader reads it.
        if (voll == i + 1 &&
            (voll == tokens.size() ||
             !QStringView(text).mid(tokens[i].ende, tokens[voll].anfang - tokens[i].ende).contains(u',')))
            continue;
        erledigt[i] = true;
        if (voll >= tokens.size())
            continue;
        const std::optional<Zahlenleser::Zahlwort> w = Zahlenleser::ergaenzt(tokens[i].text, tokens[voll].text);
        const std::optional<QString> ziffern =
            w && w->art == Zahlenleser::Zahlwort::Art::grundzahl ? ganzeZahl(w->wert) : std::nullopt;
        if (ziffern)
            ersetzungen.append(Ersetzung{tokens[i].anfang, tokens[i].ende + 1, *ziffern});
        else if (spannenwort(tokens[voll - 1]) &&
                 !(voll + 1 < tokens.size() && (istUnd(tokens[voll + 1]) || istKomma(tokens[voll + 1]))))
            erledigt[voll] = true;
    }
    return ersetzungen;
}

// A value in digits with a point between the groups of three: "2.300.000".
QString tausenderGruppen(qint64 wert)
{
    QString s = QString::number(wert);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3)
        s.insert(i, u'.');
    return s;
}

// Millions and what follows below them ("zwei Millionen dreihunderttausend", "eine Million und
// fünfzigtausend") are the one value the number reader reads, written whole ("2.300.000"); word by
// word they would be "2 Millionen 300000". Millions alone ("zwei Millionen") stay words with
// their number in digits.
QList<Ersetzung> millionenMitRest(const QList<Zahltoken>& tokens, const QString& text, QList<bool>& erledigt)
{
    QList<Ersetzung> ersetzungen;
    static const QSet<QString> millionen{u"million"_s, u"millionen"_s, u"milliarde"_s, u"milliarden"_s};
    for (qsizetype m = 1; m + 1 < tokens.size(); ++m) {
        if (!millionen.contains(Schreibung::klein(tokens[m].text)) ||
            !(istZahlwort(tokens[m - 1]) || einWort(tokens[m - 1])) || !nebeneinander(tokens, m - 1, m, text))
            continue;
        qsizetype rest = m + 1;
        if (istUnd(tokens[rest]) && rest + 1 < tokens.size() && nebeneinander(tokens, m, rest, text))
            ++rest;
        if (!istZahlwort(tokens[rest]) || !nebeneinander(tokens, rest - 1, rest, text))
            continue;
        // The number words of the millions, a few at most ("neun hundert neunzig Millionen").
        qsizetype von = m - 1;
        while (von > 0 && m - von < 6 && istZahlwort(tokens[von - 1]) && nebeneinander(tokens, von - 1, von, text))
            --von;
        const qsizetype anfang = tokens[von].anfang;
        const qsizetype fensterEnde = tokens[std::min(tokens.size() - 1, rest + 2)].ende;
        const QList<Zahlenleser::Zahl> zahlen = Zahlenleser::lesen(text.mid(anfang, fensterEnde - anfang));
        if (zahlen.isEmpty())
            continue;
        const Zahlenleser::Zahl& zahl = zahlen.front();
        const qsizetype ende = anfang + zahl.text.size();
        const std::optional<QString> ziffern = ganzeZahl(zahl.wert);
        if (zahl.anfang != 0 || zahl.art != Zahlenleser::Zahl::Art::wert || zahl.negativ || !ziffern ||
            ende < tokens[rest].ende)
            continue;
        bool frei = true;
        qsizetype bis = von;
        for (; bis + 1 < tokens.size() && tokens[bis + 1].anfang < ende; ++bis)
            frei = frei && !erledigt[bis];
        if (!frei || erledigt[bis])
            continue;
        for (qsizetype k = von; k <= bis; ++k)
            erledigt[k] = true;
        ersetzungen.append(Ersetzung{anfang, ende, tausenderGruppen(qint64(zahl.wert))});
    }
    return ersetzungen;
}

// The first end of a range or the first of two choices said in words: "ein bis zwei Tage", "acht
// oder neun Leute", and with `zwischen` "zwischen acht und zwanzig". Its other end is a number, so
// it is one too.
bool vorSpanne(const QList<Zahltoken>& tokens, qsizetype i, const QString& text, bool zwischen)
{
    const bool und = i + 1 < tokens.size() && istUnd(tokens[i + 1]);
    if (i + 1 >= tokens.size() || !spannenwort(tokens[i + 1]) || !nebeneinander(tokens, i, i + 1, text) ||
        (und && (!zwischen || i < 1 || tokens[i - 1].text.compare(u"zwischen", Qt::CaseInsensitive) != 0 ||
                 !nebeneinander(tokens, i - 1, i, text))))
        return false;
    qsizetype nach = tokens[i + 1].ende;
    while (nach < text.size() && text[nach] == u' ')
        ++nach;
    return (nach < text.size() && text[nach].isDigit()) ||
           (i + 2 < tokens.size() && istZahlwort(tokens[i + 2]) && nebeneinander(tokens, i + 1, i + 2, text));
}

// The second end: "zwei oder acht", "zwischen zwanzig und acht".
bool nachSpanne(const QList<Zahltoken>& tokens, qsizetype i, const QString& text)
{
    return i >= 2 && spannenwort(tokens[i - 1]) && istZahlwort(tokens[i - 2]) &&
           (!istUnd(tokens[i - 1]) || (i >= 3 && tokens[i - 3].text.compare(u"zwischen", Qt::CaseInsensitive) == 0)) &&
           nebeneinander(tokens, i - 2, i - 1, text) && nebeneinander(tokens, i - 1, i, text);
}

// The count of a fraction: "acht Zehntel".
bool vorBruch(const QList<Zahltoken>& tokens, qsizetype i, const QString& text)
{
    if (i + 1 >= tokens.size() || !nebeneinander(tokens, i, i + 1, text))
        return false;
    const QList<Zahlenleser::Zahl> zahlen =
        Zahlenleser::lesen(text.mid(tokens[i].anfang, tokens[i + 1].ende - tokens[i].anfang));
    return zahlen.size() == 1 && zahlen.front().bruch;
}

// The text from `anfang` to `ende` with `ersetzungen` (sorted, apart, all inside it) in place.
QString ersetzt(const QString& text, qsizetype anfang, qsizetype ende, const QList<Ersetzung>& ersetzungen)
{
    QString ergebnis;
    ergebnis.reserve(ende - anfang);
    qsizetype bis = anfang;
    for (const Ersetzung& e : ersetzungen) {
        ergebnis += QStringView(text).sliced(bis, e.anfang - bis);
        ergebnis += e.text;
        bis = e.ende;
    }
    ergebnis += QStringView(text).sliced(bis, ende - bis);
    return ergebnis;
}

// The numbers the number reader reads in a piece of text, by kind and value.
QList<std::pair<Zahlenleser::Zahl::Art, double>> gelesen(const QString& text)
{
    QList<std::pair<Zahlenleser::Zahl::Art, double>> liste;
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(text))
        liste.append({z.art, z.negativ ? -z.wert : z.wert});
    return liste;
}

// The words whose numbers a replacement of tokens `von` to `bis` may change: the number words said
// in a row around it with the words that join them ("fünf zwei dreißig", "fünf und", "Komma drei
// zwei"), a dozen at most either side, the two words before those that may make them two
// ("zwischen", "zwei,"), and three after them. None for a longer run.
std::optional<std::pair<qsizetype, qsizetype>> fenster(const QList<Zahltoken>& tokens, const QString& text,
                                                       qsizetype von, qsizetype bis)
{
    const auto imLauf = [&](qsizetype k) {
        return istZahlwort(tokens[k]) || istKomma(tokens[k]) || spannenwort(tokens[k]);
    };
    // Blanks and hyphens, which the number reader reads through.
    const auto dicht = [&](qsizetype a, qsizetype b) {
        const QStringView zwischen = QStringView(text).mid(tokens[a].ende, tokens[b].anfang - tokens[a].ende);
        return std::all_of(zwischen.cbegin(), zwischen.cend(),
                           [](QChar c) { return c.isSpace() || c == u'-' || c == u'\u2010'; });
    };
    qsizetype links = von;
    while (links > 0 && imLauf(links - 1) && dicht(links - 1, links)) {
        if (von - links > 12)
            return std::nullopt;
        --links;
    }
    qsizetype rechts = bis;
    while (rechts + 1 < tokens.size() && imLauf(rechts + 1) && dicht(rechts, rechts + 1)) {
        if (rechts - bis > 12)
            return std::nullopt;
        ++rechts;
    }
    // Up to the next word: a hyphen or a mark after the last one is read with it ("drei-,").
    const qsizetype danach = rechts + 4;
    return std::pair{tokens[std::max<qsizetype>(0, links - 2)].anfang,
                     danach < tokens.size() ? tokens[danach].anfang : text.size()};
}

// Of `ersetzungen` (sorted and apart), those whose words read as the same numbers with all the
// replacements among them as without: digits beside words may read as another number than the
// words did ("drei Komma acht tausend" is 3.8 and 1000, "3 Komma acht tausend" 3800). A
// replacement let go may change its neighbours' reading, so this is done until all that are left
// agree; where that does not settle, none is kept.
QList<Ersetzung> imFensterBestaetigt(const QList<Zahltoken>& tokens, const QString& text, QList<Ersetzung> ersetzungen)
{
    const auto tokenBei = [&tokens](qsizetype stelle) {
        return std::lower_bound(tokens.cbegin(), tokens.cend(), stelle,
                                [](const Zahltoken& t, qsizetype s) { return t.ende <= s; }) -
               tokens.cbegin();
    };
    for (int runde = 0; runde < 16; ++runde) {
        QList<Ersetzung> gut;
        gut.reserve(ersetzungen.size());
        for (qsizetype r = 0; r < ersetzungen.size(); ++r) {
            const Ersetzung& e = ersetzungen[r];
            const std::optional<std::pair<qsizetype, qsizetype>> f =
                fenster(tokens, text, tokenBei(e.anfang), tokenBei(e.ende - 1));
            if (!f)
                continue;
            auto [anfang, ende] = *f;
            // The replacements in the window, taken in whole.
            qsizetype erste = r;
            while (erste > 0 && ersetzungen[erste - 1].ende > anfang)
                --erste;
            qsizetype letzte = r;
            while (letzte + 1 < ersetzungen.size() && ersetzungen[letzte + 1].anfang < ende)
                ++letzte;
            anfang = std::min(anfang, ersetzungen[erste].anfang);
            ende = std::max(ende, ersetzungen[letzte].ende);
            if (gelesen(text.mid(anfang, ende - anfang)) ==
                gelesen(ersetzt(text, anfang, ende, ersetzungen.mid(erste, letzte - erste + 1))))
                gut.append(e);
        }
        if (gut.size() == ersetzungen.size())
            return ersetzungen;
        ersetzungen = std::move(gut);
    }
    return {};
}

// Of `ersetzungen` (sorted and apart), those with which each sentence reads as the same numbers as
// without them. The number reader reads no number across the end of a sentence (a mark with a blank
// or a line break after it), so the whole text then reads as it did. A sentence that would read
// otherwise keeps the replacements the words around each agree with (`imFensterBestaetigt`), if it
// then reads as it did, and otherwise its words as said.
QList<Ersetzung> bestaetigt(const QList<Zahltoken>& tokens, const QString& text, const QList<Ersetzung>& ersetzungen)
{
    QList<Ersetzung> gut;
    gut.reserve(ersetzungen.size());
    qsizetype r = 0;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i < text.size() && r < ersetzungen.size(); ++i) {
        const bool satzende =
            (QStringView(u".!?;:").contains(text[i]) && i + 1 < text.size() && text[i + 1].isSpace()) ||
            text[i] == u'\n' || i + 1 == text.size();
        if (!satzende)
            continue;
        const qsizetype ende = i + 1;
        qsizetype bis = r;
        while (bis < ersetzungen.size() && ersetzungen[bis].ende <= ende)
            ++bis;
        if (bis > r) {
            const auto vorher = gelesen(text.mid(anfang, ende - anfang));
            const QList<Ersetzung> hier = ersetzungen.mid(r, bis - r);
            if (vorher == gelesen(ersetzt(text, anfang, ende, hier))) {
                gut.append(hier);
            } else {
                const QList<Ersetzung> einzeln = imFensterBestaetigt(tokens, text, hier);
                if (!einzeln.isEmpty() && vorher == gelesen(ersetzt(text, anfang, ende, einzeln)))
                    gut.append(einzeln);
            }
        }
        r = bis;
        anfang = ende;
    }
    return gut;
}

} // namespace

QString FormRegel::zahlenAlsZiffern(const QString& text)
{
    static const Muster wort(u"\\p{L}+"_s);
    if (!wort.gueltig())
        return text;
    QList<Zahltoken> tokens;
    wort.durchlaufen(text, [&](const Treffer& t) {
        tokens.append(Zahltoken{t.in(text).toString(), t.anfang(), t.ende()});
        return true;
    });
    QList<bool> erledigt(tokens.size(), false);
    QList<Ersetzung> ersetzungen = gekuerzteZahlwoerter(tokens, text, erledigt);
    ersetzungen.append(millionenMitRest(tokens, text, erledigt));
    ersetzungen.append(zahlenMitBindewort(tokens, text, erledigt));
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (erledigt[i])
            continue;
        const QString schluessel = Schreibung::klein(tokens[i].text);
        if (einWort(tokens[i]) && vorSpanne(tokens, i, text, false)) {
            ersetzungen.append(Ersetzung{tokens[i].anfang, tokens[i].ende, u"1"_s});
            continue;
        }
        const std::optional<qint64> wert = grundzahlWert(schluessel);
        if (!wert)
            continue;
        if (mehrdeutigeZahlwoerter().contains(schluessel) && !zahlKontext(tokens, i, text) &&
            !vorSpanne(tokens, i, text, true) && !nachSpanne(tokens, i, text) && !vorBruch(tokens, i, text))
            continue;
        if (inZahlwortFolge(tokens, i, text) || inGrussformel(tokens, i))
            continue;
        ersetzungen.append(Ersetzung{tokens[i].anfang, tokens[i].ende, QString::number(*wert)});
    }
    // Written in one pass from the front; the replaced places never overlap.
    std::sort(ersetzungen.begin(), ersetzungen.end(),
              [](const Ersetzung& a, const Ersetzung& b) { return a.anfang < b.anfang; });
    QList<Ersetzung> getrennt;
    getrennt.reserve(ersetzungen.size());
    for (const Ersetzung& e : std::as_const(ersetzungen)) {
        if (getrennt.isEmpty() || e.anfang >= getrennt.back().ende)
            getrennt.append(e);
    }
    return ersetzt(text, 0, text.size(), bestaetigt(tokens, text, getrennt));
}

QString FormRegel::zahlenAusschreiben(const QString& text, const QString& sprache)
{
    static const Muster zahl(u"(?<![\\d\\p{L}.,:/-])\\d{1,2}(?![\\d\\p{L}.,:/%-])"_s);
    if (!zahl.gueltig())
        return text;
    const bool englisch = Schreibung::klein(sprache).startsWith(u"en");
    return zahl.ersetzenMit(text, [&](const Treffer& t) {
        const QString ziffern = t.in(text).toString();
        const auto it = ausschreibWoerter().constFind(ziffern);
        if (it == ausschreibWoerter().constEnd())
            return ziffern;
        const QString& wort = englisch ? it.value().second : it.value().first;
        return wort.isEmpty() ? ziffern : wort;
    });
}
