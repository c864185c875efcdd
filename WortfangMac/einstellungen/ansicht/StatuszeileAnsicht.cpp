/*
 * Draws one status row and keeps its mark, texts and spoken name in step. The constructor lays out
 * the parts and then goes through `setzen`, the same path later changes take, so the two cannot
 * drift apart. Whether there is a value is kept in the value label's hidden flag, which `wert`
 * reads back; the state is held both by the row and by the mark that paints it.
 */
#include "einstellungen/ansicht/StatuszeileAnsicht.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFarbBindung.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using Stand = Statuszeile::Stand;

// The painted square. It has no setter: whoever changes `stand` must call `update` as well, as
// `setzen` does, or the old state stays on the screen.
class StatuszeileAnsicht::Marke : public QWidget {
public:
    explicit Marke(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(markenGroesse, markenGroesse);
        WerkbankAussehen::nachfuehren(this);
    }
    // Starts as the muted square until `setzen` passes on the row's state.
    Stand stand = Stand::offen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        const QRectF feld(0, 0, markenGroesse, markenGroesse);
        const auto farbe = [this](const Farbe& f) { return WerkbankAussehen::farbe(this, f); };
        switch (stand) {
        case Stand::gut:
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), farbe(Farbpalette::akzent()));
            return;
        case Stand::problem:
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), farbe(Farbpalette::signal()));
            return;
        case Stand::offen:
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), farbe(Farbpalette::skala()));
            return;
        case Stand::laeuft: {
            // Three bars of 2 with two gaps of 1 fill the 8 exactly; the outline goes over them.
            const QColor akzent = farbe(Farbpalette::akzent());
            for (int i = 0; i < 3; ++i)
                maler.fillRect(QRectF(i * 3, 0, 2, markenGroesse), akzent);
            QColor rand = akzent;
            // Scales the colour's own opacity instead of replacing it: an opaque accent gets 0.55,
            // one at 0.8 gets 0.44.
            rand.setAlphaF(rand.alphaF() * 0.55);
            WerkbankAussehen::randInnen(maler, feld, 1, rand);
            return;
        }
        }
    }
};

StatuszeileAnsicht::StatuszeileAnsicht(Stand stand, const QString& titel, std::optional<QString> wert, QWidget* parent)
    : QWidget(parent)
    , m_stand(stand)
    , m_marke(new Marke(this))
    , m_titel(new QLabel(this))
    , m_wert(new QLabel(this))
{
    auto* reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(luecke);
    // The mark's bottom edge 1.5 points below the first line's baseline.
    const int oben = std::max(0, qRound(QFontMetricsF(m_titel->font()).ascent() + 1.5) - markenGroesse);
    auto* markenHalter = new QWidget(this);
    auto* markenSpalte = new QVBoxLayout(markenHalter);
    // With an ascent of 12.5 the margin is 14 - 8 = 6, so the mark ends at 14, 1.5 below the
    // baseline. For a very small font the margin stops at 0.
    markenSpalte->setContentsMargins(0, oben, 0, 0);
    markenSpalte->addWidget(m_marke);
    // Takes the height left over when the text wraps, so the mark stays beside the first line.
    markenSpalte->addStretch(1);
    markenHalter->setFixedWidth(markenGroesse);
    markenHalter->setAccessibleName(QString());
    reihe->addWidget(markenHalter);

    m_titel->setWordWrap(true);
    // Plain text, so that a title or value containing markup characters is shown as written.
    m_titel->setTextFormat(Qt::PlainText);
    m_titel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_titel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    WerkbankFarbBindung::binden(m_titel, QPalette::WindowText, Farbpalette::tinte());
    reihe->addWidget(m_titel, 1);

    m_wert->setWordWrap(true);
    m_wert->setTextFormat(Qt::PlainText);
    m_wert->setAlignment(Qt::AlignRight | Qt::AlignTop);
    WerkbankFarbBindung::binden(m_wert, QPalette::WindowText, Farbpalette::tinteMittel());
    reihe->addWidget(m_wert, 0);

    // Sets the texts, the visibility and the stretch factors, which replace those given to
    // `addWidget` above.
    setzen(stand, titel, std::move(wert));
}

void StatuszeileAnsicht::setzen(Stand stand, const QString& titel, std::optional<QString> wert)
{
    m_stand = stand;
    m_marke->stand = stand;
    m_marke->update();
    m_titel->setText(titel);
    m_wert->setText(wert.value_or(QString()));
    // Visibility tells "no value" from an empty one: a value of "" leaves the label shown and
    // comes back from `wert` as an empty string, not as `nullopt`.
    m_wert->setVisible(wert.has_value());
    // A value takes the room it needs at the trailing end; without one the text has the row.
    auto* reihe = static_cast<QHBoxLayout*>(layout());
    reihe->setStretchFactor(m_titel, wert ? 0 : 1);
    reihe->setStretchFactor(m_wert, wert ? 1 : 0);
    // Rebuilt with each change, since a screen reader gets the row as this one name.
    setAccessibleName(vorlesetext(stand, titel, wert));
}

QWidget* StatuszeileAnsicht::marke() const
{
    return m_marke;
}

QString StatuszeileAnsicht::titel() const
{
    return m_titel->text();
}

std::optional<QString> StatuszeileAnsicht::wert() const
{
    // `isHidden` asks whether the label itself was hidden. `isVisible` would also be false while
    // the window is not open yet, and a value already set would be lost.
    if (m_wert->isHidden())
        return std::nullopt;
    return m_wert->text();
}

QString StatuszeileAnsicht::vorlesetext(Stand stand, const QString& titel, const std::optional<QString>& wert)
{
    // For the title "Mikrofon" and the value "bereit" this gives the state's name, then ":
    // Mikrofon — bereit".
    QString text = Statuszeile::bezeichnung(stand) + QStringLiteral(": ") + titel;
    if (wert)
        text += QStringLiteral(" — ") + *wert;
    return text;
}

#include "moc_StatuszeileAnsicht.cpp"
