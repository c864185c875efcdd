// The numbers of a rewrite's source, compared by what they say and of what kind they are: a
// count or amount with the unit or thing it counts ("zwanzig Stühle", "3,50 €", "acht Wochen"), a
// clock time with the half of the day the text names ("sechs Uhr früh"), a date with its day and
// month, a run of digits said one by one. Each must stand in the rewrite as the same kind, written
// any way ("zwei tausend" as 2000, "halb acht" as 19:30, "0171 234567"); a count never stands in
// for an hour, nor a value for another's unit.

#include "politur/Faktenlage.h"
#include "politur/TonStufe2.h"
#include "politur/TonStufe2FaktenBezug.h"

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

// A number's value with its sign: "minus fünf" is not "5".
QString schluessel(const Zahl& z)
{
    return z.negativ ? u'-' + schluessel(z.wert) : schluessel(z.wert);
}

// ---- The facts of one text ----

struct Wertfakt {
    const Zahl* zahl;
    Bezug bezug;
    bool erstes; // "ersten", "erstens": said by "zuerst", "erstmals" as well
    // It may be an hour the rewrite writes as one: a bare value ("um zwei", "wir sind um acht"), or
    // one after a word of time that counts nothing ("gegen acht im Büro", "kurz nach acht da").
    bool stunde;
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

// Digits said one by one, with the digits of the numbers written or said right beside them: the
// "0171" and "234567" of "null eins sieben eins, zwei drei vier …" or "0171 234567" may be
// written as one run.
struct Zifferfakt {
    const Zahl* zahl;
    QString kette; // empty when nothing stands beside it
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

// The words before a number that make it a time of day: "gegen acht", "kurz nach acht",
// "spätestens bis acht".
bool zeitWort(const QString& wort)
{
    return wort == u"um" || wort == u"gegen" || wort == u"ab" || wort == u"bis" || wort == u"nach" || wort == u"vor" ||
           wort == u"von";
}

// A number whose digits a run of digits may take up: digits said one by one, or written digits
// with nothing after them that makes them a value of a unit or a part of a date.
std::optional<QString> ziffernVon(const Zahl& z)
{
    if (z.art == Zahl::Art::ziffern)
        return z.ziffern;
    if (z.art != Zahl::Art::wert || !z.einheit.isEmpty() || z.negativ || z.bruch || z.datumsteil != 0 ||
        z.text.isEmpty() || !std::all_of(z.text.cbegin(), z.text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return z.text;
}

// Where runs of digits stand in a text as written, each beginning and ending with a written group:
// "0171 234567" and "0171-2345 67" hold 0171234567, 0171 and 234567, not 017123456; "13456" holds
// no 3456. Only runs of the lengths asked for are kept, and each across a few dozen groups at most,
// so that a text of any length is looked through once.
class Ziffernstellen {
public:
    Ziffernstellen(const QList<Faktenlage::Ziffernkette>& ketten, const QSet<qsizetype>& laengen)
    {
        if (laengen.isEmpty())
            return;
        const qsizetype laengste = *std::max_element(laengen.cbegin(), laengen.cend());
        for (const Faktenlage::Ziffernkette& k : ketten) {
            qsizetype anfang = 0;
            for (qsizetype g = 0; g < k.grenzen.size(); anfang = k.grenzen[g++]) {
                for (qsizetype h = g; h < k.grenzen.size() && h - g < hoechsteGruppen; ++h) {
                    const qsizetype laenge = k.grenzen[h] - anfang;
                    if (laenge > laengste)
                        break;
                    if (laengen.contains(laenge))
                        m_stellen.insert(QStringView(k.ziffern).mid(anfang, laenge));
                }
            }
        }
    }

    bool enthaelt(QStringView ziffern) const { return m_stellen.contains(ziffern); }

private:
    static constexpr qsizetype hoechsteGruppen = 64;
    QSet<QStringView> m_stellen;
};

struct Zahlenbild {
    explicit Zahlenbild(const Faktenlage& l)
        : lage(l)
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
                zifferFakten.append({&z, nebenstehend(i)});
                for (const double t : z.teile)
                    stueckWerte.insert(schluessel(t));
                continue;
            case Zahl::Art::wert:
                break;
            }
            // A date: its parts one after another, day first ("12.3.2024", "am dritten dritten").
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
            if (ganz(z.wert) && z.wert >= 1 && z.wert <= 31 && z.einheit.isEmpty() && !z.negativ) {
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
            const Bezug bezug = bezugNach(lage, z, grenze);
            const bool bloss = bezug.einheit.isEmpty() && bezug.woerter.isEmpty();
            const bool stunde = !z.negativ && !z.bruch && ganz(z.wert) && z.wert >= 0 && z.wert <= 24 &&
                                (bloss || (zeitWort(wortDavor(lage.text, z.anfang)) && !bezug.gezaehlt));
            werte[schluessel(z)].append({&z, bezug, z.wert == 1 && wort.startsWith(u"erst"), stunde});
        }
        erstWort = std::any_of(lage.wortMenge.cbegin(), lage.wortMenge.cend(),
                               [](const QString& w) { return w.contains(u"erst"_s); });
    }

    // The digits of the numbers that stand right beside the `i`-th with nothing but blanks and
    // marks between them, its own among them; empty when none does.
    QString nebenstehend(qsizetype i) const
    {
        const QList<Zahl>& zahlen = lage.zahlen;
        const auto dicht = [&](qsizetype links) {
            const QStringView zwischen =
                QStringView(lage.text).mid(zahlen[links].ende, zahlen[links + 1].anfang - zahlen[links].ende);
            return zwischen.size() <= 3 && std::all_of(zwischen.cbegin(), zwischen.cend(), [](QChar c) {
                       return c.isSpace() || QStringView(u"/-–.,()").contains(c);
                   });
        };
        qsizetype von = i;
        while (von > 0 && i - von < 8 && dicht(von - 1) && ziffernVon(zahlen[von - 1]))
            --von;
        qsizetype bis = i;
        while (bis + 1 < zahlen.size() && bis - i < 8 && dicht(bis) && ziffernVon(zahlen[bis + 1]))
            ++bis;
        if (von == bis)
            return QString();
        QString kette;
        for (qsizetype k = von; k <= bis; ++k)
            kette += *ziffernVon(zahlen[k]);
        return kette;
    }

    void datumEintragen(const Datumfakt& d)
    {
        daten[d.tag * 100 + d.monat].append(d);
        datumFakten.append(d);
    }

    // The lengths of the digit runs this text's digits said one by one are looked for by.
    QSet<qsizetype> ziffernLaengen() const
    {
        QSet<qsizetype> laengen;
        for (const Zifferfakt& f : zifferFakten) {
            laengen.insert(f.zahl->ziffern.size());
            if (!f.kette.isEmpty())
                laengen.insert(f.kette.size());
        }
        return laengen;
    }

    bool gezaehltGefunden(const QString& schluessel, const Bezug& bezug) const
    {
        const auto it = werte.constFind(schluessel);
        return it != werte.constEnd() && std::any_of(it->cbegin(), it->cend(), [&bezug](const Wertfakt& t) {
                   return bezugPasst(bezug, t.bezug);
               });
    }

    bool wertGefunden(const Wertfakt& q) const
    {
        // The same value of another unit or thing is another fact.
        if (werte.contains(schluessel(*q.zahl)))
            return gezaehltGefunden(schluessel(*q.zahl), q.bezug);
        // "im ersten Schritt" as "Zuerst", "zum ersten Mal" as "Erstmals".
        if (q.erstes && erstWort)
            return true;
        const double w = q.zahl->wert;
        // An hour the rewrite writes as one: "gegen acht" as "gegen 20 Uhr".
        if (q.stunde) {
            const auto zeit = zeiten.constFind(0);
            const QSet<int> stunden = stundenDesTages(int(w), Tageshaelfte::offen);
            if (zeit != zeiten.constEnd() && std::any_of(zeit->cbegin(), zeit->cend(), [&stunden](const Zeitfakt& t) {
                    return t.stunden.intersects(stunden);
                }))
                return true;
        }
        if (q.zahl->bruch && !q.zahl->negativ && bruchGefunden(q))
            return true;
        // A value alone among numbers said in a row: "eins, zwei, drei" as "eins zwei drei".
        if (q.bezug.einheit.isEmpty() && q.bezug.woerter.isEmpty() && !q.zahl->negativ &&
            stueckWerte.contains(schluessel(w)))
            return true;
        if (q.zahl->negativ)
            return false;
        // "vier und zwanzig": 24, or 4 and 20.
        return gruppiertGefunden(w) || teileGefunden(q.zahl->teile);
    }

    // A fraction as a percentage ("ein Viertel" as "25 %", "ein Drittel" as "33,3 %"), in the next
    // smaller unit ("eine halbe Stunde" as "30 Minuten", "ein halbes Kilo" as "500 g"), or by its
    // numerator and denominator ("zwei Drittel" as "2/3").
    bool bruchGefunden(const Wertfakt& q) const
    {
        const double w = q.zahl->wert;
        Bezug prozent;
        prozent.einheit = u"prozent"_s;
        for (const double stellen : {1.0, 10.0, 100.0}) {
            if (gezaehltGefunden(schluessel(std::round(w * 100 * stellen) / stellen), prozent))
                return true;
        }
        if (const auto kleiner = kleinereEinheit(q.bezug);
            kleiner && gezaehltGefunden(schluessel(w * kleiner->second), kleiner->first))
            return true;
        return teileGefunden(q.zahl->teile);
    }

    // "1 250": a value of thousands whose groups stand apart.
    bool gruppiertGefunden(double w) const
    {
        return ganz(w) && w >= 1000 && w < 1e15 && lage.tausender.contains(QString::number(qint64(w)));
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

    // Digits said one by one stand as one run of written groups, alone or with the digits said
    // beside them, or they are said the same way; or each piece stands as a value ("4, 7, 11").
    bool ziffernGefunden(const Zifferfakt& q, const Ziffernstellen& stellen) const
    {
        const QString& z = q.zahl->ziffern;
        return ziffern.contains(z) || stellen.enthaelt(z) ||
               (!q.kette.isEmpty() && (ziffern.contains(q.kette) || stellen.enthaelt(q.kette))) ||
               teileGefunden(q.zahl->teile);
    }

    const Faktenlage& lage;
    QHash<QString, QList<Wertfakt>> werte;
    bool erstWort = false;              // a word with "erst" in it: "zuerst", "erstmals", "Erstens"
    QHash<int, QList<Zeitfakt>> zeiten; // by minute
    QHash<int, QList<Datumfakt>> daten; // by day × 100 + month
    QList<Datumfakt> datumFakten;
    QSet<QString> ziffern;
    QSet<QString> stueckWerte; // the pieces of the digits said one by one or in pairs, as keys
    QList<Zifferfakt> zifferFakten;
};

// What the instruction frees of a value: the value itself, its unit, what it counts.
bool frei(const Wertfakt& q, const Freigabe& f)
{
    if (f.werte.contains(schluessel(*q.zahl)))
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
    if (!quelle.zifferFakten.isEmpty()) {
        const Ziffernstellen stellen(ziel.lage.ketten, quelle.ziffernLaengen());
        for (const Zifferfakt& q : quelle.zifferFakten) {
            if (!ziel.ziffernGefunden(q, stellen))
                verloren.append(q.zahl);
        }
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

// What an instruction's number counts when it names a thing of the text's structure: "zwei
// Sätze", "drei Stichpunkte", "in einem Absatz".
bool zaehltGliederung(const Bezug& b)
{
    static const QStringList gliederung{u"satz"_s,          u"sätze"_s,     u"stichpunkt"_s, u"punkt"_s,  u"absatz"_s,
                                        u"absätze"_s,       u"zeile"_s,     u"wort"_s,       u"wörter"_s, u"person"_s,
                                        u"spiegelstrich"_s, u"abschnitt"_s, u"aufzählung"_s};
    return std::any_of(b.woerter.cbegin(), b.woerter.cend(),
                       [](const QString& w) { return enthaeltStamm(gliederung, w); });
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
    for (auto eintrag = bild.werte.cbegin(); eintrag != bild.werte.cend(); ++eintrag) {
        for (const Wertfakt& w : eintrag.value()) {
            const bool gliederung = zaehltGliederung(w.bezug);
            // A value alone ("850", "Mach aus 850 lieber 900") is the user's wherever it stands.
            if (w.bezug.einheit.isEmpty() && w.bezug.nomen.isEmpty() && !gliederung) {
                f.werte.insert(eintrag.key());
                continue;
            }
            // With what it counts, only that: "900 Euro" the amounts in euros, "drei Wochen" what
            // counts weeks. "Zwei Sätze", "drei Stichpunkte" count the answer's own parts, and an
            // ordinal names a place ("den dritten Absatz", "in der ersten Person"): no value of
            // the text is theirs to change.
            if (w.zahl->ordnung || gliederung)
                continue;
            if (!w.bezug.einheit.isEmpty())
                f.einheiten.append(w.bezug.einheit);
            else
                f.nomen.append(w.bezug.nomen.front());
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
