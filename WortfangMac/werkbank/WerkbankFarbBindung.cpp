/*
 * Writes a resolved colour into one role of a widget's palette and repeats that whenever the
 * answer may change: on creation, when the application's appearance flips, when the widget gets a
 * new parent, and when a forced appearance calls it from outside. Each binding is a child object
 * of its widget, which is also how existing ones are found.
 */
#include "werkbank/WerkbankFarbBindung.h"

#include "erscheinung/Erscheinungsbild.h"
#include "werkbank/WerkbankAussehen.h"

#include <QEvent>
#include <QWidget>

WerkbankFarbBindung::WerkbankFarbBindung(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe,
                                         const Farbe& gesperrt)
    : QObject(widget)
    , m_widget(widget)
    , m_rolle(rolle)
    , m_farbe(farbe)
    , m_gesperrt(gesperrt)
{
    connect(&Erscheinungsbild::shared(), &Erscheinungsbild::geaendert, this, &WerkbankFarbBindung::anwenden);
    // A new ancestor may force another appearance.
    widget->installEventFilter(this);
    anwenden();
}

bool WerkbankFarbBindung::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == m_widget && ereignis->type() == QEvent::ParentChange)
        anwenden();
    // The event is only observed; the base returns false, so the widget still receives it.
    return QObject::eventFilter(objekt, ereignis);
}

void WerkbankFarbBindung::binden(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe)
{
    binden(widget, rolle, farbe, farbe);
}

void WerkbankFarbBindung::binden(QWidget* widget, QPalette::ColorRole rolle, const Farbe& farbe, const Farbe& gesperrt)
{
    // One binding per role: a later one replaces the earlier.
    for (WerkbankFarbBindung* alt : widget->findChildren<WerkbankFarbBindung*>(Qt::FindDirectChildrenOnly)) {
        // Deleting at once ends its connection and event filter, so it can't write the old colour
        // again. The loop runs over a separate list, which the deletion leaves intact.
        if (alt->m_rolle == rolle)
            delete alt;
    }
    new WerkbankFarbBindung(widget, rolle, farbe, gesperrt);
}

void WerkbankFarbBindung::anwenden()
{
    // Starting from the current palette keeps the roles that other bindings have set.
    QPalette palette = m_widget->palette();
    const QColor farbe = WerkbankAussehen::farbe(m_widget, m_farbe);
    for (QPalette::ColorGroup gruppe : {QPalette::Active, QPalette::Inactive})
        palette.setColor(gruppe, m_rolle, farbe);
    palette.setColor(QPalette::Disabled, m_rolle, WerkbankAussehen::farbe(m_widget, m_gesperrt));
    m_widget->setPalette(palette);
}

#include "moc_WerkbankFarbBindung.cpp"
