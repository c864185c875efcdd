// The negations of a rewrite's source, counted by what they negate: "nicht nur … sondern auch"
// negates nothing, "ohne Zwiebeln und ohne Knoblauch" is one "ohne" however it is written, and a
// positive word for a negated one keeps the negation ("kein Problem" → "problemlos").

#include "politur/TonStufe2.h"

#include "textregeln/Schreibung.h"

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

// The words of each sentence, lower-cased: a negation reaches no further.
QList<QStringList> saetze(const QString& text)
{
    QList<QStringList> liste;
    QString satz;
    for (const QChar c : QString(text + u'.')) {
        if (QStringView(u".!?;:\n").contains(c)) {
            QStringList w = woerter(satz);
            for (QString& wort : w)
                wort = Schreibung::klein(wort);
            if (!w.isEmpty())
                liste.append(w);
            satz.clear();
        } else {
            satz += c;
        }
    }
    return liste;
}

// Words that say little of what a negation is about.
const QSet<QString>& beiwoerter()
{
    static const QSet<QString> menge{
        u"ein"_s,  u"eine"_s, u"einen"_s,  u"einem"_s, u"einer"_s, u"eines"_s, u"der"_s,  u"die"_s,  u"das"_s,
        u"den"_s,  u"dem"_s,  u"des"_s,    u"in"_s,    u"im"_s,    u"ins"_s,   u"an"_s,   u"am"_s,   u"auf"_s,
        u"zu"_s,   u"zum"_s,  u"zur"_s,    u"mit"_s,   u"für"_s,   u"von"_s,   u"vom"_s,  u"bei"_s,  u"beim"_s,
        u"so"_s,   u"mehr"_s, u"sehr"_s,   u"ganz"_s,  u"gar"_s,   u"ja"_s,    u"doch"_s, u"mal"_s,  u"es"_s,
        u"er"_s,   u"sie"_s,  u"ich"_s,    u"du"_s,    u"wir"_s,   u"ihr"_s,   u"man"_s,  u"noch"_s, u"schon"_s,
        u"auch"_s, u"nur"_s,  u"wieder"_s, u"mich"_s,  u"dich"_s,  u"uns"_s,   u"euch"_s, u"sich"_s, u"mir"_s,
        u"dir"_s,  u"ihm"_s,  u"ihn"_s,    u"ihnen"_s, u"da"_s,    u"dort"_s,  u"hier"_s, u"und"_s,  u"oder"_s};
    return menge;
}

struct Verneinung {
    QString bezug; // what it negates: the next word that says something, else the one before it
};

QString bezugswort(const QStringList& satz, qsizetype i)
{
    const auto tragend = [](const QString& w) { return !beiwoerter().contains(w) && !verneinungen().contains(w); };
    for (qsizetype k = i + 1; k < satz.size(); ++k) {
        if (tragend(satz[k]))
            return satz[k];
    }
    for (qsizetype k = i - 1; k >= 0; --k) {
        if (tragend(satz[k]))
            return satz[k];
    }
    return QString();
}

QList<Verneinung> verneinungenIn(const QString& text)
{
    QList<Verneinung> liste;
    for (const QStringList& satz : saetze(text)) {
        for (qsizetype i = 0; i < satz.size(); ++i) {
            const QString& w = satz[i];
            if (!verneinungen().contains(w))
                continue;
            // "nicht nur schnell, sondern auch günstig" says both.
            if (w == u"nicht" && satz.value(i + 1) == u"nur" && satz.mid(i + 2).contains(u"sondern"_s))
                continue;
            // "ohne Zwiebeln und ohne Knoblauch": the second "ohne" repeats the first.
            if (w == u"ohne" && i > 1 &&
                QStringList{u"und"_s, u"oder"_s, u"sowie"_s, u"noch"_s}.contains(satz[i - 1]) &&
                satz.mid(0, i - 1).contains(u"ohne"_s))
                continue;
            liste.append(Verneinung{bezugswort(satz, i)});
        }
    }
    return liste;
}

// A positive word for the negated one: "unmöglich" for "nicht möglich", "problemlos" for "kein
// Problem", "kostenlos" for "ohne Kosten", "zuckerfrei" for "ohne Zucker".
bool positivGesagt(const QString& bezug, const QStringList& ergebnisWoerter)
{
    if (bezug.size() < 3)
        return false;
    QString stamm = bezug;
    for (const QStringView endung : {u"en", u"n", u"e", u"s"}) {
        if (stamm.endsWith(endung) && stamm.size() - endung.size() >= 3) {
            stamm.chop(endung.size());
            break;
        }
    }
    static const QStringList endungen{u"los"_s,  u"lose"_s,  u"losen"_s,  u"loser"_s,  u"loses"_s,  u"losem"_s,
                                      u"frei"_s, u"freie"_s, u"freien"_s, u"freier"_s, u"freies"_s, u"freiem"_s};
    return std::any_of(ergebnisWoerter.cbegin(), ergebnisWoerter.cend(), [&](const QString& w) {
        if (w.startsWith(u"un"_s + bezug))
            return true;
        return w.startsWith(stamm) &&
               std::any_of(endungen.cbegin(), endungen.cend(), [&w](const QString& e) { return w.endsWith(e); });
    });
}

} // namespace

QStringList verneinungenPruefen(const QString& vorlage, const QString& ergebnis, Spielraum spielraum)
{
    const QList<Verneinung> quelle = verneinungenIn(vorlage);
    const QList<Verneinung> ziel = verneinungenIn(ergebnis);
    QStringList ergebnisWoerter = woerter(ergebnis);
    for (QString& w : ergebnisWoerter)
        w = Schreibung::klein(w);
    QSet<QString> zielBezuege;
    for (const Verneinung& v : ziel)
        zielBezuege.insert(v.bezug);

    qsizetype erhalten = ziel.size();
    qsizetype umgekehrt = 0;
    for (const Verneinung& v : quelle) {
        if (zielBezuege.contains(v.bezug))
            continue;
        if (positivGesagt(v.bezug, ergebnisWoerter))
            ++erhalten;
        // Its word still there without it: the rewrite says the opposite.
        else if (!v.bezug.isEmpty() && ergebnisWoerter.contains(v.bezug))
            ++umgekehrt;
    }
    const bool verloren = spielraum == Spielraum::weglassen ? umgekehrt > 0 : erhalten < quelle.size();
    if (!verloren)
        return {};
    return {u"negation:%1→%2"_s.arg(quelle.size()).arg(std::min(erhalten, quelle.size()))};
}

} // namespace TonStufe2
