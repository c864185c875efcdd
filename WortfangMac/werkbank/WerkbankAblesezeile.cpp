/*
 * Builds the row once, in the constructor, from two labels and a horizontal layout. The width
 * policies decide who gives way: the title keeps its full width and the value takes the rest.
 * Colours go through bindings, so the row needs no repaint code of its own.
 */
#include "werkbank/WerkbankAblesezeile.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QLabel>

WerkbankAblesezeile::WerkbankAblesezeile(const QString& titel, const QString& wert, bool monospaced, QWidget* parent)
    : QWidget(parent)
    , m_titel(new QLabel(titel, this))
    , m_wert(new QLabel(wert, this))
{
    auto* reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(0);

    m_titel->setTextFormat(Qt::PlainText);
    // Minimum makes the size hint the lower limit, so a long value wraps instead of squeezing the
    // title.
    m_titel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    WerkbankFarbBindung::binden(m_titel, QPalette::WindowText, Farbpalette::tinte());

    m_wert->setTextFormat(Qt::PlainText);
    m_wert->setWordWrap(true);
    m_wert->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_wert->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The value takes the free width and sits at its right end, so it wraps only when it must.
    m_wert->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Otherwise no font is set and the value inherits its parent's.
    if (monospaced)
        m_wert->setFont(WerkbankAussehen::festbreite(12));
    WerkbankFarbBindung::binden(m_wert, QPalette::WindowText, Farbpalette::tinteMittel());

    reihe->addWidget(m_titel, 0, Qt::AlignVCenter);
    reihe->addSpacing(mindestLuecke);
    reihe->addWidget(m_wert, 1);
    setMinimumHeight(mindestHoehe);
}

#include "moc_WerkbankAblesezeile.cpp"
