#pragma once

#include "werkbank/WerkbankKippStil.h"

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch in the look of WerkbankKippStil. A click anywhere in its row flips the value;
// every change of the value, also one made in code, moves the knob with the palette's motion
// curve. Disabled it is drawn at 40 % and ignores clicks. Main thread.
class WerkbankKippschalter : public QAbstractButton {
    Q_OBJECT
public:
    explicit WerkbankKippschalter(const QString& beschriftung = QString(), QWidget* parent = nullptr);

    // Where the knob is drawn now, 0 (off) to 1 (on).
    qreal stellung() const { return m_stellung; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int breite) const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    // Every setChecked passes through one of these, also one made under a QSignalBlocker (as the
    // tabs set their switches from the settings), where `toggled` never comes: a click's change
    // through nextCheckState, any other through checkStateSet.
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void wertGeaendert(bool wert);

    qreal m_stellung = 0.0;
    QVariantAnimation* m_animation;
};
