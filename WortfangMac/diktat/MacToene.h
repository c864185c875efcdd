#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Klangspieler;

// The dictation phase as the sounds see it; two `fehler` phases are equal only with equal texts.
struct Tonphase {
    enum class Fall { bereit, laedt, nimmtAuf, verarbeitet, fertig, fehler };
    Fall fall = Fall::bereit;
    QString meldung;

    friend bool operator==(const Tonphase&, const Tonphase&) = default;
};

// Short sounds for the moments of a dictation that happen without a look at the screen: recording
// started, text delivered, something went wrong. Listens to the controller's phase by itself once
// started; the switch and the volume are read at every sound. One shared instance, main thread.
class MacToene : public QObject {
    Q_OBJECT
public:
    static MacToene& shared();

    // Subscribes once: `aktuell` gives the phase now, played at once; every `geaendert` of `quelle`
    // reads it again. Consecutive equal phases are played once. Later calls do nothing.
    template <typename Quelle, typename Signal>
    void starten(Quelle* quelle, Signal geaendert, std::function<Tonphase()> aktuell)
    {
        if (m_abo)
            return;
        m_abo = connect(quelle, geaendert, this, [this, aktuell] { gesehen(aktuell()); });
        gesehen(aktuell());
    }

    // "toeneAktiv": on only when stored as the Boolean true.
    static bool aktiv();
    // "toeneLautstaerke": 0.5 when missing or not a number, else clamped to 0 to 1.
    static double lautstaerke();
    // The theme sound of a phase (recording: "message", done: "complete", error: "dialog-error").
    static std::optional<QString> klang(Tonphase::Fall fall);

    // Plays the sound of the phase when the switch is on.
    void spielen(Tonphase::Fall fall);

    // For tests: the player to use instead of the desktop's sound theme.
    void setSpieler(Klangspieler* spieler) { m_spieler = spieler; }

private:
    MacToene() = default;
    void gesehen(const Tonphase& phase);

    std::optional<QMetaObject::Connection> m_abo;
    std::optional<Tonphase> m_letzte;
    Klangspieler* m_spieler = nullptr;
};
