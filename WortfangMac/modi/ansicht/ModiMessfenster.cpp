/*
 * Shows one text in a label inside a scroll area and paints the display around it. setzen() takes
 * text and grey state; a changed grey state sets a target for m_grau, whose callback runs
 * farbeAnwenden() to mix the label's colour from the current value. The scroll area, its viewport
 * and the label paint no background, so what paintEvent() draws stays visible behind the text.
 * Keys arrive at the outer widget, which passes the scrolling ones on to the scroll bar.
 */
#include "modi/ansicht/ModiMessfenster.h"

#include "erscheinung/Farbpalette.h"
#include "modi/ansicht/ModiUeberblendung.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFokus.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

ModiMessfenster::ModiMessfenster(QWidget* parent)
    : QWidget(parent)
    , m_rollbereich(new QScrollArea(this))
    , m_text(new QLabel(this))
    , m_grau(new ModiUeberblendung(this, 1.0, [this](qreal) { farbeAnwenden(); }))
{
    setFixedHeight(hoehe);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(11, 9, 11, 8);
    stapel->addWidget(m_rollbereich);

    m_text->setFont(WerkbankAussehen::schrift(11));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_rollbereich->setWidget(m_text);
    // The label follows the width of the viewport, so its text wraps there; with the horizontal
    // bar switched off, wider content could not be reached.
    m_rollbereich->setWidgetResizable(true);
    // The scroll area makes its content opaque; the display shows through here.
    m_text->setAutoFillBackground(false);
    m_rollbereich->setFrameShape(QFrame::NoFrame);
    m_rollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rollbereich->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_rollbereich->setAutoFillBackground(false);
    m_rollbereich->viewport()->setAutoFillBackground(false);
    // The display is the Tab stop, not its scroll area: it marks the focus, and its arrow and page
    // keys scroll a long result.
    m_rollbereich->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::TabFocus);

    // The starting colour has to be set here: m_istGrau begins as true and m_grau at 1.0, so a
    // first setzen() with grey returns before it starts any fade.
    farbeAnwenden();
}

void ModiMessfenster::keyPressEvent(QKeyEvent* ereignis)
{
    switch (ereignis->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // The scroll bar handles the key itself, so step and page sizes are its own; it gets the
        // event although it never holds the focus.
        QCoreApplication::sendEvent(m_rollbereich->verticalScrollBar(), ereignis);
        return;
    default:
        QWidget::keyPressEvent(ereignis);
    }
}

void ModiMessfenster::setzen(const QString& text, bool grau)
{
    if (text != m_text->text())
        m_text->setText(text);
    // Text and grey state are compared separately: a new text in the same state appears without a
    // fade.
    if (grau == m_istGrau)
        return;
    m_istGrau = grau;
    m_grau->ziel(grau ? 1.0 : 0.0);
}

QString ModiMessfenster::text() const
{
    return m_text->text();
}

void ModiMessfenster::farbeAnwenden()
{
    // The display keeps its colours in both appearances.
    const QColor farbe =
        WerkbankAussehen::mischen(Farbpalette::blasenText().hell, Farbpalette::blasenTextLeise().hell, m_grau->wert());
    QPalette p = m_text->palette();
    // All three groups get the colour, so the text looks the same in an inactive window or a
    // disabled widget.
    for (QPalette::ColorGroup gruppe : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(gruppe, QPalette::WindowText, farbe);
    m_text->setPalette(p);
}

void ModiMessfenster::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const QRectF rahmen(rect());
    const QPainterPath form = WerkbankAussehen::abgerundet(rahmen);
    maler.fillPath(form, WerkbankAussehen::farbe(this, Farbpalette::blasenGrund()));

    // Inner shadow, 3 points soft and 1 point down: fading lines along the inside of the edge.
    maler.save();
    maler.setClipPath(form);
    const QColor schatten = WerkbankAussehen::farbe(this, Farbpalette::blasenSchatten());
    for (int i = 0; i < 3; ++i) {
        QColor c = schatten;
        // The three lines get 3/6, 2/6 and 1/6 of the shadow's own alpha, from the edge inwards.
        c.setAlphaF(float(schatten.alphaF() * (3 - i) / 6.0));
        maler.setPen(QPen(c, 1));
        maler.setBrush(Qt::NoBrush);
        // The extra point at the top and bottom moves each line down. For i = 0 the lower line
        // falls outside the form and the clip removes it, so the shadow is heavier at the top.
        maler.drawPath(WerkbankAussehen::abgerundet(rahmen.adjusted(0.5 + i, 1.5 + i, -0.5 - i, 0.5 - i)));
    }
    maler.restore();

    WerkbankAussehen::randInnen(maler, rahmen, WerkbankAussehen::eckRadius,
                                WerkbankAussehen::farbe(this, Farbpalette::blasenLicht()));
    const QColor punkt = WerkbankAussehen::farbe(this, Farbpalette::blasenKante());
    maler.setPen(Qt::NoPen);
    maler.setBrush(punkt);
    const qreal r = 1.5;
    // Centres lie 6.5 points from the edges, which leaves 5 points clear; at a height of 168 the
    // lower dots sit at y = 161.5.
    const qreal einzug = 5 + r;
    for (const QPointF mitte :
         {QPointF(einzug, einzug), QPointF(rahmen.width() - einzug, einzug), QPointF(einzug, rahmen.height() - einzug),
          QPointF(rahmen.width() - einzug, rahmen.height() - einzug)})
        maler.drawEllipse(mitte, r, r);
    if (WerkbankFokus::zeigen(this))
        WerkbankFokus::ring(maler, rahmen, WerkbankAussehen::erscheinung(this));
}

#include "moc_ModiMessfenster.cpp"
