#include "politur/Faktenlage.h"

#include "politur/TonStufe2.h"
#include "textregeln/Schreibung.h"

namespace TonStufe2 {

namespace {

// The digits of a text, joined across what may stand between the groups of one number.
QStringList kettenIn(const QString& text)
{
    QStringList ketten;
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
            ketten.append(kette);
            kette.clear();
            luecke = 0;
        }
    }
    if (!kette.isEmpty())
        ketten.append(kette);
    return ketten;
}

QList<QStringList> saetzeIn(const QString& text)
{
    QList<QStringList> liste;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !QStringView(u".!?;:\n").contains(text[i]))
            continue;
        QStringList w = woerter(text.mid(anfang, i - anfang));
        for (QString& wort : w)
            wort = Schreibung::klein(wort);
        if (!w.isEmpty())
            liste.append(w);
        anfang = i + 1;
    }
    return liste;
}

} // namespace

Faktenlage::Faktenlage(const QString& t)
    : text(t)
    , klein(Schreibung::klein(t))
    , zahlen(Zahlenleser::lesen(t))
    , ketten(kettenIn(t))
    , saetze(saetzeIn(t))
{
    woerter = TonStufe2::woerter(t);
    for (QString& w : woerter)
        w = Schreibung::klein(w);
    wortMenge = QSet<QString>(woerter.cbegin(), woerter.cend());
    kettenMenge = QSet<QString>(ketten.cbegin(), ketten.cend());
    for (const QString& k : wortMenge) {
        for (const auto& [name, nummer] : TonStufe2::monate()) {
            if (k == name)
                monateGenannt.insert(nummer);
            // "Sept", "Okt": three letters of the name at least; "Mai" is a name of its own.
            if (k == name || (k.size() >= 3 && k.size() < name.size() && name.startsWith(k)))
                monate.insert(nummer);
        }
    }
    for (const Zahlenleser::Zahl& z : zahlen) {
        if (z.datumsteil == 2)
            monate.insert(int(z.wert));
    }
}

} // namespace TonStufe2
