#pragma once

#include <QString>

// The word-preservation check: whether a polished text still holds every content word of the raw
// text it was made from. Forgives what a good rewrite drops or changes: hesitations, hedges,
// spoken punctuation, number words written as digits, everything before the last self-correction,
// and words that gain or lose one letter. Pure; any thread may call it.
namespace Textvergleich {

bool woerterErhalten(const QString& poliert, const QString& roh, const QString& sprache);

} // namespace Textvergleich
