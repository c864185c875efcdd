#pragma once

#include <QAbstractButton>

// The add button of the custom modes: its label in 10-point semibold capitals with 1 point of
// letter spacing in the faint ink, 8 points in from the left, 30 points high over the full width
// of its slot, under a dashed rounded border (3 on, 3 off); the whole rectangle takes clicks.
class ModiAnlegenKnopf : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int hoehe = 30;

    explicit ModiAnlegenKnopf(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;
};
