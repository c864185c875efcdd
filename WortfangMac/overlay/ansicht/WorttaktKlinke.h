#pragma once

#include <QWidget>

// The word beat: four teal squares of 4 x 4 points whose light moves one step to the right with
// every beat of `OverlayZustand::pulsTakt`, the squares before it fading behind. Decorative; main
// thread.
class WorttaktKlinke : public QWidget {
    Q_OBJECT
public:
    explicit WorttaktKlinke(QWidget* parent = nullptr);

    int takt() const { return m_takt; }
    void setTakt(int takt);

    // The opacity of square `index` (0..3) at a beat.
    static double deckkraft(int takt, int index);

    QSize sizeHint() const override { return QSize(22, 4); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    int m_takt = 0;
};
