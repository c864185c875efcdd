#pragma once

#include "audio/WhisperModellKarte.h"
#include "einstellungen/OnboardingZeile.h"
#include "politur/MacMotor.h"

#include <QList>
#include <QString>

#include <optional>

class WhisperMac;

// The Whisper card of the engine tab: one row per downloadable model with its badge, buttons and
// progress line, the card's status, and its footer, all derived from the Whisper engine's published
// state and the chosen engine at the moment of asking. Main thread.
namespace WhisperKarten {

struct Zeile {
    enum class Abzeichen { keins, aktiv, gewaehlt, geladen };
    enum class Fortschritt { keiner, balken, vorbereitung };

    WhisperModellKarte karte;
    bool vorhanden = false;
    bool gewaehlt = false;
    bool aktiv = false; // on disk, chosen, and Whisper is the engine
    bool laedt = false; // downloading or being loaded: no buttons
    Abzeichen abzeichen = Abzeichen::keins;
    bool ladenUndAuswaehlen = false;
    bool auswaehlen = false;
    bool loeschen = false;
    Fortschritt fortschritt = Fortschritt::keiner;
    double anteil = 0.0; // 0 to 1, with the bar

    friend bool operator==(const Zeile&, const Zeile&) = default;
};

QList<Zeile> zeilen(const WhisperMac& whisper, MacMotor motor);
Zeile zeile(const WhisperModellKarte& karte, const WhisperMac& whisper, MacMotor motor);
OnboardingZeile::Stand stand(const WhisperMac& whisper, MacMotor motor);
// "Lädt … 42 %" for a fraction, truncated towards zero.
QString ladeFortschrittText(double anteil);
QString vorbereitungsText();
QString abzeichenText(Zeile::Abzeichen abzeichen);
QString fussnote(const WhisperMac& whisper);

} // namespace WhisperKarten
