#pragma once

#include <QWidget>

#include <chrono>
#include <optional>

class QVariantAnimation;
class Uhr;

// The segmented level meter of the overlay: segments 4 points wide on a pitch of 6, teal, the top
// quarter amber, unlit ones dark; a peak marker that holds `spitzeHalten` and then falls with the
// level updates; going dark (`erlischt`) it drops the peak and fades within 0.2 s from its last
// deflection. Times from the overlay's clock. Decorative; main thread.
class BlasenPegel : public QWidget {
    Q_OBJECT
public:
    static constexpr int teilung = 6;
    static constexpr int segmentBreite = 4;
    static constexpr std::chrono::milliseconds erloschenDauer{200};

    explicit BlasenPegel(Uhr& uhr, QWidget* parent = nullptr);

    int hoehe() const { return m_hoehe; }
    void setHoehe(int hoehe);
    void setSpitze(std::chrono::milliseconds halten, double fallProSekunde);

    // A level update: the current level and the last deflection above 0.
    void setPegel(float pegel, float gehalten);
    void setErlischt(bool erlischt);

    // The lit fraction of the meter now (0..1).
    double pegelHoehe() const;
    double spitze() const { return m_spitze; }
    double erloschenAnteil() const { return m_erloschenAnteil; }
    // Not going dark right now.
    bool inRuhe() const;
    // The segment that carries the peak marker; none without one.
    std::optional<int> spitzenIndex() const;

    static int segmente(int breite);
    static bool istBernstein(int index, int anzahl);
    static double pegelHoehe(float pegel, float gehalten, bool erlischt, double erloschenAnteil);
    static std::optional<int> spitzenIndex(double spitze, double hoehe, int anzahl);

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* ereignis) override;
    void paintEvent(QPaintEvent* ereignis) override;

private:
    // What a paint shows: the lit segments and the segment carrying the peak marker.
    struct Bild {
        int an = 0;
        std::optional<int> spitze;
        friend bool operator==(const Bild&, const Bild&) = default;
    };
    Bild bild() const;
    // Where two pictures differ: the segments whose light changed and the peak marker's places.
    QRegion unterschied(const Bild& a, const Bild& b) const;
    std::chrono::nanoseconds jetzt() const;

    Uhr& m_uhr;
    int m_hoehe = 8;
    std::chrono::milliseconds m_halten{350};
    double m_fall = 0.6;
    float m_pegel = 0;
    float m_gehalten = 0;
    bool m_erlischt = false;
    double m_spitze = 0;
    std::optional<std::chrono::nanoseconds> m_spitzeSeit;
    std::optional<std::chrono::nanoseconds> m_letzterTakt;
    double m_erloschenAnteil = 1.0;
    QVariantAnimation* m_erloeschen;
};
