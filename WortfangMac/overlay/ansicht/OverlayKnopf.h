#pragma once

#include <QAbstractButton>

class QVariantAnimation;

// What the overlay's buttons share: the pressed state runs from 0 (up) to 1 (held) with the
// palette's motion curve. Main thread.
class OverlayKnopf : public QAbstractButton {
    Q_OBJECT
public:
    explicit OverlayKnopf(QWidget* parent = nullptr);

    qreal gedruecktStellung() const { return m_gedrueckt; }

private:
    void bewegen(bool unten);

    qreal m_gedrueckt = 0.0;
    QVariantAnimation* m_animation;
};
