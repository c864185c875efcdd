#pragma once

#include "einstellungen/Anbindungen.h"
#include "einstellungen/SprachmodellAusweg.h"

#include <QDateTime>

#include <functional>
#include <optional>

class AppleModellStatus;
class Arbeitsflaeche;
class Autostart;
class Bedienungshilfen;
class Dialoge;
class Fenstermenue;
class Klangspieler;
class KuerzelKonflikt;
class Kurzbefehle;
class MacDiktatController;
class MacSprachStand;
class Mikrofonzugang;
class Uhr;
class WhisperMac;
class WortfangUpdater;

// What the settings tabs read, observe and call: the shared objects of the other subsystems, the
// platform pieces and the entry points of `Anbindungen`. `system()` gives the application's; the
// widget library adds its dialogs; tests build one on doubles. The pointed-to objects outlive every
// tab made with it. Main thread.
struct EinstellungsUmgebung {
    MacDiktatController* controller = nullptr;
    AppleModellStatus* appleStatus = nullptr;
    WhisperMac* whisper = nullptr;
    MacSprachStand* sprachStand = nullptr;
    KuerzelKonflikt* konflikt = nullptr;
    Kurzbefehle* kurzbefehle = nullptr;
    WortfangUpdater* updater = nullptr;
    Mikrofonzugang* mikrofone = nullptr;
    Bedienungshilfen* bedienungshilfen = nullptr;
    Autostart* autostart = nullptr;
    Klangspieler* klang = nullptr;
    Dialoge* dialoge = nullptr;
    Arbeitsflaeche* arbeitsflaeche = nullptr;
    Uhr* uhr = nullptr;
    // The tray menu's entries the window offers while no tray host shows the menu.
    Fenstermenue* fenstermenue = nullptr;
    Anbindungen anbindungen;

    // A model file the user has, taken as the speech model or a Whisper model.
    std::function<QCoro::Task<SprachmodellAusweg::Ergebnis>(QString pfad)> modellUebernehmen;
    std::function<void()> kuerzelPruefen;              // the full shortcut-conflict check
    std::function<void()> flagsAbrufen;                // one fetch of the remote flags, not awaited
    std::function<void()> beenden;                     // quits the application
    std::function<std::optional<QDateTime>()> bauZeit; // the executable's modification time

    static EinstellungsUmgebung system();
};
