// The numbers of a rewrite's source, compared by what they say and of what kind they are: a
// count or amount with the unit or thing it counts ("zwanzig Stühle", "3,50 €", "acht Wochen"), a
// clock time with the half of the day the text names ("sechs Uhr früh"), a date with its day and
// month, a run of digits said one by one. Each must stand in the rewrite as the same kind, written
// any way ("zwei tausend" as 2000, "halb acht" as 19:30, "0171 234567"); a count never stands in
// for an hour, nor a value for another's unit.

#include "politur/Faktenlage.h"
#include "politur/TonStufe2.h"

#include "textregeln/Schreibung.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

using Zahl = Zahlenleser::Zahl;

bool ganz(double w)
{
    return std::floor(w) == w;
}

// A value as a key: to a ten-thousandth, which every value the reader reads from a text keeps
// apart ("3,50", "0,125"); beyond what a double counts exactly, its own digits.
QString schluessel(double w)
{
    if (std::abs(w) < 1e14)
        return QString::number(qRound64(w * 1e4));
    return QString::number(w, 'g', 17);
}

// ---- What stands after a number ----

// Words that say nothing of what a number counts.
const QSet<QString>& fuellWoerter()
{
    static const QSet<QString> menge{
        u"und"_s,  u"oder"_s,  u"bis"_s,   u"je"_s,        u"pro"_s,  u"zu"_s,    u"zum"_s,  u"zur"_s,   u"für"_s,
        u"mit"_s,  u"im"_s,    u"in"_s,    u"am"_s,        u"an"_s,   u"um"_s,    u"von"_s,  u"vom"_s,   u"vor"_s,
        u"nach"_s, u"auf"_s,   u"aus"_s,   u"bei"_s,       u"über"_s, u"unter"_s, u"der"_s,  u"die"_s,   u"das"_s,
        u"den"_s,  u"dem"_s,   u"des"_s,   u"es"_s,        u"ist"_s,  u"sind"_s,  u"war"_s,  u"waren"_s, u"wird"_s,
        u"hat"_s,  u"noch"_s,  u"schon"_s, u"auch"_s,      u"nur"_s,  u"etwa"_s,  u"ca"_s,   u"rund"_s,  u"circa"_s,
        u"ganz"_s, u"genau"_s, u"bitte"_s, u"insgesamt"_s, u"so"_s,   u"da"_s,    u"dann"_s, u"wir"_s,   u"ich"_s,
        u"du"_s,   u"sie"_s,   u"er"_s,    u"ihr"_s};
    return menge;
}

// Words that open a clause of their own: what a number counts stands before them ("zwanzig, wenn
// alle kommen").
const QSet<QString>& satzanfaenge()
{
    static const QSet<QString> menge{u"wenn"_s,  u"weil"_s,    u"dass"_s,    u"ob"_s,      u"falls"_s,  u"als"_s,
                                     u"wie"_s,   u"aber"_s,    u"denn"_s,    u"sondern"_s, u"damit"_s,  u"sobald"_s,
                                     u"bevor"_s, u"nachdem"_s, u"während"_s, u"obwohl"_s,  u"sodass"_s, u"solange"_s};
    return menge;
}

// A unit written short is its word: "Std." is "stunde".
QString grundform(QString w)
{
    w.replace(u"ß"_s, u"ss"_s);
    static const QHash<QString, QString> kurz{{u"std"_s, u"stunde"_s}, {u"h"_s, u"stunde"_s},
                                              {u"min"_s, u"minute"_s}, {u"sek"_s, u"sekunde"_s},
                                              {u"s"_s, u"sekunde"_s},  {u"mio"_s, u"millionen"_s}};
    return kurz.value(w, w);
}

// Two words of one stem: one begins with the other ("Tag", "Tage", "Tagen"; "Kinder", "Kindern").
bool gleicherStamm(const QString& a, const QString& b)
{
    const QString& kurz = a.size() <= b.size() ? a : b;
    const QString& lang = a.size() <= b.size() ? b : a;
    return kurz.size() >= 3 ? lang.startsWith(kurz) : kurz == lang;
}

// The words after a number that say what it counts, up to three, before a mark, another number or
// the end: "Stühle" of "20 Stühle und 30 Teller", "große Kisten" of "drei große Kisten".
// `nomen`: those written with a capital, the nouns of a written text.
struct Bezug {
    QStringList woerter;
    QStringList nomen;
    QString einheit; // the reader's unit key: "euro", "prozent", "kilogramm"
};

