#pragma once

#include <QObject>

#include <functional>

class QVariantAnimation;
class QWidget;

// A value that moves between 0 and 1 with the kit's motion curve (0.12 s) and hands each step to
// the widget that draws it; while the widget is hidden it jumps. Child of that widget.
class ModiUeberblendung : public QObject {
    Q_OBJECT
public:
    ModiUeberblendung(QWidget* widget, qreal anfang, std::function<void(qreal)> anwenden);

    qreal wert() const { return m_wert; }
    void ziel(qreal ziel);

private:
    QWidget* m_widget;
    qreal m_wert;
    std::function<void(qreal)> m_anwenden;
    QVariantAnimation* m_animation;
};
