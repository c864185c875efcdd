#include "politur/Faktenlage.h"

#include "politur/TonStufe2.h"
#include "textregeln/Schreibung.h"

namespace TonStufe2 {

namespace {

// The digits of a text, joined across what may stand between the groups of one number.
QList<Faktenlage::Ziffernkette> kettenIn(const QString& text)
{
    QList<Faktenlage::Ziffernkette> ketten;
    const auto zwischen = [](QChar c) { return c.isSpace() || QStringView(u"/-–.,()'’").contains(c); };
    Faktenlage::Ziffernkette kette;
    qsizetype luecke = 0; // separators after the last digit, taken only when a digit follows
    for (const QChar c : text) {
        if (c.isDigit()) {
            if (luecke > 0)
                kette.grenzen.append(kette.ziffern.size());
            kette.ziffern += c;
            luecke = 0;
        } else if (!kette.ziffern.isEmpty() && zwischen(c) && ++luecke < 4) {
            continue;
        } else if (!kette.ziffern.isEmpty()) {
            kette.grenzen.append(kette.ziffern.size());
            ketten.append(std::move(kette));
            kette = {};
            luecke = 0;
        }
    }
    if (!kette.ziffern.isEmpty()) {
        kette.grenzen.append(kette.ziffern.size());
        ketten.append(std::move(kette));
    }
    return ketten;
}

// The whole numbers written in groups of three with one separator between them ("1 250",
// "1’250", "2.300.000"), and the whole part of one with a decimal part after another separator
// ("15.000,00"). Digits right before or after a number's groups make it no such number.
QSet<QString> tausenderIn(const QString& text)
{
    const auto trenner = [](QChar c) {
        return c == u' ' || c == u'\u00A0' || c == u'\u202F' || c == u'.' || c == u',' || c == u'\'' || c == u'’';
    };
    const auto ziffernBis = [&text](qsizetype i) {
        while (i < text.size() && text[i].isDigit())
            ++i;
        return i;
    };
    QSet<QString> menge;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!text[i].isDigit() || (i > 0 && text[i - 1].isDigit())) {
            ++i;
            continue;
        }
        qsizetype ende = ziffernBis(i);
        if (ende - i > 3) {
            i = ende;
            continue;
        }
        QString ziffern = text.mid(i, ende - i);
        QChar zeichen;
        int gruppen = 0;
        while (ende + 1 < n && trenner(text[ende]) && (zeichen.isNull() || text[ende] == zeichen) &&
               text[ende + 1].isDigit()) {
            const qsizetype weiter = ziffernBis(ende + 1);
            if (weiter - ende - 1 != 3)
                break;
            zeichen = text[ende];
            ziffern += QStringView(text).mid(ende + 1, 3);
            ende = weiter;
            ++gruppen;
        }
        // What follows a group: nothing of it, a decimal part after the other mark, or digits
        // that make the groups something else ("1 250 3").
        const bool dezimal = ende + 1 < n && (text[ende] == u',' || text[ende] == u'.') && text[ende] != zeichen &&
                             text[ende + 1].isDigit();
        const bool weitere = ende + 1 < n && trenner(text[ende]) && text[ende + 1].isDigit() && !dezimal;
        if (gruppen > 0 && !weitere)
            menge.insert(ziffern);
        i = ende;
    }
    return menge;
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
    , tausender(tausenderIn(t))
    , saetze(saetzeIn(t))
{
    woerter = TonStufe2::woerter(t);
    for (QString& w : woerter)
        w = Schreibung::klein(w);
    wortMenge = QSet<QString>(woerter.cbegin(), woerter.cend());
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
