#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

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
// ("ich", "danke", ...) ends it, except right after a title, where it is the name ("Herr Kurz")
// unless it is a pronoun, an article or "und". Titles keep the dot they were dictated with ("Dr."). Several
// addressees are joined: "Liebe Kolleginnen und Kollegen", "Liebe Frau Meier, lieber Herr Klein".
// After a one-word opener a word is a name when it is written with a capital or when its neighbours
// show the salutation ("hallo anna ich komme", "liebe anna komma"); "hey warte mal" greets nobody.
// "Liebe", "Lieber" and "Liebes" ("Liebes Team") need someone to greet: not before a body word
// ("liebe ist das Wichtigste"), a closing ("Liebe Grüße aus Berlin") or a comparison ("lieber Regen
// als gar kein Wetter").
std::optional<Anredezeile> regelAnwenden(const QStringList& woerter);

// How many of the normalised words from `i` are a spoken mark that ends a salutation as its comma
// would ("Komma", "Ausrufezeichen", "neue Zeile" …): 0, 1 or 2.
qsizetype gesprochenesAnredeende(const QStringList& norm, qsizetype i);

const QList<Anredeformel>& anredeFormeln();
const QSet<QString>& anredeTitel();
// The titles of one person, which a name follows: "herr", "herrn", "frau", "dr", "doktor", "prof",
// "professor".
const QSet<QString>& personenTitel();
// Whether `davor` ends with "Herr", "Herrn" or "Frau" as the title that a surname follows ("Herr
// Punkt hat angerufen"), not as the noun after an article or possessive and its adjectives ("mit
// meiner Frau", "einer blinden Frau").
bool anredeVorNachname(QStringView davor);
// Whether the title that `davor` ends with follows a salutation's opener ("Sehr geehrte Frau",
// "Hallo Herr"): a spoken "Komma" after it is the salutation's comma, not a surname.
bool anredeformelVorTitel(QStringView davor);
const QSet<QString>& namensPartikel();
const QSet<QString>& partikelArtikel();
const QSet<QString>& gruppenAnreden();
const QSet<QString>& satzanfangWoerter();
// Role nouns that greet as a name does, also in lower case: "liebe kolleginnen", "hallo team".
const QSet<QString>& anredeRollen();
// Words that begin a letter's body right after the name: "hallo anna ich komme".
const QSet<QString>& rumpfAnfaenge();

} // namespace PoliturNachbereitung
