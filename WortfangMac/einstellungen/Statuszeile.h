#pragma once

#include "audio/AppleModellStatus.h"
#include "audio/CloudErreichbarkeit.h"
#include "einstellungen/Schluessellage.h"
#include "einstellungen/WhisperLage.h"
#include "politur/MacMotor.h"

#include <QString>

#include <optional>
#include <utility>

// The shared status vocabulary of the settings tabs, the onboarding and the menu: the states of a
// status row, whether the chosen engine can dictate now, which jobs the stored key serves, and the
// interface's quotation marks. The row's widget is StatuszeileAnsicht. Main thread.
class Statuszeile {
public:
    // The mark of a row: done, in progress, needs attention, not set up.
    enum class Stand { gut, laeuft, problem, offen };
    // The spoken name of a state: "Erledigt", "Läuft", "Problem", "Offen".
    static QString bezeichnung(Stand stand);

    // Why an engine cannot dictate now; only ever `laeuft` or `problem`.
    struct Bereitschaft {
        Stand stand = Stand::laeuft;
        QString text;
        friend bool operator==(const Bereitschaft&, const Bereitschaft&) = default;
    };

    // What the readiness reads: the on-device model's state, the Whisper engine, the stored keys.
    struct Motorlage {
        AppleModellStatus::Zustand apple;
        WhisperLage whisper;
        Schluessellage schluessel;
        // The last cloud request got no answer; read from the shared record wherever a lage is made.
        bool cloudUnerreichbar = CloudErreichbarkeit::shared().zuletztUnerreichbar();
        // The shared objects and the secret store now.
        static Motorlage aktuell();
        // The shared objects now, with keys already read.
        static Motorlage mit(const Schluessellage& schluessel);
    };

    // None when the engine is ready; reads the shared objects and the secret store.
    static std::optional<Bereitschaft> motorBereitschaft(MacMotor motor);
    static std::optional<Bereitschaft> motorBereitschaft(MacMotor motor, const Motorlage& lage);

    // The sentence that says which jobs the stored key serves.
    static QString schluesselText();
    static QString schluesselText(const Schluessellage& lage);

    // The opening and closing quotation marks of the interface language (German: „ and “),
    // computed once; „ and “ when the locale defines none. The rule itself lives with the
    // interface language (Anzeigesprache), where the layers below the settings reach it too.
    static const std::pair<QString, QString>& uiAnfuehrung();
    // `text` between those marks.
    static QString angefuehrt(const QString& text);
};
