#pragma once

#include <QString>

// Version texts compared the way people read them: runs of digits by their value ("2.10" after
// "2.9"), every other character by itself; a text that runs out first is the smaller one.
namespace Versionsvergleich {

// Negative, zero or positive, as `a` is before, equal to or after `b`.
int vergleichen(const QString& a, const QString& b);

} // namespace Versionsvergleich
