#pragma once

#include <QWidget>

class OverlaySchatten;
class QGraphicsOpacityEffect;

// The instrument display in the middle of the overlay: a dark inset screen with four corner dots in
// a light bezel, like the read-out window of a device, holding any content. With `scharf` it marks an
// error by an amber strip at its leading edge. Its growth `stand` (0 collapsed into a narrow slot at
// its bottom edge, 1 full size) fades the content in over the last 40 %, scales the whole window
// about the middle of its bottom edge and grows its shadow. It draws a given state; the overlay view
// animates it. Main thread.
class BlasenFenster : public QWidget {
    Q_OBJECT
public:
    // The screen is exactly this wide; the bezel adds 3 points on every side.
    static constexpr int schirmBreite = 370;
    static constexpr int rahmenRand = 3;

    explicit BlasenFenster(QWidget* inhalt, QWidget* parent = nullptr);

    double stand() const { return m_stand; }
    void setStand(double stand);
    bool scharf() const { return m_scharf; }
    void setScharf(bool scharf);

    QWidget* inhalt() const { return m_inhalt; }
    // The content's opacity at a growth: invisible below 60 %, then fading in; NaN counts as 0.
    static double inhaltDeckkraft(double stand);
    // The scale of the whole window at a growth, horizontally and vertically.
    static QPointF skalierung(double stand);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void schattenStellen();

    QWidget* m_inhalt;
    double m_stand = 1.0;
    bool m_scharf = false;
    QGraphicsOpacityEffect* m_deckkraft;
    OverlaySchatten* m_wuchs;
};
