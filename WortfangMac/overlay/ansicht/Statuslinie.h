#pragma once

#include <QWidget>

class EinzeilenText;
class FensterTextknopf;
class Lampe;
class OverlayZustand;
class Satzanzeige;
class WorttaktKlinke;
class Zeitanzeige;

// The status line of the display: on the left the lamp with the mode's source, the mode's name and
// the time display; in the middle the sentence; on the right the word beat and the "Verwerfen"
// button. At least 34 points high. The overlay view fills it. Main thread.
class Statuslinie : public QWidget {
    Q_OBJECT
public:
    static constexpr int linksBreite = 66;
    static constexpr int rechtsBreite = 54;

    explicit Statuslinie(OverlayZustand& zustand, QWidget* parent = nullptr);

    Lampe* lampe() const { return m_lampe; }
    EinzeilenText* modusEtikett() const { return m_modus; }
    Zeitanzeige* zeit() const { return m_zeit; }
    Satzanzeige* satz() const { return m_satz; }
    WorttaktKlinke* worttakt() const { return m_worttakt; }
    FensterTextknopf* verwerfen() const { return m_verwerfen; }

private:
    Lampe* m_lampe;
    EinzeilenText* m_modus;
    Zeitanzeige* m_zeit;
    Satzanzeige* m_satz;
    WorttaktKlinke* m_worttakt;
    FensterTextknopf* m_verwerfen;
};
