#pragma once

#include <QWidget>

// The ruler of a section header: a 1-point line across the whole width and, hanging from it, a
// 1-point tick every 10 points from the left edge (width ÷ 10 ticks, 3 points long). 4 points high;
// takes all the width it is offered.
class WerkbankSkala : public QWidget {
    Q_OBJECT
public:
    static constexpr int hoehe = 4;
    static constexpr int teilung = 10;

    explicit WerkbankSkala(QWidget* parent = nullptr);

    // How many ticks a ruler of this width shows.
    static int striche(int breite) { return breite > 0 ? breite / teilung : 0; }

    QSize sizeHint() const override { return QSize(0, hoehe); }
    QSize minimumSizeHint() const override { return QSize(0, hoehe); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};
