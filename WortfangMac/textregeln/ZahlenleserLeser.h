#pragma once

#include "textregeln/Zahlenleser.h"
#include "textregeln/ZahlenleserZerlegung.h"

#include <cmath>

// The reading of one text, its tokens from left to right: words, digits and clock times in
// ZahlenleserText.cpp; signs, dates, fractions and written digits in ZahlenleserFormen.cpp. The
// number reader's own (Zahlenleser.h is the way in); one lives for one `Zahlenleser::lesen`.
namespace Zahlenleser {

// A number as read so far: its value and the token after it.
struct Stueck {
    double wert = 0;
    qsizetype ende = 0;
    bool ganz = true;
    bool ordnung = false;
    QList<double> teile; // "vier und zwanzig": 4 and 20
};

inline bool ganzzahlig(double w)
{
    return std::floor(w) == w;
}

class Leser {
public:
    explicit Leser(const QString& text);

    QList<Zahl> alle() const;

private:
    using Token = Zerlegung::Token;

    // Words and tokens
    QString wortBei(qsizetype i) const;
    // The word at `i` read as a number word, read once per word.
    std::optional<Zahlwort> zahlwortBei(qsizetype i) const;
    bool zahlBei(qsizetype i) const;
    bool undVerbindet(qsizetype i) const;
    qsizetype vollesWort(qsizetype i) const;
    bool einheitBei(qsizetype i) const;
    bool weiterGezaehlt(qsizetype i) const;
    Zahl zeit(qsizetype von, qsizetype bis, int h, int m) const;
    void spanne(Zahl& z, qsizetype von, qsizetype bis) const;

    // Numbers said (ZahlenleserText.cpp)
    std::optional<Stueck> gruppe(qsizetype i) const;
    std::optional<Stueck> einfach(qsizetype i) const;
    std::optional<int> stunde(qsizetype i, qsizetype& ende) const;
    static int davor(int h) { return (h + 23) % 24; }
    std::optional<Zahl> uhrzeit(qsizetype i, qsizetype& ende) const;
    void folge(Zahl& z, qsizetype von, qsizetype& e, bool ganz, bool nachZiffern) const;
    bool einlesen(qsizetype i, qsizetype& ende, QList<Zahl>& liste) const;
    std::optional<Zahl> gesagt(qsizetype i, qsizetype& ende) const;
    // One or two digits said as one word, not shortened by a hyphen: a piece of "vier sieben elf".
    std::optional<int> stelle(qsizetype k) const;

    // Signs, dates, fractions, digits (ZahlenleserFormen.cpp)
    void vorzeichen(Zahl& z, qsizetype i, qsizetype& ende) const;
    void gesagtesDatum(QList<Zahl>& liste, qsizetype i, qsizetype& ende) const;
    std::optional<Zahl> bruch(qsizetype i, qsizetype& ende) const;
    std::optional<Zahl> bruchzeichen(qsizetype i, qsizetype& ende) const;
    std::optional<Zahl> einVorZahl(qsizetype i, qsizetype& ende) const;
    std::optional<Zahl> einsVorNomen(qsizetype i, qsizetype& ende) const;
    QList<Zahl> geschrieben(qsizetype i, qsizetype& ende) const;

    const QString& m_text;
    QList<Token> m_t;
    QList<std::optional<Zahlwort>> m_zahlwoerter; // by token
    // By token: the end of the run of `stelle` words from it, and its first word of two digits
    // (the run's end where it has none). Found once, so that no run is read again from each word.
    QList<qsizetype> m_stellenEnde;
    QList<qsizetype> m_zweistellig;
};

} // namespace Zahlenleser
