/*
 * Merges the two sides of a vocabulary part, term text and replacement rules alike, through sets
 * of what was known before. The record's entries are walked first and lose what was known but is
 * gone here; the local entries follow and add just what was unknown, because the record has
 * already decided about the rest. Rules then take a further pass, which pairs new ones of both
 * sides by key and settles which of the two acts. All state is local to a call, so nothing carries
 * over between merges.
 */
#include "verlauf/WortschatzZusammenfuehrung.h"

#include "grund/Einstellungen.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// A rule is a value: the same three fields are the same rule.
QString kennung(const Ersetzungsregel& regel)
{
    // Encoded as a list of one, the rule becomes a string that a set can hold. An edited rule
    // therefore counts as one removed and one added.
    return QString::fromUtf8(Ersetzungsregel::kodieren({regel}));
}

QSet<QString> kennungen(const QList<Ersetzungsregel>& regeln)
{
    QSet<QString> menge;
    for (const Ersetzungsregel& regel : regeln)
        menge.insert(kennung(regel));
    return menge;
}

// The rules of `seite` that `vorher` does not hold.
QList<Ersetzungsregel> neuAuf(const QList<Ersetzungsregel>& seite, const QSet<QString>& vorher)
{
    QList<Ersetzungsregel> neu;
    for (const Ersetzungsregel& regel : seite) {
        if (!vorher.contains(kennung(regel)))
            neu.append(regel);
    }
    return neu;
}

qsizetype stelle(const QList<Ersetzungsregel>& regeln, const Ersetzungsregel& regel)
{
    return regeln.indexOf(regel);
}

} // namespace

namespace WortschatzZusammenfuehrung {

QString vokabular(const std::optional<QString>& basis, const QStringList& saat, const QString& lokal,
                  const QString& server)
{
    const QStringList hier = Einstellungen::wortschatzBegriffe(lokal);
    const QStringList dort = Einstellungen::wortschatzBegriffe(server);
    // Seeds count as known even without a base: one missing here is dropped from the record's
    // terms, and one the record lacks is not added from here.
    QSet<QString> vorher(saat.cbegin(), saat.cend());
    if (basis) {
        const QStringList b = Einstellungen::wortschatzBegriffe(*basis);
        vorher.unite(QSet<QString>(b.cbegin(), b.cend()));
    }
    const QSet<QString> hierMenge(hier.cbegin(), hier.cend());

    // With base "a, b", local "a, c" and record "a, b, d", b is dropped, a and d stay and c is
    // appended: a, d, c.
    QStringList ergebnis;
    QSet<QString> drin;
    for (const QString& begriff : dort) {
        // Removed here since the base.
        if (vorher.contains(begriff) && !hierMenge.contains(begriff))
            continue;
        if (!drin.contains(begriff)) {
            drin.insert(begriff);
            ergebnis.append(begriff);
        }
    }
    for (const QString& begriff : hier) {
        // Known to both before: the record says whether it stays.
        if (vorher.contains(begriff) || drin.contains(begriff))
            continue;
        drin.insert(begriff);
        ergebnis.append(begriff);
    }
    // Order counts in this comparison. When both texts match the result, the local one is
    // returned.
    if (ergebnis == hier)
        return lokal;
    if (ergebnis == dort)
        return server;
    // A record without comma or line break shows no separator, so the local text decides: "Haus"
    // joined with a local list in lines gives lines.
    const bool zeilen = server.contains(u'\n') || (!server.contains(u',') && lokal.contains(u'\n'));
    return ergebnis.join(zeilen ? QStringLiteral("\n") : QStringLiteral(", "));
}

Regeln regeln(const std::optional<QList<Ersetzungsregel>>& basis, const QList<Ersetzungsregel>& saat,
              const QList<Ersetzungsregel>& lokal, const QList<Ersetzungsregel>& server,
              const RegelVergleich& vergleich)
{
    const QSet<QString> hier = kennungen(lokal);
    const QSet<QString> dort = kennungen(server);
    const QSet<QString> gesaet = kennungen(saat);
    const QSet<QString> vorher = (basis ? kennungen(*basis) : QSet<QString>()).unite(gesaet);

    Regeln r;
    QSet<QString> drin;
    for (const Ersetzungsregel& regel : server) {
        const QString k = kennung(regel);
        if ((vorher.contains(k) && !hier.contains(k)) || drin.contains(k))
            continue;
        drin.insert(k);
        r.regeln.append(regel);
    }
    for (const Ersetzungsregel& regel : lokal) {
        const QString k = kennung(regel);
        if (vorher.contains(k) || drin.contains(k))
            continue;
        drin.insert(k);
        r.regeln.append(regel);
    }

    // Rules for the same spoken form that each side made on its own; a rule both sides made alike
    // is one rule, not two changes of it.
    const QList<Ersetzungsregel> neuHier = neuAuf(lokal, QSet<QString>(vorher).unite(dort));
    const QList<Ersetzungsregel> neuDort = neuAuf(server, QSet<QString>(vorher).unite(hier));
    // By spoken form, each compared once; a long list joined with another stays linear.
    QHash<QString, QList<qsizetype>> dortNachSchluessel;
    for (qsizetype i = 0; i < neuDort.size(); ++i)
        dortNachSchluessel[vergleich.schluessel(neuDort[i])].append(i);
    // Filled only when there is a base. Losers stay in the list until the pairing ends, and a rule
    // that has lost is not compared again: if l beats s1 and s2 then beats l, only s2 remains.
    QSet<QString> verlierer;
    for (const Ersetzungsregel& l : neuHier) {
        const auto gleiche = dortNachSchluessel.constFind(vergleich.schluessel(l));
        if (gleiche == dortNachSchluessel.cend())
            continue;
        for (const qsizetype i : *gleiche) {
            const Ersetzungsregel& s = neuDort[i];
            if (verlierer.contains(kennung(l)) || verlierer.contains(kennung(s)))
                continue;
            const bool hierGilt = vergleich.lokalNeuer(l, s);
            Konflikt k{hierGilt ? l : s, hierGilt ? s : l, !basis};
            if (basis) {
                verlierer.insert(kennung(k.ersetzt));
            } else {
                // Both stay; the one that came later is put first, so that it is the one that acts.
                const qsizetype g = stelle(r.regeln, k.gilt);
                const qsizetype e = stelle(r.regeln, k.ersetzt);
                // Both rules passed the loops above, so both have a position. With the winner at 4
                // and the other at 1, the winner moves to 1 and the other slides to 2.
                if (g > e)
                    r.regeln.move(g, e);
            }
            r.konflikte.append(std::move(k));
        }
    }
    r.regeln.removeIf([&verlierer](const Ersetzungsregel& regel) { return verlierer.contains(kennung(regel)); });
    return r;
}

// One direction only: swapping the lists gives the other side's count. An entry repeated in `a`
// counts each time.
qsizetype nurIn(const QList<Ersetzungsregel>& a, const QList<Ersetzungsregel>& b)
{
    const QSet<QString> drin = kennungen(b);
    return std::count_if(a.cbegin(), a.cend(),
                         [&drin](const Ersetzungsregel& r) { return !drin.contains(kennung(r)); });
}

qsizetype nurIn(const QStringList& a, const QStringList& b)
{
    const QSet<QString> drin(b.cbegin(), b.cend());
    return std::count_if(a.cbegin(), a.cend(), [&drin](const QString& t) { return !drin.contains(t); });
}

} // namespace WortschatzZusammenfuehrung
