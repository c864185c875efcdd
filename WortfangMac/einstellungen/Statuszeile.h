#pragma once

#include "politur/MacMotor.h"

#include <QString>

#include <optional>

#include <utility>

// Shared status vocabulary of the settings, the onboarding and the menu.
class Statuszeile {
public:
    // The opening and closing quotation marks of the interface language (German: „ and “),
    // computed once; „ and “ when the locale defines none.
    static const std::pair<QString, QString>& uiAnfuehrung();
    // `text` between those marks.
    static QString angefuehrt(const QString& text);
    // Why the engine cannot dictate now, in the words of the settings' status rows; none when it is
    // ready.
    static std::optional<QString> motorBereitschaft(MacMotor motor);
};
