#pragma once

#include <QString>

#include <utility>

// Shared status vocabulary of the settings, the onboarding and the menu. For now only the
// quotation marks of the interface language.
class Statuszeile {
public:
    // The opening and closing quotation marks of the interface language (German: „ and “),
    // computed once; „ and “ when the locale defines none.
    static const std::pair<QString, QString>& uiAnfuehrung();
    // `text` between those marks.
    static QString angefuehrt(const QString& text);
};
