// The numbers of a rewrite's source, compared by what they say: each value, time and run of digits
// of the source must stand in the rewrite, written any way ("zwei tausend" as 2000, "halb acht"
// as 19:30, "0171 234567" for a number said digit by digit).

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

// The hours of a clock face: 14 and 2 are one hour, 0, 12 and 24 another. None for a value that
// is no hour.
std::optional<int> zifferblatt(double w)
{
    if (!ganz(w) || w < 0 || w > 24)
        return std::nullopt;
    return int(w) % 12;
}

// The numbers of one text, found by what they say rather than by going through them all.
struct Verzeichnis {
    explicit Verzeichnis(const Faktenlage& lage)
        : ketten(lage.kettenMenge)
        , kettenListe(lage.ketten)
    {
        for (const Zahl& z : lage.zahlen) {
            switch (z.art) {
            case Zahl::Art::wert:
                werte.insert(schluessel(z.wert));
                if (const std::optional<int> h = zifferblatt(z.wert))
                    stundenWerte.insert(*h);
                break;
            case Zahl::Art::ziffern:
                ziffern.insert(z.ziffern);
                break;
            case Zahl::Art::uhrzeit:
                zeiten.insert(z.minute * 100 + z.stunde % 12);
                break;
            }
        }
    }

    bool wertDa(double w) const
    {
        if (werte.contains(schluessel(w)))
            return true;
        // "gegen acht" and "gegen 20 Uhr"
        if (const std::optional<int> h = zifferblatt(w); h && zeiten.contains(*h))
            return true;
        // "1 250"
        return ganz(w) && w >= 0 && w < 1e15 && ketten.contains(QString::number(qint64(w)));
    }

    bool alleTeileDa(const Zahl& q) const
    {
        return !q.teile.isEmpty() &&
               std::all_of(q.teile.cbegin(), q.teile.cend(), [this](double t) { return wertDa(t); });
    }

    bool gefunden(const Zahl& q, const QSet<int>& monate) const
    {
        switch (q.art) {
        case Zahl::Art::wert:
            return wertDa(q.wert) || (q.datumsteil == 2 && monate.contains(int(q.wert))) || alleTeileDa(q);
        case Zahl::Art::ziffern:
            return ziffern.contains(q.ziffern) ||
                   std::any_of(kettenListe.cbegin(), kettenListe.cend(),
                               [&q](const QString& k) { return k.contains(q.ziffern); }) ||
                   alleTeileDa(q);
        case Zahl::Art::uhrzeit:
            return zeiten.contains(q.minute * 100 + q.stunde % 12) ||
                   (q.minute == 0 && stundenWerte.contains(q.stunde % 12));
        }
        return false;
    }

    QSet<QString> werte;
    QSet<int> stundenWerte; // values that may name an hour, on the clock face
    QSet<QString> ziffern;
    QSet<int> zeiten; // minute × 100 + hour on the clock face
    const QSet<QString>& ketten;
    const QStringList& kettenListe;
};

QString grund(const Zahl& q)
{
    if (q.art == Zahl::Art::uhrzeit)
        return u"uhrzeit:"_s + q.text;
    if (std::any_of(q.text.cbegin(), q.text.cend(), [](QChar c) { return c.isDigit(); }))
        return u"zahl:"_s + q.text;
    return u"zahlwort:"_s + Schreibung::klein(q.text);
}

} // namespace

QStringList zahlenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum)
{
    const Verzeichnis ziel(ergebnis);
    QStringList gruende;
    QSet<QString> gemeldet;
    for (const Zahl& q : vorlage.zahlen) {
        if (ziel.gefunden(q, ergebnis.monate))
            continue;
        const QString g = grund(q);
        if (!gemeldet.contains(g)) {
            gemeldet.insert(g);
            gruende.append(g);
        }
    }
    // What was removed may go; a number in its place says something else.
    if (spielraum == Spielraum::weglassen && !gruende.isEmpty()) {
        const Verzeichnis quelle(vorlage);
        if (std::all_of(ergebnis.zahlen.cbegin(), ergebnis.zahlen.cend(),
                        [&](const Zahl& z) { return quelle.gefunden(z, vorlage.monate); }))
            return {};
    }
    return gruende;
}

} // namespace TonStufe2
