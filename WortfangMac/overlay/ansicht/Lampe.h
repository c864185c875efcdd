#pragma once

#include "diktat/MacDiktatPhase.h"

#include <QWidget>

#include <optional>

class Uebergang;
class Uhr;

// The status lamp: a circle of 7 points in the colour of the displayed phase, ringed while
// recording and swelling with the input level; beside it, shifted past the lamp, the small mark of
// where the run's mode came from ("automatisch", "per Stimme"). Decorative; main thread.
class Lampe : public QWidget {
    Q_OBJECT
public:
    static constexpr int durchmesser = 7;
    static constexpr int markenAbstand = 11;
    static constexpr int markenBreite = 55;

    // The growth runs on `uhr`.
    explicit Lampe(Uhr& uhr, QWidget* parent = nullptr);

    void setPhase(const MacDiktatPhase& phase);
    // The scale to show; animated over 0.1 s unless `ruhig`.
    void setSkala(double skala, bool ruhig);
    void setMarke(const std::optional<QString>& marke);

    const MacDiktatPhase& phase() const { return m_phase; }
    double skala() const { return m_skala; }
    double zielSkala() const { return m_ziel; }

    // The lamp's scale: 1 outside a recording and during a discard question; while recording it
    // follows the level from 1 (-50 dB and below) to 1.35 (-5 dB and above).
    static double skalaFuer(const MacDiktatPhase& phase, float pegel, bool rueckfrage);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void kreisNeuMalen();

    MacDiktatPhase m_phase;
    double m_skala = 1.0;
    double m_ziel = 1.0;
    std::optional<QString> m_marke;
    Uebergang* m_wachstum;
};
