#pragma once

#include "textregeln/Bereich.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The rule-based polish around the language models lives in the namespace PoliturNachbereitung,
// spread over several files by topic. This file holds its record types, its character classes and
// the scanners that cut a text into pieces; the other steps build on them.
namespace PoliturNachbereitung {

// ---- Character classes of the polish, for one user-perceived character (its first scalar) ----

bool istZeilenumbruchZeichen(QStringView zeichen); // U+000A..U+000D, U+0085, U+2028, U+2029 (CR LF included)
bool istLeerraumZeichen(QStringView zeichen);      // White_Space, line breaks included
bool istBuchstabe(QStringView zeichen);            // Alphabetic
bool istZahlzeichen(QStringView zeichen);          // any numeric type (digits, ½, ²)

// ---- Records ----

// A piece of dictation cut at spoken end words, with the mark those words asked for: "?", "!",
// "\n" (new line), "\n\n" (new paragraph), several of them in a row, or "".
struct Segment {
    QString text;
    QString abschluss;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// A sentence (or the part of a line before its break) and the whitespace after it. Joining every
// text and trenner of a list gives the source text back exactly.
struct Satzstueck {
    QString text;
    QString trenner;
    friend bool operator==(const Satzstueck&, const Satzstueck&) = default;
};

// ---- Scanners ----

// Sentences end at ". ! ? …" (with closing marks and brackets after them) before whitespace or the
// end; not after a number ("am 3. Mai", "3.5") and not inside "z.B.". Line breaks always end a piece.
QList<Satzstueck> satzstuecke(const QString& text);

// Maximal runs of letters.
QList<Bereich> buchstabenLaeufe(const QString& text);
// Sentences without their end marks ". ! ? …" and line feeds; surrounding blanks kept.
QList<Bereich> saetze(const QString& text);
// Pieces between blanks and tabs (line breaks stay inside the pieces).
QList<Bereich> leerstellenStuecke(const QString& text);
// The pieces as strings.
QStringList stueckeVon(const QString& text, const QList<Bereich>& bereiche);

// The dictation cut at spoken end words ("neue Zeile", "Fragezeichen", "new paragraph", ...):
// one to six segments; the whole text as one segment when nothing or more than six would result.
// A mark the recogniser wrote right after an end word ("Fragezeichen.") gives way to the spoken
// one, and a piece that is only punctuation joins the segment before it. An end word that is the
// noun of a noun group ("ein großes Fragezeichen steht …") cuts nothing.
QList<Segment> segmente(const QString& text);

// The end words and their marks, in the order they are tried.
const QList<std::pair<QString, QString>>& segmentEndwoerter();

// Whether a new sentence starts after this character (none = the start of the text): after ". ! ? …"
// and line breaks, after an opening quotation mark or bracket, and after a list mark "-", "*", "•"
// that stands at the start of a line. `bisher` is the text written so far, ending with `zeichen`.
bool istZitatOderListenStueck(std::optional<QStringView> zeichen, const QString& bisher);
// The separator before the next word: "" at the start, after a line break or an opening mark; else " ".
QString endetMitOeffnendemZeichen(const QString& bisher);

} // namespace PoliturNachbereitung
