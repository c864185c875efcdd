#pragma once

#include "erscheinung/Farbe.h"

#include <QObject>
#include <QPalette>

class QWidget;

// Keeps one palette role of a widget (e.g. the text of a QLabel) on a palette colour, for the
// widget's appearance, also after the appearance changes. A child of the widget; dies with it.
class WerkbankFarbBindung : public QObject {
    Q_OBJECT
public:
    static void binden(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe);
    // As above, with another colour for the disabled state (e.g. the faint ink for disabled text).
    static void binden(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe, const Farbe& gesperrt);

    void anwenden();

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    WerkbankFarbBindung(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe, const Farbe& gesperrt);

    QWidget* m_widget;
    QPalette::ColorRole m_rolle;
    Farbe m_farbe;
    Farbe m_gesperrt;
};
