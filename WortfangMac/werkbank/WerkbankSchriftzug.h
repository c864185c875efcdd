#pragma once

#include "erscheinung/Farbe.h"

#include <QWidget>

// One line of text in a palette colour, cut with an ellipsis when the space is too small. Used by
// the kit for titles and read-outs that must not wrap.
class WerkbankSchriftzug : public QWidget {
    Q_OBJECT
public:
    WerkbankSchriftzug(const QString& text, const QFont& schrift, const Farbe& farbe,
                       Qt::Alignment ausrichtung = Qt::AlignLeft | Qt::AlignVCenter, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QString m_text;
    Farbe m_farbe;
    Qt::Alignment m_ausrichtung;
};