Bezug bezugNach(const Faktenlage& lage, const Zahl& z, qsizetype grenze)
{
    Bezug b;
    b.einheit = z.einheit;
    const QString& t = lage.text;
    qsizetype i = z.ende;
    // The point of an ordinal written in digits: "im 3. Stock".
    if (z.ordnung && i < t.size() && t[i] == u'.')
        ++i;
    if (z.text.endsWith(u"mal"_s, Qt::CaseInsensitive))
        b.woerter.append(u"mal"_s);
    int gesehen = 0;
    while (i < grenze && b.woerter.size() < 3 && gesehen < 6) {
        const QChar c = t[i];
        if (c.isSpace() || c == u'-') {
            ++i;
            continue;
        }
        if (!c.isLetter())
            break;
        qsizetype j = i;
        while (j < grenze && (t[j].isLetter() || t[j].isMark()))
            ++j;
        const QString wort = t.mid(i, j - i);
        const QString klein = grundform(Schreibung::klein(wort));
        if (satzanfaenge().contains(klein))
            break;
        ++gesehen;
        if (!fuellWoerter().contains(klein) && klein.size() >= 2) {
            b.woerter.append(klein);
            if (wort.front().isUpper())
                b.nomen.append(klein);
        }
        i = j;
    }
    return b;
}

bool enthaeltStamm(const QStringList& woerter, const QString& wort)
{
    return std::any_of(woerter.cbegin(), woerter.cend(), [&wort](const QString& w) { return gleicherStamm(w, wort); });
}

// Whether `ziel` counts what `quelle` counts. A number with nothing after it, in either text, says
// nothing of what it counts (a polish may put a comma right after it); one with a unit keeps it;
// otherwise a noun of the target (a word with a capital), or where it has none any word, must be
// one of the source's.
bool bezugPasst(const Bezug& quelle, const Bezug& ziel)
{
    if (!quelle.einheit.isEmpty() || !ziel.einheit.isEmpty()) {
        if (!quelle.einheit.isEmpty() && !ziel.einheit.isEmpty())
            return quelle.einheit == ziel.einheit;
        const Bezug& mit = quelle.einheit.isEmpty() ? ziel : quelle;
        const Bezug& ohne = quelle.einheit.isEmpty() ? quelle : ziel;
        return ohne.woerter.isEmpty() || enthaeltStamm(ohne.woerter, mit.einheit);
    }
    if (quelle.woerter.isEmpty() || ziel.woerter.isEmpty())
        return true;
    const QStringList& vergleich = ziel.nomen.isEmpty() ? ziel.woerter : ziel.nomen;
    return std::any_of(vergleich.cbegin(), vergleich.cend(),
                       [&quelle](const QString& w) { return enthaeltStamm(quelle.woerter, w); });
}

// ---- The half of the day a time is said in ----

enum class Tageshaelfte : quint8 { offen, vormittag, nachmittag };

// From the words of the time's sentence, three before it and three after it.
Tageshaelfte tageshaelfte(const QString& t, qsizetype anfang, qsizetype ende)
{
    const auto satzende = [](QChar c) { return c == u'.' || c == u'!' || c == u'?' || c == u';' || c == u'\n'; };
    qsizetype von = anfang;
    while (von > 0 && anfang - von < 40 && !satzende(t[von - 1]))
        --von;
    qsizetype bis = ende;
    while (bis < t.size() && bis - ende < 40 && !satzende(t[bis]))
        ++bis;
    QStringList umgebung = woerter(t.mid(von, anfang - von));
    umgebung = umgebung.mid(std::max<qsizetype>(0, umgebung.size() - 3));
    umgebung.append(woerter(t.mid(ende, bis - ende)).mid(0, 3));
    static const QSet<QString> vormittags{u"früh"_s,       u"frühmorgens"_s, u"morgens"_s,
                                          u"vormittags"_s, u"vormittag"_s,   u"morgen"_s};
    static const QSet<QString> nachmittags{u"nachmittags"_s, u"nachmittag"_s, u"abends"_s, u"abend"_s, u"spätabends"_s};
    for (qsizetype k = 0; k < umgebung.size(); ++k) {
        const QString w = Schreibung::klein(umgebung[k]);
        // "morgen" alone is tomorrow; "heute morgen", "am Morgen" is the morning.
        if (w == u"morgen") {
            const QString vor = k > 0 ? Schreibung::klein(umgebung[k - 1]) : QString();
            if (vor != u"heute" && vor != u"am" && vor != u"jeden")
                continue;
        }
        if (vormittags.contains(w))
            return Tageshaelfte::vormittag;
        if (nachmittags.contains(w))
            return Tageshaelfte::nachmittag;
    }
    return Tageshaelfte::offen;
}

