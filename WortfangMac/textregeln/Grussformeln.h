#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The closing at the end of a dictated e-mail ("vielen dank und viele grüße tom"): recognised and
// written in its proper form, and put back when the language model dropped it.
namespace PoliturNachbereitung {

// One row of the closing table: the normalised words and their written form.
struct Grussformel {
    QStringList woerter;
    QString schreibweise;
};

// The closing recognised at the end of a word list.
struct Dankesformel {
    std::optional<QString> formel; // the written closing with a thanks phrase before it; none when absent
    QString name;                  // the signer's name after the closing (capitalised), possibly empty
    qsizetype erster = 0;          // index of the first word that belongs to the closing (0 when none)

    friend bool operator==(const Dankesformel&, const Dankesformel&) = default;
};

// The closing table, in the order the rows are tried ("mit freundlichen grüßen" before "grüße").
const QList<Grussformel>& grussFormeln();

// Finds the closing in `woerter` (whitespace-separated pieces, punctuation attached): the first row
// of the table that occurs with at most three words of letters after it (its last such occurrence),
// with a thanks phrase ("vielen dank und", "danke") directly before it, unless the thanks end their
// own sentence ("vielen Dank. Mit freundlichen Grüßen"). A spoken "Komma" between the closing and
// the name is no part of the name.
Dankesformel dankesformel(const QStringList& woerter);

// The polished text with the dictated closing block appended (a blank line, the closing, the name
// on the next line) when the polished text has no closing of its own and does not end with the name.
QString grussformel(const QString& poliert, const QString& diktiert);

// Whether the text holds a closing word ("grüße", "regards", ...) or a closing abbreviation as a
// whole word ("lg", "vg", "mfg").
bool enthaeltGrussformel(const QString& text);

// A thanks phrase directly before the closing at index `index` of the normalised words: the written
// closing with it ("Vielen Dank und viele Grüße", "Danke, LG") and the index of its first word.
std::optional<std::pair<QString, qsizetype>> dankVorGruss(const QStringList& normalisiert, qsizetype index,
                                                          const QString& gruss);

} // namespace PoliturNachbereitung
