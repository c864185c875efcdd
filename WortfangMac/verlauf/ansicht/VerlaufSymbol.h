#pragma once

#include "erscheinung/Farbe.h"

#include <QWidget>

class QPainter;

// The few symbols of the history window, drawn in a palette colour that follows the appearance: a
// clock with a turning arrow (the empty list), a check mark and an exclamation mark in a circle
// (the word correction's live line), three dots (the "Mehr" menu). Main thread.
class VerlaufSymbol : public QWidget {
    Q_OBJECT
public:
    enum class Art { uhr, haken, ausruf, punkte };

    VerlaufSymbol(Art art, const Farbe& farbe, int groesse, QWidget* parent = nullptr);

    Art art() const { return m_art; }
    void setzen(Art art, const Farbe& farbe);

    static void malen(QPainter& maler, const QRectF& rahmen, Art art, const QColor& farbe);

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    Art m_art;
    Farbe m_farbe;
};
