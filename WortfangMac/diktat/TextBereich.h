#pragma once

#include <QtGlobal>

// A selection or caret in a text field: start and length in UTF-16 code units (QString positions).
// A caret is a range of length 0.
struct TextBereich {
    qint64 ort = 0;
    qint64 laenge = 0;

    friend constexpr bool operator==(const TextBereich&, const TextBereich&) = default;
};
