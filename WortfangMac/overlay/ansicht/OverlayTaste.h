#pragma once

#include "overlay/ansicht/OverlayKnopf.h"

// The overlay's key cap (the style `WerkbankTastenstil` of the overlay, not the settings kit's):
// a light face with rounded corners (radius 2) and a 1-point border, 8 points of room either side,
// standing on its edge 1 point below; pressed, the face moves down onto the edge. Inside the
// display window (`imFenster`) it keeps its light look in the dark appearance. Main thread.
class OverlayTaste : public OverlayKnopf {
    Q_OBJECT
public:
    OverlayTaste(const QString& titel, int hoehe, qreal schriftgroesse, bool imFenster, QWidget* parent = nullptr);

    int hoehe() const { return m_hoehe; }
    bool imFenster() const { return m_imFenster; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    int m_hoehe;
    bool m_imFenster;
};
