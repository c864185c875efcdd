#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The word-preservation check: whether a polished text still holds every content word of the raw
// text it was made from. Forgives what a good rewrite drops or changes: hesitations, hedges,
// spoken punctuation, numbers written another way (number words as digits, "viertel vor drei" as
// 14:45, "erstens" as "1.", "Prozent" as "%", "Kilo" as "kg": whether the value stayed is the fact
// check's),
// leading fillers, everything before the last self-correction, words merged into compounds, and
// words that gain or lose one letter. Pure; any thread may call it.
namespace Textvergleich {

// `verbuergt`: words of `roh` that the caller's fact check found said in other words ("kein" of "kein
// Problem" in "problemlos", the month of a date written in figures); each counts as kept once.
bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache,
                     const QStringList& verbuergt = {});

// The index of the last word of the last self-correction marker ("nein", "ich meine", "scratch
// that" ...); none without one. A marker word as the very first word is no correction.
std::optional<qsizetype> letzteKorrekturStelle(const QStringList& woerter);

// Whether the longer word is the shorter with exactly one character (grapheme) inserted.
bool einZeichenMehr(const QString& a, const QString& b);

// The tables as stored.
const QSet<QString>& korrekturWoerter();
const QStringList& korrekturPhrasen();
const QSet<QString>& mengenWoerter();

} // namespace Textvergleich
