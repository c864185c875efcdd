#pragma once

#include <QString>

#include <optional>

// The login item of the finished onboarding: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/wortfang.desktop) that starts the installed executable at login.
namespace OnboardingAutostart {

// $XDG_CONFIG_HOME/autostart (else ~/.config/autostart).
QString ordner();
// Writes the entry for `programm` into `ordner`, replacing an older one whole; none on success,
// else the reason.
std::optional<QString> eintragen(const QString& programm, const QString& ordner);
// The Exec value of a path: quoted and escaped as the desktop entry specification asks.
QString execWert(const QString& programm);

} // namespace OnboardingAutostart
