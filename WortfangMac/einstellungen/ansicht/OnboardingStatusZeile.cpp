/*
 * Shows one status as a small painted mark beside a wrapping text. `setzen` is the single way in:
 * it stores the line and passes it to the mark, the label and the accessible name together, so the
 * three agree. The mark tells the state by colour and pattern alone, and `bezeichnung` supplies
 * the same state as a word for screen readers.
 */
#include "einstellungen/ansicht/OnboardingStatusZeile.h"

#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

class OnboardingStatusZeile::Marke : public QWidget {
public:
    explicit Marke(QWidget* eltern)
        : QWidget(eltern)
    {
        setFixedSize(8, 8);
        WerkbankAussehen::nachfuehren(this);
    }
    // A plain field: writing it repaints nothing, so `setzen` calls `update()` after it.
    OnboardingZeile::Stand stand = OnboardingZeile::Stand::offen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        const QRectF feld(0, 0, 8, 8);
        const QColor akzent = WerkbankAussehen::farbe(this, Farbpalette::akzent());
        switch (stand) {
        case OnboardingZeile::Stand::gut:
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), akzent);
            return;
        case OnboardingZeile::Stand::problem:
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), WerkbankAussehen::farbe(this, Farbpalette::signal()));
            return;
        case OnboardingZeile::Stand::offen: {
            // Static, so the colour pair is built at the first painting and reused by all marks.
            // The second colour is translucent, with alpha 71 of 255, about 28 percent.
            static const Farbe gedaempft = Farbpalette::dynamisch(QColor(199, 195, 182), QColor(232, 229, 220, 71));
            maler.fillPath(WerkbankAussehen::abgerundet(feld, 1), WerkbankAussehen::farbe(this, gedaempft));
            return;
        }
        case OnboardingZeile::Stand::laeuft: {
            // Three bars 2 wide with gaps of 1 fill the 8 exactly: they cover 0 to 2, 3 to 5 and 6
            // to 8.
            for (int i = 0; i < 3; ++i)
                maler.fillRect(QRectF(i * 3, 0, 2, 8), akzent);
            // A copy, so the bars keep the full accent and only the edge drawn over them is
            // thinned.
            QColor rand = akzent;
            rand.setAlphaF(0.55f);
            WerkbankAussehen::randInnen(maler, feld, 1, rand);
            return;
        }
        }
    }
};

OnboardingStatusZeile::OnboardingStatusZeile(QWidget* parent)
    : QWidget(parent)
    , m_marke(new Marke(this))
    , m_text(OnboardingBausteine::text(QString(), this))
{
    auto* reihe = new QHBoxLayout(this);
    reihe->setContentsMargins(0, 0, 0, 0);
    reihe->setSpacing(9);
    // The mark sits level with the first line of text: its bottom 1.5 points below the baseline.
    auto* spalte = new QVBoxLayout();
    spalte->setContentsMargins(0, 0, 0, 0);
    const QFontMetricsF mass(m_text->font());
    // The 8 is the mark's height from `setFixedSize` and has to change with it. With an ascent of
    // 12.1 the sum is 5.6, rounded to 6, so the mark's bottom lies at 14, where 13.6 was aimed
    // for.
    spalte->addSpacing(qRound(mass.ascent() + 1.5 - 8));
    spalte->addWidget(m_marke);
    spalte->addStretch(1);
    reihe->addLayout(spalte);
    reihe->addWidget(m_text, 1);
    // Passes the member to itself, to bring mark, text and accessible name in line with the
    // initial values.
    setzen(m_zeile);
}

QString OnboardingStatusZeile::bezeichnung(OnboardingZeile::Stand stand)
{
    // No default branch, so a compiler can warn when a new state has no word here. The empty
    // string after the switch covers a value outside the enum.
    switch (stand) {
    case OnboardingZeile::Stand::gut:
        return tr("Erledigt");
    case OnboardingZeile::Stand::laeuft:
        return tr("Läuft");
    case OnboardingZeile::Stand::problem:
        return tr("Problem");
    case OnboardingZeile::Stand::offen:
        return tr("Offen");
    }
    return QString();
}

void OnboardingStatusZeile::setzen(const OnboardingZeile& zeile)
{
    m_zeile = zeile;
    m_marke->stand = zeile.stand;
    m_marke->update();
    m_text->setText(zeile.titel);
    // Reads for instance "Läuft: " followed by the title.
    setAccessibleName(bezeichnung(zeile.stand) + QStringLiteral(": ") + zeile.titel);
}

#include "moc_OnboardingStatusZeile.cpp"
