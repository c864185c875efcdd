#pragma once

#include "erscheinung/Farbe.h"

#include <QWidget>

// The acknowledgement box around a view: the colour at 10 % behind it, a 4-point bar in the colour
// over its left edge and a square 1-point border at 34 % inside its edge. The view keeps its own
// spacing; callers give it their inset.
class WerkbankQuittung : public QWidget {
    Q_OBJECT
public:
    static constexpr int balkenBreite = 4;

    WerkbankQuittung(QWidget* inhalt, const Farbe& farbe, QWidget* parent = nullptr);

    QWidget* inhalt() const { return m_inhalt; }
    Farbe farbe() const { return m_farbe; }

protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void childEvent(QChildEvent* ereignis) override;

private:
    class Ueberzug;

    QWidget* m_inhalt;
    Farbe m_farbe;
    Ueberzug* m_ueberzug = nullptr;
};
