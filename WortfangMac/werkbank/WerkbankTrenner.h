#pragma once

#include <QWidget>

// A divider between the rows of a panel: a 1-point line across the full width with 3 points of
// space above and below.
class WerkbankTrenner : public QWidget {
    Q_OBJECT
public:
    static constexpr int abstand = 3;
    static constexpr int hoehe = 2 * abstand + 1;

    explicit WerkbankTrenner(QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(0, hoehe); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};
