#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The salutation at the start of a dictated letter ("sehr geehrte frau dr. müller", "hallo
// zusammen"), recognised word by word and written in its proper form. Used by the letter layout
// of the mini-polish and by the salutation and filler form rules.
namespace PoliturNachbereitung {

// One row of the salutation table: the normalised words and their written form.
struct Anredeformel {
    QStringList woerter;
    QString schreibweise;
};

// A recognised salutation: its written form and how many words of the list it covers.
struct Anredezeile {
    QString text;
    qsizetype woerter = 0;

    friend bool operator==(const Anredezeile&, const Anredezeile&) = default;
};

// The salutation at the start of `woerter` (whitespace-separated pieces, punctuation attached), or
// none. After the opener come titles and name particles (at most four, more while particles run
// on into the surname: "Herr Dr. Prof. von der Heide") and a name; a word that begins the body
// ("ich", "danke", ...) ends it. Titles keep the dot they were dictated with ("Dr."). A one-word
// opener ("hallo", "liebe") followed by neither a title, a group ("zusammen"), a body word nor a
// word dictated with a capital is no salutation: "lieber spät als nie" stays a sentence.
std::optional<Anredezeile> regelAnwenden(const QStringList& woerter);

const QList<Anredeformel>& anredeFormeln();
const QSet<QString>& anredeTitel();
const QSet<QString>& namensPartikel();
const QSet<QString>& partikelArtikel();
const QSet<QString>& gruppenAnreden();
const QSet<QString>& satzanfangWoerter();

} // namespace PoliturNachbereitung
