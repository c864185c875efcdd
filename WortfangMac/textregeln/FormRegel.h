#pragma once

#include "textregeln/Graphemfolge.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One deterministic formatting instruction of a user's style sentence: no punctuation, no
// exclamation marks, all lower case, no emojis, a fixed salutation line or closing greeting, short
// sentences, no filler phrases, numbers as digits or spelled out. A plain value; two rules are equal
// when kind and payload are equal. `StilVorgabe` collects them from a sentence and applies them by
// `rang`, so the character rules come last and also reach the salutation and the greeting.
//
// The transforms are pure functions from text to text and never fail; the tables are built once.
class FormRegel {
public:
    // In the order of the kinds; `rang` is the order of application.
    enum class Art : quint8 {
        keineSatzzeichen,    // drop ". , ; : ! ? …" (keep "?" when `fragezeichenBleibt`)          rang 10
        gruss,               // end the text with the closing greeting `text`                       rang 1
        anrede,              // begin the text with the salutation line `text`                      rang 0
        keineAusrufezeichen, // "!" becomes "." (or "?" in "?!")                                    rang 7
        keinePunkte,         // drop full stops and ellipses (not those of numbers and abbreviations) rang 8
        allesKlein,          // everything lower case                                               rang 9
        emojisWeg,           // remove emojis                                                       rang 6
        kurzeSaetze,         // split long sentences at ", und|dann|aber|weil …"                    rang 3
        keineFloskeln,       // remove filler phrases ("Ich hoffe, es geht dir gut.")               rang 2
        zahlenAlsZiffern,    // number words become digits                                          rang 4
        zahlenAusschreiben,  // 1 to 12 become words                                                rang 5
    };

    // A rule without payload. `keineSatzzeichen` made this way keeps no question marks.
    explicit FormRegel(Art art);
    static FormRegel keineSatzzeichen(bool fragezeichenBleibt);
    static FormRegel gruss(const QString& text);
    static FormRegel anrede(const QString& text);

    Art art() const { return m_art; }
    bool fragezeichenBleibt() const { return m_fragezeichenBleibt; }
    // The greeting or salutation; empty for the other kinds.
    const QString& text() const { return m_text; }
    int rang() const;

    // The transform of this rule; `sprache` (a language code) matters only to `zahlenAusschreiben`.
    QString anwenden(const QString& text, const QString& sprache) const;

    friend bool operator==(const FormRegel&, const FormRegel&) = default;

    // ---- Transforms ----
    static QString anredeSetzen(const QString& text, const QString& anrede);
    static QString grussSetzen(const QString& text, const QString& gruss);
    static QString floskelnEntfernen(const QString& text);
    static QString kurzeSaetzeBilden(const QString& text);
    static QString emojisEntfernen(const QString& text);
    static QString ausrufezeichenEntfernen(const QString& text);
    // Number words to digits ("zwei" -> "2", "dreiundzwanzig" -> "23"). "acht", "elf", "null", "eins"
    // and "one" only where a neighbour shows a number ("um acht", "elf Euro"); a run of number words
    // ("zwei tausend", "twenty one") stays as dictated rather than become a different number. Joined
    // by "und", number words are the value or values the number reader reads ("vier und zwanzig" ->
    // "24", "zwischen fünf und fünfzig" -> "zwischen 5 und 50"); a word a hyphen shortened takes the
    // ending of the full word ("drei- oder viertausend" -> "3000 oder 4000"), both ends of a range
    // are written alike ("ein bis zwei" -> "1 bis 2"), millions with a rest are one value
    // ("2.300.000"). What would read as another number once in digits stays as said: every sentence
    // of the result reads as the same numbers as before. "tausend Dank" and "hundert Dank" count
    // nothing and stay words.
    static QString zahlenAlsZiffern(const QString& text);
    // Standalone 1 to 12 spelled out in English ("en…") or German (where "1" stays a digit).
    static QString zahlenAusschreiben(const QString& text, const QString& sprache);

    // ---- Steps the transforms share ----
    // Blanks and tabs of each line folded to single blanks and trimmed; trailing line feeds and
    // blanks of the text dropped; leading empty lines kept.
    static QString leerraumGlaetten(const QString& text);
    // Drops the characters of `zeichen` (single UTF-16 units), except ". , :" between two numbers
    // and the full stop of an abbreviation; then `leerraumGlaetten`.
    static QString zeichenEntfernen(const QString& text, QStringView zeichen);
    // Whether the full stop at character `position` closes an abbreviation: a single letter (an
    // initial, "z.B.") or one of `abkuerzungen` directly before it.
    static bool istAbkuerzungspunkt(const Graphemfolge& zeichen, qsizetype position);
    // A line cut after every ". ! ? …" (or run of them) that a blank, a tab or the end follows.
    static QStringList saetzeTeilen(const QString& zeile);
    // Whether the text is a filler phrase, allowing two words after it or one before it.
    static bool istFloskel(const QString& text);
    // A closing line ("Viele Grüße", "Viele Grüße, Anna"): the written closing and the name.
    struct Grusszeile {
        QString formel;
        QString name;
    };
    static std::optional<Grusszeile> grusszeile(const QString& zeile);
    // A short line that can only be a signer's name ("Anna", "Hans-Peter Müller").
    static bool istNamenszeile(const QString& zeile);
    // The lines before `index`, without trailing blank lines, joined by line feeds.
    static QString grussEntfernen(const QStringList& zeilen, qsizetype index);
    // Body, a blank line, greeting and name (each part only when not empty).
    static QString grussAnhaengen(const QString& rumpf, const QString& name, const QString& gruss);
    // The part of a sentence before a position / after it, up to the nearest sentence end or line break.
    static QString satzRestVor(const QString& text);
    static QString satzAnfangNach(const QString& text);
    // Whether the text's first (or second) normalised word is a pronoun or article.
    static bool beginntMitPronomen(const QString& text);

    // A word of the number rules: a run of letters and where it lies (UTF-16 offsets).
    struct Zahltoken {
        QString text;
        qsizetype anfang = 0;
        qsizetype ende = 0;
    };
    // Whether token `index` stands in a numeric context: announced by the word before it ("um",
    // "Kapitel") or a number word, followed by a number, "%" or "€", a unit or a number word, or
    // preceded by a number (across blanks and commas).
    static bool zahlKontext(const QList<Zahltoken>& tokens, qsizetype index, const QString& text);

    // ---- Tables ----
    static QStringView satzzeichen();  // . , ; : ! ? …
    static QStringView punktzeichen(); // . …
    static const QSet<QString>& abkuerzungen();
    static const QStringList& floskeln();
    static const QList<std::pair<QString, QString>>& satzKonjunktionen(); // conjunction, opener
    static const QSet<QString>& satzanfangsPronomen();
    static const QHash<QString, int>& zahlwoerter();
    static const QSet<QString>& mehrdeutigeZahlwoerter();
    static const QSet<QString>& zahlVorwoerter();
    static const QSet<QString>& zahlEinheiten();
    static const QHash<QString, std::pair<QString, QString>>& ausschreibWoerter(); // German, English

private:
    FormRegel(Art art, bool fragezeichenBleibt, QString text);

    Art m_art;
    bool m_fragezeichenBleibt = false;
    QString m_text;
};
