/*
 * Tints the area behind a wrapped view and marks its edges in front of it. A widget paints before
 * its children, so the tint comes from the box's own `paintEvent`, while bar and border need a
 * separate child kept on top. That child is outside the layout: `resizeEvent` sizes it and
 * `childEvent` keeps it raised.
 */
#include "werkbank/WerkbankQuittung.h"

#include "werkbank/WerkbankAussehen.h"

#include <QChildEvent>
#include <QPainter>
#include <QVBoxLayout>

// What lies over the view: bar and border, transparent for the mouse.
class WerkbankQuittung::Ueberzug : public QWidget {
public:
    explicit Ueberzug(WerkbankQuittung* besitzer)
        : QWidget(besitzer)
        , m_besitzer(besitzer)
    {
        // Without this the overlay, which covers the whole box, would take the clicks meant for
        // the view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        WerkbankAussehen::nachfuehren(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter maler(this);
        const Farbe& f = m_besitzer->m_farbe;
        maler.fillRect(0, 0, balkenBreite, height(), WerkbankAussehen::farbe(this, f));
        maler.setPen(QPen(WerkbankAussehen::farbe(this, f.mitDeckkraft(0.34)), 1.0));
        maler.setBrush(Qt::NoBrush);
        // The pen is centred on its path: moved in by 0.5, the 1-point stroke covers 0 to 1
        // instead of being half cut off at the widget's edge.
        maler.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    WerkbankQuittung* m_besitzer;
};

WerkbankQuittung::WerkbankQuittung(QWidget* inhalt, const Farbe& farbe, QWidget* parent)
    : QWidget(parent)
    , m_inhalt(inhalt)
    , m_farbe(farbe)
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(0);
    stapel->addWidget(inhalt);
    // `childEvent` already runs for the view and for the overlay itself before this assignment,
    // which is why it tests the pointer for null.
    m_ueberzug = new Ueberzug(this);
    m_ueberzug->raise();
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankQuittung::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.fillRect(rect(), WerkbankAussehen::farbe(this, m_farbe.mitDeckkraft(0.10)));
}

void WerkbankQuittung::resizeEvent(QResizeEvent* ereignis)
{
    QWidget::resizeEvent(ereignis);
    if (m_ueberzug)
        m_ueberzug->setGeometry(rect());
}

void WerkbankQuittung::childEvent(QChildEvent* ereignis)
{
    QWidget::childEvent(ereignis);
    // Whatever is added later stays under the bar and the border.
    if (m_ueberzug && ereignis->added() && ereignis->child() != m_ueberzug && ereignis->child()->isWidgetType())
        m_ueberzug->raise();
}

#include "moc_WerkbankQuittung.cpp"
