// The negations of a rewrite's source, counted by what they negate: "nicht nur … sondern auch"
// negates nothing, "ohne Zwiebeln und ohne Knoblauch" is one "ohne" however it is written, and a
// positive word for a negated one keeps the negation ("kein Problem" → "problemlos").

#include "politur/Faktenlage.h"
#include "politur/TonStufe2.h"

#include "textregeln/Schreibung.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace TonStufe2 {

namespace {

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
    QString wort;  // "kein", "nicht"
};

// The words a sentence says a negation with that count for none or for one already counted:
// "nicht", "nur", "sondern" of "nicht nur … sondern", the second "ohne" of "ohne X und ohne Y".
struct Gefaltet {
    QStringList nichtNur;
    QStringList wiederholt;
};

// In one pass per sentence: for each word the next and the previous word that says something,
// where the sentence's last "sondern" stands, and whether an "ohne" came before.
QList<Verneinung> verneinungenIn(const QList<QStringList>& saetze, Gefaltet* gefaltet = nullptr)
{
    const auto tragend = [](const QString& w) { return !beiwoerter().contains(w) && !verneinungen().contains(w); };
    QList<Verneinung> liste;
    for (const QStringList& satz : saetze) {
        const qsizetype n = satz.size();
        QList<qsizetype> naechstes(n + 1, -1);
        for (qsizetype k = n - 1; k >= 0; --k)
            naechstes[k] = tragend(satz[k]) ? k : naechstes[k + 1];
        const qsizetype letztesSondern = satz.lastIndexOf(u"sondern"_s);
        qsizetype voriges = -1;
        bool ohneDavor = false;
        for (qsizetype i = 0; i < n; ++i) {
            const QString& w = satz[i];
            if (verneinungen().contains(w)) {
                // "nicht nur schnell, sondern auch günstig" says both.
                const bool nichtNur = w == u"nicht" && i + 1 < n && satz[i + 1] == u"nur" && letztesSondern > i + 1;
                // "ohne Zwiebeln und ohne Knoblauch": the second "ohne" repeats the first.
                const bool wiederholt = w == u"ohne" && i > 1 &&
                                        QStringList{u"und"_s, u"oder"_s, u"sowie"_s, u"noch"_s}.contains(satz[i - 1]) &&
                                        ohneDavor;
                if (!nichtNur && !wiederholt) {
                    const qsizetype danach = naechstes[i + 1];
                    liste.append(Verneinung{danach >= 0 ? satz[danach] : voriges >= 0 ? satz[voriges] : QString(), w});
                } else if (gefaltet && nichtNur) {
                    gefaltet->nichtNur.append({u"nicht"_s, u"nur"_s, u"sondern"_s});
                } else if (gefaltet) {
                    gefaltet->wiederholt.append(u"ohne"_s);
                }
            }
            if (w == u"ohne")
                ohneDavor = true;
            if (tragend(w))
                voriges = i;
        }
    }
    return liste;
}

// A positive word for the negated one: "unmöglich" for "nicht möglich", "problemlos" for "kein
// Problem", "kostenlos" for "ohne Kosten", "zuckerfrei" for "ohne Zucker". `sortiert`: the result's
// distinct words, sorted, so that a word beginning with a stem is found without going through all.
bool positivGesagt(const QString& bezug, const QStringList& sortiert)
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
    const QString un = u"un"_s + bezug;
    const auto unAb = std::lower_bound(sortiert.cbegin(), sortiert.cend(), un);
    if (unAb != sortiert.cend() && unAb->startsWith(un))
        return true;
    for (auto it = std::lower_bound(sortiert.cbegin(), sortiert.cend(), stamm);
         it != sortiert.cend() && it->startsWith(stamm); ++it) {
        if (std::any_of(endungen.cbegin(), endungen.cend(), [it](const QString& e) { return it->endsWith(e); }))
            return true;
    }
    return false;
}

} // namespace

QStringList verneinungenAndersGesagt(const Faktenlage& vorlage, const Faktenlage& ergebnis)
{
    Gefaltet gefaltet;
    const QList<Verneinung> quelle = verneinungenIn(vorlage.saetze, &gefaltet);
    const QList<Verneinung> ziel = verneinungenIn(ergebnis.saetze);
    QStringList sortiert(ergebnis.wortMenge.cbegin(), ergebnis.wortMenge.cend());
    std::sort(sortiert.begin(), sortiert.end());
    QSet<QString> zielBezuege;
    for (const Verneinung& v : ziel)
        zielBezuege.insert(v.bezug);
    QStringList woerter;
    for (const Verneinung& v : quelle) {
        if (!zielBezuege.contains(v.bezug) && positivGesagt(v.bezug, sortiert))
            woerter.append(v.wort);
    }
    // "sowohl … als auch" for "nicht nur … sondern auch".
    if (ergebnis.wortMenge.contains(u"sowohl"_s))
        woerter.append(gefaltet.nichtNur);
    if (ergebnis.wortMenge.contains(u"ohne"_s))
        woerter.append(gefaltet.wiederholt);
    return woerter;
}

QStringList verneinungenPruefen(const Faktenlage& vorlage, const Faktenlage& ergebnis, Spielraum spielraum)
{
    const QList<Verneinung> quelle = verneinungenIn(vorlage.saetze);
    const QList<Verneinung> ziel = verneinungenIn(ergebnis.saetze);
    QStringList sortiert(ergebnis.wortMenge.cbegin(), ergebnis.wortMenge.cend());
    std::sort(sortiert.begin(), sortiert.end());
    QSet<QString> zielBezuege;
    for (const Verneinung& v : ziel)
        zielBezuege.insert(v.bezug);

    qsizetype erhalten = ziel.size();
    qsizetype umgekehrt = 0;
    QHash<QString, bool> positiv; // by what is negated: each looked up once
    for (const Verneinung& v : quelle) {
        if (zielBezuege.contains(v.bezug))
            continue;
        auto p = positiv.constFind(v.bezug);
        if (p == positiv.constEnd())
            p = positiv.insert(v.bezug, positivGesagt(v.bezug, sortiert));
        if (*p)
            ++erhalten;
        // Its word still there without it: the rewrite says the opposite.
        else if (!v.bezug.isEmpty() && ergebnis.wortMenge.contains(v.bezug))
            ++umgekehrt;
    }
    const bool verloren = spielraum == Spielraum::weglassen ? umgekehrt > 0 : erhalten < quelle.size();
    if (!verloren)
        return {};
    return {u"negation:%1→%2"_s.arg(quelle.size()).arg(std::min(erhalten, quelle.size()))};
}

} // namespace TonStufe2
