#pragma once

#include <QString>
#include <QStringView>

// A range of a text in UTF-16 code units (QString positions). A range that did not take part in a
// match (an optional regex group) has `anfang` -1.
struct Bereich {
    qsizetype anfang = -1;
    qsizetype laenge = 0;

    constexpr bool gueltig() const { return anfang >= 0; }
    constexpr qsizetype ende() const { return anfang + laenge; }
    // The piece of `text` it covers; empty when invalid or outside the text.
    QStringView in(QStringView text) const
    {
        if (!gueltig() || ende() > text.size())
            return {};
        return text.mid(anfang, laenge);
    }
    QString text(QStringView quelle) const { return in(quelle).toString(); }

    friend constexpr bool operator==(const Bereich&, const Bereich&) = default;
};
