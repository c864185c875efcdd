#pragma once

#include <QWidget>

class FensterTextknopf;
class Lampe;
class OverlayTaste;
class QLabel;
class Uhr;

// The discard question in place of the status line: the lamp, "Diktat verwerfen? (42 s
// aufgenommen)", and the buttons "Verwerfen ⎋" (discards at once) and "Weiter" (the recording goes
// on). At least 34 points high. Main thread.
class Rueckfragezeile : public QWidget {
    Q_OBJECT
public:
    explicit Rueckfragezeile(Uhr& uhr, QWidget* parent = nullptr);

    void setSekunden(int sekunden);

    Lampe* lampe() const { return m_lampe; }
    QString frage() const;
    FensterTextknopf* verwerfen() const { return m_verwerfen; }
    OverlayTaste* weiter() const { return m_weiter; }

private:
    Lampe* m_lampe;
    QLabel* m_frage;
    FensterTextknopf* m_verwerfen;
    OverlayTaste* m_weiter;
};