// The hours of the day (0 to 23) an hour as said may mean: "acht" 8 or 20, "acht Uhr abends" 20,
// "15 Uhr" 15.
QSet<int> stundenDesTages(int gesagt, Tageshaelfte haelfte)
{
    if (gesagt < 1 || gesagt > 12)
        return {gesagt % 24};
    const int morgens = gesagt % 12;
    switch (haelfte) {
    case Tageshaelfte::vormittag:
        return {morgens};
    case Tageshaelfte::nachmittag:
        return {morgens + 12};
    case Tageshaelfte::offen:
        break;
    }
    return {morgens, morgens + 12};
}

// ---- The facts of one text ----

struct Wertfakt {
    const Zahl* zahl;
    Bezug bezug;
    bool erstes; // "ersten", "erstens": said by "zuerst", "erstmals" as well
};

struct Zeitfakt {
    const Zahl* zahl;
    QSet<int> stunden;
};

struct Datumfakt {
    const Zahl* zahl; // the day, whose text names the date
    int tag = 0;
    int monat = 0;
    int jahr = -1;
};

int monatVon(const QString& wort)
{
    const QString k = Schreibung::klein(wort);
    for (const auto& [name, nummer] : monate()) {
        if (k == name || (k.size() >= 3 && k.size() < name.size() && name.startsWith(k)))
            return nummer;
    }
    return 0;
}

// The first word after `ab` in the text, skipping blanks and one point.
QString wortNach(const QString& t, qsizetype ab)
{
    qsizetype i = ab;
    while (i < t.size() && (t[i].isSpace() || t[i] == u'.'))
        ++i;
    qsizetype j = i;
    while (j < t.size() && t[j].isLetter())
        ++j;
    return t.mid(i, j - i);
}

struct Zahlenbild {
    explicit Zahlenbild(const Faktenlage& lage)
        : ketten(lage.kettenMenge)
        , kettenListe(lage.ketten)
        , woerter(lage.wortMenge)
    {
        const QList<Zahl>& zahlen = lage.zahlen;
        for (qsizetype i = 0; i < zahlen.size(); ++i) {
            const Zahl& z = zahlen[i];
            const qsizetype grenze = i + 1 < zahlen.size() ? zahlen[i + 1].anfang : lage.text.size();
            switch (z.art) {
            case Zahl::Art::uhrzeit:
                zeiten[z.minute].append({&z, stundenDesTages(z.stunde, tageshaelfte(lage.text, z.anfang, z.ende))});
                continue;
            case Zahl::Art::ziffern:
                ziffern.insert(z.ziffern);
                zifferFakten.append(&z);
                continue;
            case Zahl::Art::wert:
                break;
            }
            // A written date: its parts one after another, day first.
            if (z.datumsteil == 1) {
                Datumfakt d{&z, int(z.wert), 0, -1};
                while (i + 1 < zahlen.size() && zahlen[i + 1].datumsteil > 1 && zahlen[i + 1].anfang == z.anfang) {
                    ++i;
                    (zahlen[i].datumsteil == 2 ? d.monat : d.jahr) = int(zahlen[i].wert);
                }
                datumEintragen(d);
                continue;
            }
            // A day and a month's name: "12. März", "am zwölften März", "12. März 2024".
            if (ganz(z.wert) && z.wert >= 1 && z.wert <= 31 && z.einheit.isEmpty()) {
                if (const int monat = monatVon(wortNach(lage.text, z.ende)); monat > 0) {
                    Datumfakt d{&z, int(z.wert), monat, -1};
                    if (i + 1 < zahlen.size() && zahlen[i + 1].art == Zahl::Art::wert && zahlen[i + 1].wert >= 1000 &&
                        zahlen[i + 1].wert < 3000 && ganz(zahlen[i + 1].wert) && zahlen[i + 1].anfang - z.ende < 20)
                        d.jahr = int(zahlen[++i].wert);
                    datumEintragen(d);
                    continue;
                }
            }
            const QString wort = Schreibung::klein(z.text);
            werte[schluessel(z.wert)].append({&z, bezugNach(lage, z, grenze), z.wert == 1 && wort.startsWith(u"erst")});
        }
        erstWort =
            std::any_of(woerter.cbegin(), woerter.cend(), [](const QString& w) { return w.contains(u"erst"_s); });
    }

    void datumEintragen(const Datumfakt& d)
    {
        daten[d.tag * 100 + d.monat].append(d);
        datumFakten.append(d);
    }

