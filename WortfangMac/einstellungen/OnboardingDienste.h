#pragma once

#include "diktat/MacDiktatPhase.h"
#include "diktat/Mikrofonzugang.h"
#include "einstellungen/Anbindungen.h"
#include "einstellungen/OnboardingZeile.h"
#include "einstellungen/SprachmodellAusweg.h"
#include "einstellungen/Systemeinstellungen.h"
#include "politur/MacMotor.h"

#include <QString>

#include <functional>
#include <optional>

class Bedienungshilfen;
class Dialoge;
class Fenstermenue;
class Kurzbefehle;
class MacDiktatController;
class Uhr;

// What the onboarding uses of the rest of the application, as pieces a test can replace. `system()`
// gives the application's own; every piece must be set.
struct OnboardingDienste {
    Uhr* uhr = nullptr;
    Mikrofonzugang* mikrofone = nullptr;
    Bedienungshilfen* bedienungshilfen = nullptr;
    MacDiktatController* controller = nullptr;
    // The shortcut store the page's recorder of "diktat" writes to.
    Kurzbefehle* kurzbefehle = nullptr;

    // Runs from a build folder or another disposable place rather than an installed copy.
    std::function<bool()> ausserhalbProgrammeOrdner;
    // The overlay's status line of a phase.
    std::function<QString(MacDiktatPhase::Fall)> statusText;
    // Why the engine cannot dictate now, with its status; none when it is ready.
    std::function<std::optional<OnboardingZeile>(MacMotor)> motorBereitschaft;
    // The hint of a taken dictation shortcut; none without a conflict.
    std::function<std::optional<QString>()> konfliktText;
    std::function<void()> nachbarnPruefen;
    // Runs the speech-model check of the dictation language (and its download when needed); ends
    // with none when the model is ready, else why not.
    std::function<QCoro::Task<std::optional<QString>>()> sprachmodellPruefen;
    // The speech model of the device recogniser could not be fetched.
    std::function<bool()> sprachmodellFehlt;
    // A model file the user has, taken as the speech model or a Whisper model.
    std::function<QCoro::Task<SprachmodellAusweg::Ergebnis>(QString pfad)> modellUebernehmen;
    // The test of a cloud key with its provider.
    std::function<QCoro::Task<SchluesselPruefung>(QString schluessel)> schluesselPruefen;
    // The file dialog; the widget library sets it when it makes the window.
    Dialoge* dialoge = nullptr;
    std::function<void(Systemeinstellungen::Bereich)> datenschutzOeffnen;
    // Starts a new copy that waits for this one and quits; none when launched, else why not.
    std::function<std::optional<QString>()> neustarten;
    // Registers the login item; none on success, else why not.
    std::function<std::optional<QString>()> autostartEintragen;
    // Opens the folder where an installed copy lives.
    std::function<void()> installationsOrdnerOeffnen;
    std::function<void()> beenden;
    // The tray menu's entries, which the window offers while no tray host shows the menu; whether one
    // does also decides what the closing notes say. None: as with a tray host.
    Fenstermenue* fenstermenue = nullptr;

    static OnboardingDienste system();
};
