#pragma once

#include "textregeln/Ersetzungsregel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The merge of one part of the vocabulary sync when both sides changed it since they last matched:
// entry by entry, from the content both had then (the base). What either side added stays, what
// either side removed goes; only where both sides made a rule of their own for the same spoken
// form does one of them go, the newer change staying. Without a base nothing is dropped: the two
// lists are joined. Plain functions, any thread; nothing here knows clocks or files.
namespace WortschatzZusammenfuehrung {

// `saat`, in both: entries the starter vocabulary put here since the base, which count as known to
// both sides (the record decides whether they stay).

// The vocabulary text merged: the terms of the record first, in its order, then those only this
// device has. The local or the record's text is kept as written when the result holds just its
// terms; otherwise the list is written anew with the separator the texts use.
QString vokabular(const std::optional<QString>& basis, const QStringList& saat, const QString& lokal,
                  const QString& server);

// Two rules for the same spoken form made on two sides: `gilt` stays, `ersetzt` went (or stays after
// it, where there was no base to say which was the change).
struct Konflikt {
    Ersetzungsregel gilt;
    Ersetzungsregel ersetzt;
    bool beideBehalten = false;
};

struct Regeln {
    QList<Ersetzungsregel> regeln;
    QList<Konflikt> konflikte;
};

struct RegelVergleich {
    // The spoken form that makes two rules the same rule (compared as vocabulary terms).
    std::function<QString(const Ersetzungsregel&)> schluessel;
    // Whether this device's rule is the newer change of the two.
    std::function<bool(const Ersetzungsregel& lokal, const Ersetzungsregel& server)> lokalNeuer;
};

// The rules merged: those of the record first, in its order, then those only this device added.
Regeln regeln(const std::optional<QList<Ersetzungsregel>>& basis, const QList<Ersetzungsregel>& saat,
              const QList<Ersetzungsregel>& lokal, const QList<Ersetzungsregel>& server,
              const RegelVergleich& vergleich);

// How many entries of `a` `b` does not hold: rules as values, terms as written.
qsizetype nurIn(const QList<Ersetzungsregel>& a, const QList<Ersetzungsregel>& b);
qsizetype nurIn(const QStringList& a, const QStringList& b);

} // namespace WortschatzZusammenfuehrung
