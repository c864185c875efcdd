#pragma once

#include <QList>
#include <QString>

struct EigenerModus;
class MacDiktatController;

// Turns the user's pick of a mode into state: the global mode ("dictation_mode" and
// "eigener_modus_aktiv"), or, while a dictation runs and its mode may still change, only the
// running dictation's mode. Also the list of spokes the menu and the overlay show. Main thread;
// the settings are the standard domain, read at every call. The overloads without a controller
// use `MacDiktatController::shared()`.
namespace ModusRad {

// One mode as the menu and the overlay show it. `gedimmt`: the chosen polish route would not carry
// out the mode's style sentence; `hinweis` says why (empty when not dimmed).
struct Speiche {
    QString kennung; // "message", "email", "note", "ai_prompt", "raw" or a custom mode's id
    QString name;
    bool gedimmt = false;
    QString hinweis;
    friend bool operator==(const Speiche&, const Speiche&) = default;
};

// What the chosen polish route can do with a custom mode's style sentence: a cloud route (ChatGPT
// login or own key) carries out any sentence; the local model only what the text rules or its
// tone presets cover.
struct Politurlage {
    bool wolkeNutzbar = false;
    bool lokalVerfuegbar = false;
    // The route of the settings with the secret store and the remote flags, read now.
    static Politurlage aktuell();
};

// The four built-in text modes with their short names, then the custom modes (names in capitals)
// with their dimming. The overlay's mode chips.
QList<Speiche> grundSpeichen();
QList<Speiche> grundSpeichen(const Politurlage& lage);
// The base spokes with their names brought up to date, then "raw". The menu's modes.
QList<Speiche> speichen();
QList<Speiche> speichen(const Politurlage& lage);
// The spoke with the current name of its mode; the old name stays when the new one is empty.
Speiche speicheAktualisieren(const Speiche& speiche, const QList<EigenerModus>& eigene);

// Chooses a spoke. False when it became the running dictation's mode (for a custom mode the global
// settings are written as well); true otherwise (the global mode changed, or nothing happened).
bool waehlen(const QString& kennung, MacDiktatController& controller);
bool waehlen(const QString& kennung);

// The next mode of the "modusWeiter" cycle: for the running dictation while its mode may change,
// else the global one.
struct Wechsel {
    QString name; // display name of the new mode
    bool global;  // the global setting changed (not the running dictation's mode)
};
Wechsel weiter(MacDiktatController& controller);
Wechsel weiter();

// "message" -> "email" -> "note" -> "ai_prompt" -> "message"; any other mode goes to "message".
QString nachfolger(const QString& kennung);

// The hint of a custom mode whose sentence no route can carry out yet; the modes tab shows it too.
QString wegFehltText();

// "Standard: %1$@" when the automatic mode choice is to be mentioned, else "Modus: %1$@".
QString modusMeldung(const QString& name, bool automatikErwaehnen);

} // namespace ModusRad
