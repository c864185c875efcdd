#pragma once

#include "textregeln/Bereich.h"

#include <QList>
#include <QString>
#include <QStringView>

// A text seen as an array of user-perceived characters, for scanners that walk by character index
// (the sentence scanner, for one). It views the text without copying: the text must outlive it.
//
//     Graphemfolge zeichen(text);
//     for (qsizetype i = 0; i < zeichen.size(); ++i)
//         if (Zeichenklassen::zeilenumbruch(zeichen.ersterSkalar(i))) ...
class Graphemfolge {
public:
    explicit Graphemfolge(QStringView text);

    qsizetype size() const { return m_grenzen.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    QStringView operator[](qsizetype i) const { return m_text.mid(m_grenzen[i], m_grenzen[i + 1] - m_grenzen[i]); }
    // The first Unicode scalar of character i; the character classes of the rules look at it.
    char32_t ersterSkalar(qsizetype i) const;
    // UTF-16 offset where character i begins; position(size()) is the end of the text.
    qsizetype position(qsizetype i) const { return m_grenzen[i]; }
    Bereich bereich(qsizetype i) const { return Bereich{m_grenzen[i], m_grenzen[i + 1] - m_grenzen[i]}; }
    // Characters [von, bis) as a view of the text.
    QStringView abschnitt(qsizetype von, qsizetype bis) const
    {
        return m_text.mid(m_grenzen[von], m_grenzen[bis] - m_grenzen[von]);
    }
    QStringView text() const { return m_text; }

private:
    QStringView m_text;
    QList<qsizetype> m_grenzen;
};
