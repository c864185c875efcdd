#pragma once

#include <QString>

// The long inputs the readers are timed on: `anfang`, then `stueck` again and again until the text
// holds at least `zeichen` characters.
inline QString wiederholtBis(const QString& anfang, const QString& stueck, qsizetype zeichen)
{
    QString t = anfang;
    t.reserve(zeichen + stueck.size());
    while (t.size() < zeichen)
        t += stueck;
    return t;
}
