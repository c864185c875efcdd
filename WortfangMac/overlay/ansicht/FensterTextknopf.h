#pragma once

#include "erscheinung/Farbe.h"
#include "overlay/ansicht/OverlayKnopf.h"

// A text button inside the display window (style `FensterTextstil`): 10 points, medium, in its tone
// at rest and in the window's text colour while pressed; 2 points of room above and below, the
// whole padded rectangle takes clicks. It can be made invisible while keeping its place. Main
// thread.
class FensterTextknopf : public OverlayKnopf {
    Q_OBJECT
public:
    FensterTextknopf(const QString& titel, const Farbe& ton, QWidget* parent = nullptr);

    void setTon(const Farbe& ton);
    // Hidden (not shown, not enabled, not offered to screen readers), but still taking its room.
    void setVerborgen(bool verborgen);
    bool verborgen() const { return m_verborgen; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Farbe m_ton;
    bool m_verborgen = false;
};
