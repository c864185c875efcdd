/*
 * Measures, shortens and paints one sentence with QTextLayout. A single font and a single wrap
 * option serve both height calculation and painting, so the line count that decides on shortening
 * is the one that gets drawn. The full text stays in m_text; the shortened form is worked out
 * afresh at every paint for the current width.
 */
#include "overlay/ansicht/Satzanzeige.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "werkbank/WerkbankAussehen.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

QFont satzSchrift()
{
    return WerkbankAussehen::schrift(11);
}

QTextOption umbruch()
{
    QTextOption o(Qt::AlignLeft | Qt::AlignTop);
    // Breaks inside a word only when the word alone is wider than the line, so long words are not
    // clipped.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return o;
}

} // namespace

Satzanzeige::Satzanzeige(QWidget* parent)
    : QWidget(parent)
    , m_farbe(OverlayFarben::fensterText())
{
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    WerkbankAussehen::nachfuehren(this);
}

void Satzanzeige::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The height depends on the text, so the layout has to ask again; a colour change needs only a
    // repaint.
    updateGeometry();
    update();
}

void Satzanzeige::setFarbe(const Farbe& farbe)
{
    if (farbe == m_farbe)
        return;
    m_farbe = farbe;
    update();
}

int Satzanzeige::zeilen(const QString& text, const QFont& schrift, qreal breite)
{
    if (text.isEmpty())
        return 0;
    QTextLayout satz(text, schrift);
    satz.setTextOption(umbruch());
    satz.beginLayout();
    int n = 0;
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        // Keeps the line width positive even when a layout asks with width 0.
        zeile.setLineWidth(std::max<qreal>(breite, 1));
        ++n;
    }
    satz.endLayout();
    return n;
}

QString Satzanzeige::gekuerzt(const QString& text, const QFont& schrift, qreal breite)
{
    if (zeilen(text, schrift, breite) <= maxZeilen)
        return text;
    // The shortest head cut that fits into two lines: what stays visible is the newest speech.
    const QString ellipse = QStringLiteral("…");
    // Binary search for the smallest cut that fits. It starts at 1 because the whole text was
    // already too long; `oben` is the cut known to fit, at worst the ellipsis alone. With 8
    // characters where cuts from 3 on fit, it tries 4 (fits), 2 (too long), 3 (fits) and drops the
    // first three characters.
    qsizetype unten = 1;
    qsizetype oben = text.size();
    while (unten < oben) {
        const qsizetype mitte = (unten + oben) / 2;
        if (zeilen(ellipse + text.mid(mitte), schrift, breite) <= maxZeilen)
            oben = mitte;
        else
            unten = mitte + 1;
    }
    // Never start inside a surrogate pair.
    if (oben < text.size() && text.at(oben).isLowSurrogate())
        ++oben;
    return ellipse + text.mid(oben);
}

int Satzanzeige::heightForWidth(int breite) const
{
    // Empty text counts 0 lines but still reserves one, so the row does not collapse.
    const int n = std::clamp(zeilen(m_text, satzSchrift(), breite), 1, maxZeilen);
    return int(std::ceil(QFontMetricsF(satzSchrift()).lineSpacing() * n));
}

QSize Satzanzeige::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

QSize Satzanzeige::minimumSizeHint() const
{
    // No minimum width, since the text can be shortened to whatever space there is.
    return QSize(0, int(std::ceil(QFontMetricsF(satzSchrift()).lineSpacing())));
}

void Satzanzeige::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter maler(this);
    const QFont f = satzSchrift();
    const QString zeigen = gekuerzt(m_text, f, width());
    QTextLayout satz(zeigen, f);
    satz.setTextOption(umbruch());
    satz.beginLayout();
    qreal y = 0;
    for (QTextLine zeile = satz.createLine(); zeile.isValid(); zeile = satz.createLine()) {
        zeile.setLineWidth(width());
        zeile.setPosition(QPointF(0, y));
        y += zeile.height();
    }
    satz.endLayout();
    maler.setPen(WerkbankAussehen::farbe(this, m_farbe));
    // Two lines fill the height; one line sits in the middle of the status line.
    const qreal oben = std::max<qreal>(0, (height() - y) / 2);
    // When the lines are taller than the widget the offset is 0, so drawing starts at the top
    // edge.
    satz.draw(&maler, QPointF(0, oben));
}

#include "moc_Satzanzeige.cpp"
