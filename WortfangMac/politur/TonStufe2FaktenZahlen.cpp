// The numbers of a rewrite's source, compared by what they say: each value, time and run of digits
// of the source must stand in the rewrite, written any way ("zwei tausend" as 2000, "halb acht"
// as 19:30, "0171 234567" for a number said digit by digit).

#include "politur/TonStufe2.h"

#include "textregeln/Schreibung.h"
#include "textregeln/Zahlenleser.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

using Zahl = Zahlenleser::Zahl;

// What a text holds of numbers.
struct Bestand {
    QList<Zahl> zahlen;
    // Every run of digits with what may stand between them in one number ("0171 234567",
    // "2–3", "1 250"), the digits alone: a number said digit by digit may be grouped any way.
    QStringList ketten;
    QSet<int> monate; // named, cut short or a date's: "12. März" holds the 3 of "12.3."
};

Bestand bestand(const QString& text)
{
    Bestand b;
    b.zahlen = Zahlenleser::lesen(text);
    b.monate = monateIn(text, true);
    const auto zwischen = [](QChar c) { return c.isSpace() || QStringView(u"/-–.,()'’").contains(c); };
    QString kette;
    qsizetype luecke = 0; // separators after the last digit, taken only when a digit follows
    for (const QChar c : text) {
        if (c.isDigit()) {
            kette += c;
            luecke = 0;
        } else if (!kette.isEmpty() && zwischen(c) && ++luecke < 4) {
            continue;
        } else if (!kette.isEmpty()) {
            b.ketten.append(kette);
            kette.clear();
            luecke = 0;
        }
    }
    if (!kette.isEmpty())
        b.ketten.append(kette);
    return b;
}

bool ganz(double w)
{
    return std::floor(w) == w;
}

bool gleich(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

// The hours of a clock face: 14 and 2 are one hour, 0, 12 and 24 another.
bool gleicheStunde(double a, double b)
{
    return ganz(a) && ganz(b) && a >= 0 && a <= 24 && b >= 0 && b <= 24 && qint64(a) % 12 == qint64(b) % 12;
}

bool wertDa(double w, const Bestand& b)
{
    for (const Zahl& z : b.zahlen) {
        if (z.art == Zahl::Art::wert && gleich(z.wert, w))
            return true;
        // "gegen acht" and "gegen 20 Uhr"
        if (z.art == Zahl::Art::uhrzeit && z.minute == 0 && gleicheStunde(z.stunde, w))
            return true;
    }
    // "1 250"
    return ganz(w) && w >= 0 && w < 1e15 && b.ketten.contains(QString::number(qint64(w)));
}

bool alleTeileDa(const Zahl& q, const Bestand& b)
{
    return !q.teile.isEmpty() && std::all_of(q.teile.cbegin(), q.teile.cend(), [&b](double t) { return wertDa(t, b); });
}

bool gefunden(const Zahl& q, const Bestand& b)
{
    switch (q.art) {
    case Zahl::Art::wert:
        return wertDa(q.wert, b) || (q.datumsteil == 2 && b.monate.contains(int(q.wert))) || alleTeileDa(q, b);
    case Zahl::Art::ziffern:
        return std::any_of(b.ketten.cbegin(), b.ketten.cend(),
                           [&q](const QString& k) { return k.contains(q.ziffern); }) ||
               std::any_of(b.zahlen.cbegin(), b.zahlen.cend(),
                           [&q](const Zahl& z) { return z.art == Zahl::Art::ziffern && z.ziffern == q.ziffern; }) ||
               alleTeileDa(q, b);
    case Zahl::Art::uhrzeit:
        return std::any_of(b.zahlen.cbegin(), b.zahlen.cend(), [&q](const Zahl& z) {
            return (z.art == Zahl::Art::uhrzeit && z.minute == q.minute && gleicheStunde(z.stunde, q.stunde)) ||
                   (z.art == Zahl::Art::wert && q.minute == 0 && gleicheStunde(z.wert, q.stunde));
        });
    }
    return false;
}

QString grund(const Zahl& q)
{
    if (q.art == Zahl::Art::uhrzeit)
        return u"uhrzeit:"_s + q.text;
    if (std::any_of(q.text.cbegin(), q.text.cend(), [](QChar c) { return c.isDigit(); }))
        return u"zahl:"_s + q.text;
    return u"zahlwort:"_s + Schreibung::klein(q.text);
}

} // namespace

QStringList zahlenPruefen(const QString& vorlage, const QString& ergebnis, Spielraum spielraum)
{
    const Bestand quelle = bestand(vorlage);
    const Bestand ziel = bestand(ergebnis);
    QStringList gruende;
    for (const Zahl& q : quelle.zahlen) {
        if (!gefunden(q, ziel) && !gruende.contains(grund(q)))
            gruende.append(grund(q));
    }
    // What was removed may go; a number in its place says something else.
    if (spielraum == Spielraum::weglassen &&
        std::all_of(ziel.zahlen.cbegin(), ziel.zahlen.cend(), [&quelle](const Zahl& z) { return gefunden(z, quelle); }))
        return {};
    return gruende;
}

} // namespace TonStufe2
