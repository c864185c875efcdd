/*
 * Builds a clickable row from three labels and keeps the full target in m_ziel beside them. The
 * middle label stays empty until the first resize, and each resize fills it again with as much of
 * the target as fits. Painting in the button itself comes down to the focus mark.
 */
#include "einstellungen/ansicht/VerweisZeile.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"
#include "werkbank/WerkbankFokus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

VerweisZeile::VerweisZeile(const QString& titel, const QString& ziel, const QString& zeichen, QWidget* parent)
    : QAbstractButton(parent)
    , m_ziel(ziel)
    , m_titel(new QLabel(titel, this))
    , m_detail(new QLabel(this))
    , m_zeichen(new QLabel(zeichen, this))
{
    // paintEvent() does not draw this text; it gives the button its name for screen readers.
    setText(titel);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(22);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(9);
    for (QLabel* l : {m_titel, m_detail, m_zeichen}) {
        // Plain text keeps characters such as < or & in a title or target from being read as
        // markup.
        l->setTextFormat(Qt::PlainText);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    WerkbankFarbBindung::binden(m_titel, QPalette::WindowText, Farbpalette::tinte());
    m_detail->setFont(WerkbankAussehen::festbreite(11));
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // With Ignored the length of the target does not count in the row's width. The label takes
    // what title and mark leave over, and the text is then cut to that.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    WerkbankFarbBindung::binden(m_detail, QPalette::WindowText, Farbpalette::tinteMittel());
    WerkbankFarbBindung::binden(m_zeichen, QPalette::WindowText, Farbpalette::tinteMittel());
    m_zeichen->setAccessibleName(QString());
    reihe->addWidget(m_titel);
    reihe->addSpacing(8);
    reihe->addWidget(m_detail, 1);
    reihe->addWidget(m_zeichen);
}

QSize VerweisZeile::sizeHint() const
{
    // A layout height of 18 gives 22, one of 30 stays 30. The vertical policy is Fixed, so this is
    // the height the row gets.
    return QSize(QAbstractButton::sizeHint().width(), std::max(22, layout()->sizeHint().height()));
}

void VerweisZeile::paintEvent(QPaintEvent*)
{
    // The labels draw the row; the button itself is the click area and draws only its focus.
    if (WerkbankFokus::zeigen(this)) {
        QPainter maler(this);
        WerkbankFokus::zeile(maler, QRectF(rect()), WerkbankAussehen::erscheinung(this));
    }
}

void VerweisZeile::resizeEvent(QResizeEvent* ereignis)
{
    QAbstractButton::resizeEvent(ereignis);
    // Shortens from m_ziel and not from the text shown, so a wider row brings the cut part back.
    m_detail->setText(m_detail->fontMetrics().elidedText(m_ziel, Qt::ElideMiddle, std::max(0, m_detail->width())));
}

#include "moc_VerweisZeile.cpp"
