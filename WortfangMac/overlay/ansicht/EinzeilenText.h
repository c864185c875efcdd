#pragma once

#include "erscheinung/Farbe.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

// One line of text that shrinks its font down to a share of its size when the text does not fit,
// then cuts it at the end. Used by the overlay's labels that must stay on one line. Main thread.
class EinzeilenText : public QWidget {
    Q_OBJECT
public:
    EinzeilenText(const QFont& schrift, double mindestFaktor, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setFarbe(const Farbe& farbe);
    void setAusrichtung(Qt::Alignment ausrichtung);

    // The font the text is drawn in at a width: the given one, or smaller down to the factor.
    static QFont passend(const QFont& schrift, const QString& text, qreal breite, double mindestFaktor);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* ereignis) override;

private:
    QFont m_schrift;
    double m_mindestFaktor;
    QString m_text;
    std::optional<Farbe> m_farbe;
    Qt::Alignment m_ausrichtung = Qt::AlignLeft | Qt::AlignVCenter;
};
