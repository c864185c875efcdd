#pragma once

#include "politur/Faktenlage.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What stands around a number of a text, as the number check (TonStufe2FaktenZahlen.cpp) reads it:
// what the number counts, the word before it, the half of the day a time is said in. Its own;
// pure functions over fixed word tables, any thread.
namespace TonStufe2 {

// The words after a number that say what it counts, up to three, before a mark, another number or
// the end: "Stühle" of "20 Stühle und 30 Teller", "große Kisten" of "drei große Kisten".
struct Bezug {
    QStringList woerter; // lower-cased
    QStringList nomen;   // those written with a capital, the nouns of a written text
    QString einheit;     // the reader's unit key: "euro", "prozent", "kilogramm"
    // What it counts stands right after it: a unit, a noun, a counted word ("drei Kisten", "nach
    // acht Runden"); not so "gegen acht im Büro".
    bool gezaehlt = false;
};
Bezug bezugNach(const Faktenlage& lage, const Zahlenleser::Zahl& z, qsizetype grenze);
// Whether `ziel` counts what `quelle` counts.
bool bezugPasst(const Bezug& quelle, const Bezug& ziel);
// Whether one of `woerter` is of the stem of `wort` ("Tag", "Tage", "Tagen").
bool enthaeltStamm(const QStringList& woerter, const QString& wort);
// The next smaller unit and how many of it one makes: an hour is 60 minutes, a kilo 1000 grams;
// none for a thing that has none.
std::optional<std::pair<Bezug, double>> kleinereEinheit(const Bezug& b);

// The word right before `anfang`, lower-cased: "gegen" of "gegen acht".
QString wortDavor(const QString& text, qsizetype anfang);

enum class Tageshaelfte : quint8 { offen, vormittag, nachmittag };
// From the words of the time's sentence, three before it and three after it.
Tageshaelfte tageshaelfte(const QString& t, qsizetype anfang, qsizetype ende);
// The hours of the day (0 to 23) an hour as said may mean: "acht" 8 or 20, "acht Uhr abends" 20,
// "15 Uhr" 15.
QSet<int> stundenDesTages(int gesagt, Tageshaelfte haelfte);

} // namespace TonStufe2
