#pragma once

#include "textregeln/Bereich.h"

#include <QFlags>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class RegexMatcher;
U_NAMESPACE_END

// One match of a `Muster`: the range of the whole match (group 0) and of each capture group, in
// UTF-16 code units of the searched text. A group that took no part has an invalid range.
class Treffer {
public:
    Bereich bereich(int gruppe = 0) const;
    QStringView in(QStringView text, int gruppe = 0) const { return bereich(gruppe).in(text); }
    qsizetype anfang() const { return bereich(0).anfang; }
    qsizetype ende() const { return bereich(0).ende(); }
    // Number of capture groups, group 0 not counted.
    int gruppen() const { return int(m_bereiche.size()) - 1; }

private:
    friend class Muster;
    QVarLengthArray<Bereich, 4> m_bereiche;
};

// A regular expression in ICU syntax (the syntax the text rules are written in: \b, \s, \p{..},
// look-around, (?i)), compiled once and shared read-only between threads. Every position is a
// UTF-16 offset into the QString, so ranges can be used with QString::mid/replace directly.
//
// A pattern that fails to compile is not an error to the caller: it finds nothing and replaces
// nothing, so the rule that uses it does nothing.
//
// Typical use, compiled once per process:
//     static const Muster komma(u"(\\p{Ll}+)\\s+komma"_s);
//     text = komma.ersetzen(text, u"$1,"_s);
// For patterns built from user data at run time use `Muster::gespeichert` (a bounded cache) and
// put literal user text through `Muster::maskieren`.
class Muster {
public:
    enum class Option : quint8 {
        grossKleinEgal = 0x1,  // case-insensitive (ICU full case folding)
        mehrzeilig = 0x2,      // ^ and $ at every line
        punktPasstAlles = 0x4, // . also matches line ends
    };
    Q_DECLARE_FLAGS(Optionen, Option)

    Muster();
    explicit Muster(const QString& quelle, Optionen optionen = {});

    bool gueltig() const;
    const QString& quelle() const;
    Optionen optionen() const;
    // ICU's name of the compile error; empty when valid.
    QString fehler() const;

    bool findet(QStringView text) const;
    // The first match that starts at or after `ab`.
    std::optional<Treffer> suchen(QStringView text, qsizetype ab = 0) const;
    // A match that begins at the start of the text (it need not reach the end).
    std::optional<Treffer> amAnfang(QStringView text) const;
    // A match of the whole text.
    std::optional<Treffer> ganz(QStringView text) const;
    // All non-overlapping matches, left to right.
    QList<Treffer> alle(QStringView text) const;
    // Visits the matches left to right while `weiter` returns true.
    void durchlaufen(QStringView text, const std::function<bool(const Treffer&)>& weiter) const;

    // Replaces every match by the template: "$1" inserts group 1, "\$" a literal dollar sign (the
    // template language of ICU and NSRegularExpression). A text without a match comes back as is.
    // `anzahl`, when given, receives the number of replaced matches.
    QString ersetzen(const QString& text, const QString& vorlage, qsizetype* anzahl = nullptr) const;
    // Replaces every match by `ersatz` taken literally.
    QString ersetzenWoertlich(const QString& text, const QString& ersatz, qsizetype* anzahl = nullptr) const;
    // Replaces every match by what `ersatz` computes from it (ranges refer to `text`).
    QString ersetzenMit(const QString& text, const std::function<QString(const Treffer&)>& ersatz,
                        qsizetype* anzahl = nullptr) const;

    // Escapes text so that it matches literally inside a pattern, also inside a [...] set. Blanks
    // stay blanks; letters and digits are never escaped.
    static QString maskieren(QStringView woertlich);
    // Escapes text so that a replacement template inserts it literally ("$" and "\").
    static QString vorlageMaskieren(QStringView woertlich);

    // A process-wide bounded cache of compiled patterns, for patterns assembled at run time (from
    // user rules, for instance). Safe to call from any thread.
    static std::shared_ptr<const Muster> gespeichert(const QString& quelle, Optionen optionen = {});

private:
    struct Daten;
    // Where a single match must lie: anywhere from a position on, at the start, or over all.
    enum class Verankerung : quint8 { ab, anfang, ganz };
    std::optional<Treffer> einTreffer(QStringView text, Verankerung verankerung, qsizetype ab = 0) const;
    static Treffer trefferAus(const icu::RegexMatcher& matcher);
    std::shared_ptr<const Daten> m_d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Muster::Optionen)
