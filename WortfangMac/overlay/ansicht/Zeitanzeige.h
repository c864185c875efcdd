#pragma once

#include <QWidget>

#include <memory>

class OverlayZustand;
class Uebergang;
class Wecker;

// Elapsed time and word count of the run ("0:07 · 12") in a monospaced font of 10 points: counting
// every second on the overlay's clock while the recording clock runs (bright, semibold), else the
// frozen seconds (quiet, regular). Changing digits roll upwards unless the display is calm. Painted
// only when the text or its weight changes, and while digits roll. Main thread.
class Zeitanzeige : public QWidget {
    Q_OBJECT
public:
    explicit Zeitanzeige(OverlayZustand& zustand, QWidget* parent = nullptr);
    ~Zeitanzeige() override;

    QString text() const { return m_text; }
    bool zaehlt() const;
    // Digits are rolling right now.
    bool rollt() const { return m_roll < 1.0; }
    // Reads the state afresh (the view calls it on every change of the counters).
    void aktualisieren();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QFont schrift() const;

    OverlayZustand& m_zustand;
    QString m_text;
    QString m_vorher;
    // The text is shown in the counting weight and colour (as last read from the state).
    bool m_fett = false;
    double m_roll = 1.0;
    std::unique_ptr<Wecker> m_takt;
    Uebergang* m_rollen;
};
