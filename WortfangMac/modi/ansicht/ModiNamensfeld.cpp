/*
 * Extends a line edit with an underline that fades and a label laid over the text. Typing leaves
 * through `bearbeitet`, and the owner's answer comes back through setzen(), which keeps the cursor
 * in place. The widget doesn't decide when the label shows: it reports each focus change and waits
 * for setUeberlagerung().
 */
#include "modi/ansicht/ModiNamensfeld.h"

#include "erscheinung/Farbpalette.h"
#include "modi/ansicht/ModiUeberblendung.h"
#include "werkbank/Text.h"
#include "werkbank/WerkbankAussehen.h"

#include <QLabel>
#include <QPainter>

ModiNamensfeld::ModiNamensfeld(QWidget* parent)
    : QLineEdit(parent)
    , m_linie(new ModiUeberblendung(this, 0.0, [this](qreal) { update(); }))
    , m_ueberlagerung(new QLabel(this))
{
    setFrame(false);
    setFont(WerkbankAussehen::schrift(10, QFont::DemiBold));
    setTextMargins(0, 0, 0, 3);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    m_ueberlagerung->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ueberlagerung->hide();
    // textEdited, unlike textChanged, stays silent on setText(), so a value written by setzen()
    // isn't reported back as typing.
    connect(this, &QLineEdit::textEdited, this, &ModiNamensfeld::bearbeitet);
    connect(this, &QLineEdit::editingFinished, this, [this] { Q_EMIT fertig(text()); });
    WerkbankAussehen::nachfuehren(this);
}

void ModiNamensfeld::setzen(const QString& wert)
{
    if (wert == text())
        return;
    // What comes back may be what was typed, upper-cased, where one letter can become two ("ß"
    // becomes "SS"): the cursor stays after the typed letters, wherever they now end.
    int position = cursorPosition();
    // With "maß" typed and the cursor at 3, the part before it becomes "MASS"; if the new value
    // starts with that, the cursor goes to 4.
    if (const QString davorGross = text().left(position).toUpper(); wert.startsWith(davorGross))
        position = int(davorGross.size());
    setText(wert);
    // setText() leaves the cursor at the end, so it is put back, held within a value that may be
    // shorter than before.
    setCursorPosition(std::min<int>(position, int(wert.size())));
}

void ModiNamensfeld::setWirkt(bool wirkt)
{
    if (wirkt == m_wirkt)
        return;
    m_wirkt = wirkt;
    m_linie->ziel(wirkt ? 1.0 : 0.0);
}

void ModiNamensfeld::setUeberlagerung(const std::optional<QString>& text, bool kraeftig)
{
    if (!text) {
        m_ueberlagerung->hide();
        return;
    }
    Text::werkbankEtikett(m_ueberlagerung, *text, 10, kraeftig ? Farbpalette::tinte() : Farbpalette::etikett());
    m_ueberlagerung->adjustSize();
    // The 3 points are the text margin at the bottom: at height 30 and label height 15 the label
    // sits at y = 6.
    m_ueberlagerung->move(0, (height() - 3 - m_ueberlagerung->height()) / 2);
    m_ueberlagerung->show();
}

bool ModiNamensfeld::ueberlagerungSichtbar() const
{
    // isHidden() asks about the label's own state, so the answer holds even while the window isn't
    // shown.
    return !m_ueberlagerung->isHidden();
}

void ModiNamensfeld::focusInEvent(QFocusEvent* ereignis)
{
    QLineEdit::focusInEvent(ereignis);
    Q_EMIT fokusGeaendert();
}

void ModiNamensfeld::focusOutEvent(QFocusEvent* ereignis)
{
    QLineEdit::focusOutEvent(ereignis);
    Q_EMIT fokusGeaendert();
}

void ModiNamensfeld::resizeEvent(QResizeEvent* ereignis)
{
    QLineEdit::resizeEvent(ereignis);
    m_ueberlagerung->move(0, (height() - 3 - m_ueberlagerung->height()) / 2);
}

void ModiNamensfeld::paintEvent(QPaintEvent* ereignis)
{
    QLineEdit::paintEvent(ereignis);
    const qreal linie = m_linie->wert();
    if (linie <= 0.0)
        return;
    QPainter maler(this);
    QColor farbe = WerkbankAussehen::farbe(this, Farbpalette::tinte());
    farbe.setAlphaF(float(farbe.alphaF() * linie));
    maler.fillRect(QRect(0, height() - 1, width(), 1), farbe);
}

#include "moc_ModiNamensfeld.cpp"