    bool wertGefunden(const Wertfakt& q) const
    {
        // The same value of another unit or thing is another fact.
        const auto it = werte.constFind(schluessel(q.zahl->wert));
        if (it != werte.constEnd())
            return std::any_of(it->cbegin(), it->cend(),
                               [&q](const Wertfakt& t) { return bezugPasst(q.bezug, t.bezug); });
        // "im ersten Schritt" as "Zuerst", "zum ersten Mal" as "Erstmals".
        if (q.erstes && erstWort)
            return true;
        const double w = q.zahl->wert;
        const bool bloss = q.bezug.einheit.isEmpty() && q.bezug.woerter.isEmpty();
        // A bare value the rewrite writes as an hour: "gegen acht" as "gegen 20 Uhr".
        if (bloss && ganz(w) && w >= 0 && w <= 24) {
            const auto zeit = zeiten.constFind(0);
            const QSet<int> stunden = stundenDesTages(int(w), Tageshaelfte::offen);
            if (zeit != zeiten.constEnd() && std::any_of(zeit->cbegin(), zeit->cend(), [&stunden](const Zeitfakt& t) {
                    return t.stunden.intersects(stunden);
                }))
                return true;
        }
        // "vier und zwanzig": 24, or 4 and 20.
        return gruppiertGefunden(w) || teileGefunden(q.zahl->teile);
    }

    // "1 250": a value of thousands whose groups stand apart.
    bool gruppiertGefunden(double w) const
    {
        return ganz(w) && w >= 1000 && w < 1e15 && ketten.contains(QString::number(qint64(w)));
    }

    bool teileGefunden(const QList<double>& teile) const
    {
        return !teile.isEmpty() && std::all_of(teile.cbegin(), teile.cend(), [this](double t) {
            return werte.contains(schluessel(t)) || gruppiertGefunden(t);
        });
    }

    bool zeitGefunden(const Zeitfakt& q) const
    {
        const auto it = zeiten.constFind(q.zahl->minute);
        return it != zeiten.constEnd() && std::any_of(it->cbegin(), it->cend(), [&q](const Zeitfakt& t) {
                   return t.stunden.intersects(q.stunden);
               });
    }

    bool datumGefunden(const Datumfakt& q) const
    {
        const auto it = daten.constFind(q.tag * 100 + q.monat);
        return it != daten.constEnd() && std::any_of(it->cbegin(), it->cend(), [&q](const Datumfakt& t) {
                   return q.jahr < 0 || (t.jahr >= 0 && t.jahr % 100 == q.jahr % 100);
               });
    }

    bool ziffernGefunden(const Zahl& q) const
    {
        return ziffern.contains(q.ziffern) ||
               std::any_of(kettenListe.cbegin(), kettenListe.cend(),
                           [&q](const QString& k) { return k.contains(q.ziffern); }) ||
               teileGefunden(q.teile);
    }

    QHash<QString, QList<Wertfakt>> werte;
    bool erstWort = false;              // a word with "erst" in it: "zuerst", "erstmals", "Erstens"
    QHash<int, QList<Zeitfakt>> zeiten; // by minute
    QHash<int, QList<Datumfakt>> daten; // by day × 100 + month
    QList<Datumfakt> datumFakten;
    QSet<QString> ziffern;
    QList<const Zahl*> zifferFakten;
    const QSet<QString>& ketten;
    const QStringList& kettenListe;
    const QSet<QString>& woerter;
};

// What the instruction frees of a value: the value itself, its unit, what it counts.
bool frei(const Wertfakt& q, const Freigabe& f)
{
    if (f.werte.contains(schluessel(q.zahl->wert)))
        return true;
    if (!q.bezug.einheit.isEmpty() && f.einheiten.contains(q.bezug.einheit))
        return true;
    return std::any_of(f.nomen.cbegin(), f.nomen.cend(),
                       [&q](const QString& n) { return enthaeltStamm(q.bezug.woerter, n); });
}

QString grund(const Zahl& q)
{
    if (q.art == Zahl::Art::uhrzeit)
        return u"uhrzeit:"_s + q.text;
    if (std::any_of(q.text.cbegin(), q.text.cend(), [](QChar c) { return c.isDigit(); }))
        return u"zahl:"_s + q.text;
    return u"zahlwort:"_s + Schreibung::klein(q.text);
}

