#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// German prose that nobody here wrote, for checking the rule road on real sentences: the sayings,
// quotations and insurance letters of Debian's "fortunes-de" (GPL-2+, installed by
// scripts/einrichten.sh), read where the package puts them and cut into plain sentences at test
// time. Only sentences of letters, blanks and , ; : . ? ! are kept, so each can be spoken
// mark by mark and compared with what comes back.
namespace Prosakorpus {

inline constexpr QStringView ordner = u"/usr/share/games/fortunes/de";

struct Satz {
    QString quelle; // the fortune file it came from
    QString text;   // as written, with its marks
};

// The sentences, in a fixed order: the same package gives the same list. Empty when the package
// is missing.
QList<Satz> saetze();

// How a recogniser delivers the sentence when its marks are spoken: each mark as its German word,
// written as a noun after the word it follows ("Wie geht es dir Komma alles gut Punkt").
QString gesprochen(const QString& satz);
// The sentence with its marks dropped: what a recogniser writes when nobody says them.
QString ohneZeichen(const QString& satz);
// Every letter in lower case as well, as some recognisers write everything.
QString klein(const QString& text);

} // namespace Prosakorpus
