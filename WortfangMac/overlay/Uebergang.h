#pragma once

#include <QEasingCurve>
#include <QObject>

#include <chrono>
#include <memory>

class Uhr;
class Wecker;

// A value that moves from one number to another over a time along a rising easing curve, on the
// overlay's clock. It wakes only when the value has moved by a visible step since it last
// reported (the caller says how large a step is visible) and no sooner than a display frame after
// the last report, except that the end is reported on time; so a small change costs a few wake-ups
// instead of one per display frame. At rest no timer runs. Main thread.
class Uebergang : public QObject {
    Q_OBJECT
public:
    // The shortest time between two reports: one frame of a 60 Hz display.
    static constexpr std::chrono::milliseconds bildabstand{16};

    explicit Uebergang(Uhr& uhr, QObject* parent = nullptr);
    ~Uebergang() override;

    void setDauer(std::chrono::milliseconds dauer) { m_dauer = dauer; }
    void setKurve(const QEasingCurve& kurve) { m_kurve = kurve; }
    // The smallest change worth a report; a report comes at the end in any case.
    void setSchritt(double schritt) { m_schritt = schritt; }

    // Starts from `von` (reported as it is now, without a wake-up) towards `bis`.
    void starten(double von, double bis);
    void anhalten();
    bool laeuft() const;
    double wert() const { return m_wert; }

    // Where the curve stands at `fortschritt` (0..1) between `von` and `bis`.
    double wertBei(double fortschritt) const;
    // The earliest progress after `fortschritt` at which the value lies `schritt` further on
    // towards the end; 1 when it gets there no sooner.
    double naechsterFortschritt(double fortschritt) const;

Q_SIGNALS:
    void wertGeaendert(double wert);

private:
    void weiter();
    void planen(std::chrono::nanoseconds jetzt);

    Uhr& m_uhr;
    std::unique_ptr<Wecker> m_wecker;
    std::chrono::milliseconds m_dauer{250};
    QEasingCurve m_kurve{QEasingCurve::Linear};
    double m_schritt = 0.0;
    double m_von = 0.0;
    double m_bis = 0.0;
    double m_wert = 0.0;
    std::chrono::nanoseconds m_beginn{};
};
