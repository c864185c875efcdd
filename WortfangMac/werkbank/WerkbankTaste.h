#pragma once

#include "werkbank/WerkbankTastenStil.h"

#include <QAbstractButton>

class QVariantAnimation;

// A push button in the look of WerkbankTastenStil; pressing and releasing move it with the
// palette's motion curve. Disabled it is drawn at 40 % and ignores clicks. Main thread.
class WerkbankTaste : public QAbstractButton {
    Q_OBJECT
public:
    explicit WerkbankTaste(const QString& beschriftung = QString(), QWidget* parent = nullptr);

    WerkbankTastenStil::Rolle rolle() const { return m_rolle; }
    void setRolle(WerkbankTastenStil::Rolle rolle);
    // 0 while up, 1 while held, in between while moving.
    qreal gedruecktStellung() const { return m_gedrueckt; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    void bewegen(bool unten);

    WerkbankTastenStil::Rolle m_rolle = WerkbankTastenStil::Rolle::keine;
    qreal m_gedrueckt = 0.0;
    QVariantAnimation* m_animation;
};
