#pragma once

#include <QWidget>

// The tick scale over the level meter: ticks 1 x 2 points on a pitch of 27, brighter while the
// overlay processes with a calm display. Decorative; main thread.
class BlasenSkala : public QWidget {
    Q_OBJECT
public:
    static constexpr int teilung = 27;

    explicit BlasenSkala(QWidget* parent = nullptr);

    bool hell() const { return m_hell; }
    void setHell(bool hell);

    static int striche(int breite);

    QSize sizeHint() const override { return QSize(100, 2); }

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    bool m_hell = false;
};
