#pragma once

#include <QString>

class UserDefaults;

// Once per installation, gives an existing installation the defaults it had before they changed
// (transcript files on, mode "ai_prompt", browser-tab detection on); a fresh one keeps the new ones.
namespace Werksvorgaben {

// "verlauf.json" in the data folder; creates nothing.
QString verlaufURL();
// The history file exists, or "macMotor", "macMikrofonUID" or "onboardingErledigt" holds a value.
bool istBestandsinstallation(const UserDefaults& speicher, const QString& verlaufDatei);
// Applies the once-flags; returns whether this is an existing installation (for the start-up).
bool anwenden(UserDefaults& speicher, const QString& verlaufDatei);
// The result of the last `anwenden` in this process.
bool bestand();

} // namespace Werksvorgaben
