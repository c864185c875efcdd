#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The word-preservation check: whether a polished text still holds every content word of the raw
// text it was made from. Forgives what a good rewrite drops or changes: hesitations, hedges,
// spoken punctuation, numbers written another way (number words as digits, "viertel vor drei" as
// 14:45, "erstens" as "1.", "Prozent" as "%": whether the value stayed is the fact check's),
// leading fillers, everything before the last self-correction, words merged into compounds, and
// words that gain or lose one letter. Pure; any thread may call it.
namespace Textvergleich {

bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache);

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
