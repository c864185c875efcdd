/*
 * Shows one hint at a time: a wrapped label and an optional button in a row, on a background the
 * widget paints itself. Setting a hint first settles the button, then the margins and colours that
 * depend on it and on the kind of hint. The press is only passed on as a signal. Until the first
 * hint is set, the row has the look of a warning.
 */
#include "overlay/ansicht/Hinweiszeile.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlaySchatten.h"
#include "overlay/ansicht/OverlayTaste.h"
#include "werkbank/WerkbankAussehen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// Shared by the layout margin and the painting, so the text stays clear of the strip when its
// width changes.
constexpr int streifen = 4;

} // namespace

Hinweiszeile::Hinweiszeile(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_zeile(new QHBoxLayout(this))
    , m_schatten(new OverlaySchatten(this))
{
    // With the width fixed, longer text makes the row taller, not wider.
    setFixedWidth(breite);
    m_text->setWordWrap(true);
    // Markup characters in a hint appear as typed; the label's default would guess whether the
    // text is rich text.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setFont(WerkbankAussehen::schrift(11, QFont::DemiBold));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_zeile->setSpacing(10);
    m_zeile->addWidget(m_text, 1);
    setGraphicsEffect(m_schatten);
    raenderSetzen();
    farbenSetzen();
    WerkbankAussehen::nachfuehren(this);
}

QString Hinweiszeile::text() const
{
    return m_text->text();
}

void Hinweiszeile::setHinweis(const QString& text, HinweisArt art, const std::optional<OverlayAktion>& aktion)
{
    m_art = art;
    m_text->setText(text);
    const QString titel = aktion ? aktion->titel : QString();
    // The title alone decides whether the button is kept. A new action under the same title needs
    // no new button, because the signal carries no action. Deleting the old button also takes it
    // out of the layout.
    if (m_knopf && (!aktion || m_knopf->text() != titel)) {
        delete m_knopf;
        m_knopf = nullptr;
    }
    if (aktion && !m_knopf) {
        m_knopf = new OverlayTaste(titel, 22, 11, false, this);
        connect(m_knopf, &QAbstractButton::clicked, this, &Hinweiszeile::knopfGedrueckt);
        m_zeile->addWidget(m_knopf, 0, Qt::AlignVCenter);
    }
    // Has to follow the button's change, as the right margin depends on whether there is one.
    raenderSetzen();
    farbenSetzen();
    update();
}

// The left margin is 4 + 9 = 13 for a warning and 11 otherwise; on the right a button sits closer
// to the edge (4) than text does (11).
void Hinweiszeile::raenderSetzen()
{
    const bool warnung = m_art == HinweisArt::warnung;
    m_zeile->setContentsMargins((warnung ? streifen + 9 : 11), 5, (m_knopf ? 4 : 11), 5);
}

void Hinweiszeile::farbenSetzen()
{
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText,
               WerkbankAussehen::farbe(this, m_art == HinweisArt::warnung ? OverlayFarben::bernsteinTinte()
                                                                          : OverlayFarben::tinte()));
    m_text->setPalette(p);
    m_schatten->setSchatten(WerkbankAussehen::farbe(this, OverlayFarben::schatten()), 5, QPointF(0, 2));
}

void Hinweiszeile::paintEvent(QPaintEvent*)
{
    // The appearance may have been forced or flipped since the last paint.
    farbenSetzen();
    QPainter maler(this);
    maler.setRenderHint(QPainter::Antialiasing);
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    const bool warnung = m_art == HinweisArt::warnung;
    const QRectF r(rect());
    const QPainterPath form = WerkbankAussehen::abgerundet(r);
    maler.save();
    // The clip makes the square-cornered fills, above all the strip, follow the rounded outline.
    // It is lifted again before the border is drawn.
    maler.setClipPath(form);
    maler.fillRect(r, OverlayFarben::flaeche().fuer(e));
    if (warnung) {
        maler.fillRect(r, OverlayFarben::bernstein().mitDeckkraft(0.1).fuer(e));
        maler.fillRect(QRectF(r.left(), r.top(), streifen, r.height()), OverlayFarben::bernstein().fuer(e));
    }
    maler.restore();
    WerkbankAussehen::randInnen(
        maler, r, WerkbankAussehen::eckRadius,
        (warnung ? OverlayFarben::bernstein().mitDeckkraft(0.34) : OverlayFarben::rand()).fuer(e));
}

#include "moc_Hinweiszeile.cpp"