// The reasons for every fact of `quelle` that `ziel` lacks and `freigabe` does not free, each
// once, in text order.
QStringList fehlende(const Zahlenbild& quelle, const Zahlenbild& ziel, const Freigabe& freigabe)
{
    QList<const Zahl*> verloren;
    for (const QList<Wertfakt>& liste : quelle.werte) {
        for (const Wertfakt& q : liste) {
            if (!frei(q, freigabe) && !ziel.wertGefunden(q))
                verloren.append(q.zahl);
        }
    }
    for (const QList<Zeitfakt>& liste : quelle.zeiten) {
        for (const Zeitfakt& q : liste) {
            if (!freigabe.zeiten && !ziel.zeitGefunden(q))
                verloren.append(q.zahl);
        }
    }
    for (const Datumfakt& q : quelle.datumFakten) {
        if (!freigabe.daten && !ziel.datumGefunden(q))
            verloren.append(q.zahl);
    }
    for (const Zahl* q : quelle.zifferFakten) {
        if (!ziel.ziffernGefunden(*q))
            verloren.append(q);
    }
    std::sort(verloren.begin(), verloren.end(), [](const Zahl* a, const Zahl* b) { return a->anfang < b->anfang; });
    QStringList gruende;
    QSet<QString> gemeldet;
    for (const Zahl* q : verloren) {
        const QString g = grund(*q);
        if (!gemeldet.contains(g)) {
            gemeldet.insert(g);
            gruende.append(g);
        }
    }
    return gruende;
}

} // namespace

QStringList monateAlsZahl(const Faktenlage& vorlage, const Faktenlage& ergebnis)
{
    const Zahlenbild quelle(vorlage);
    const Zahlenbild ziel(ergebnis);
    QStringList woerter;
    for (const Datumfakt& d : quelle.datumFakten) {
        const QString name = Schreibung::klein(wortNach(vorlage.text, d.zahl->ende));
        if (monatVon(name) > 0 && ziel.datumGefunden(d))
            woerter.append(name);
    }
    return woerter;
}

Freigabe freigabeAus(const QString& anweisung)
{
    Freigabe f;
    if (anweisung.isEmpty())
        return f;
    const Faktenlage lage(anweisung);
    const Zahlenbild bild(lage);
    f.zeiten = !bild.zeiten.isEmpty();
    f.daten = !bild.datumFakten.isEmpty();
    for (const QList<Wertfakt>& liste : bild.werte) {
        for (const Wertfakt& w : liste) {
            f.werte.insert(schluessel(w.zahl->wert));
            if (!w.bezug.einheit.isEmpty())
                f.einheiten.append(w.bezug.einheit);
            else if (!w.bezug.woerter.isEmpty())
                f.nomen.append(w.bezug.woerter.first());
        }
    }
    // The kind named by its word: "die Uhrzeit", "den Termin", "das Datum", "der Betrag".
    static const QSet<QString> zeitWoerter{u"uhrzeit"_s, u"zeit"_s, u"uhrzeiten"_s, u"termin"_s, u"termine"_s};
    static const QSet<QString> datumWoerter{u"datum"_s, u"termin"_s, u"termine"_s};
    static const QSet<QString> betragWoerter{u"betrag"_s, u"beträge"_s, u"preis"_s,  u"preise"_s,
                                             u"summe"_s,  u"kosten"_s,  u"gehalt"_s, u"miete"_s};
    for (const QString& w : lage.wortMenge) {
        f.zeiten = f.zeiten || zeitWoerter.contains(w);
        f.daten = f.daten || datumWoerter.contains(w);
        if (betragWoerter.contains(w))
            f.einheiten.append({u"euro"_s, u"dollar"_s, u"franken"_s, u"pfund"_s, u"cent"_s});
        if (w == u"prozent" || w == u"prozentsatz")
            f.einheiten.append(u"prozent"_s);
        f.wochentage = f.wochentage || w == u"wochentag" ||
                       std::any_of(wochentage().cbegin(), wochentage().cend(),
                                   [&w](const QString& tag) { return w.startsWith(tag); });
        f.monate = f.monate || w == u"monat";
    }
    f.monate = f.monate || !lage.monateGenannt.isEmpty();
    return f;
}

QStringList zahlenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum,
                          const Freigabe& freigabe)
{
    const Zahlenbild quelle(vorlage);
    const Zahlenbild ziel(ergebnis);
    QStringList gruende = fehlende(quelle, ziel, freigabe);
    // What was removed may go; a number in its place says something else, unless the instruction
    // named it.
    if (spielraum == Spielraum::weglassen && !gruende.isEmpty() && fehlende(ziel, quelle, freigabe).isEmpty())
        return {};
    return gruende;
}

} // namespace TonStufe2
