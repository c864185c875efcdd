#include "einstellungen/ansicht/OnboardingView.h"

#include "einstellungen/ansicht/FenstermenueLeiste.h"
#include "einstellungen/ansicht/OnboardingAufnahmeSeite.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"
#include "einstellungen/ansicht/OnboardingOrdnerSeite.h"
#include "einstellungen/ansicht/OnboardingRechteSeite.h"
#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFokus.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A page dot: 7 × 7 in a 15 × 15 click target, in the accent colour for the current page.
class Punkt : public QAbstractButton {
public:
    Punkt(int index, QWidget* eltern)
        : QAbstractButton(eltern)
    {
        setFixedSize(15, 15);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QCoreApplication::translate("OnboardingView", "Seite ") + QString::number(index + 1));
        setAccessibleName(toolTip());
        setCheckable(true);
        WerkbankAussehen::nachfuehren(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter maler(this);
        maler.setRenderHint(QPainter::Antialiasing);
        QColor farbe = WerkbankAussehen::farbe(this, isChecked() ? Farbpalette::akzent() : Farbpalette::tinteMittel());
        if (!isChecked())
            farbe.setAlphaF(farbe.alphaF() * 0.35f);
        maler.setPen(Qt::NoPen);
        maler.setBrush(farbe);
        maler.drawEllipse(QRectF(4, 4, 7, 7));
        // Reached by Tab, the dot shows it as the kit's controls do.
        if (WerkbankFokus::zeigen(this))
            WerkbankFokus::ring(maler, QRectF(rect()), WerkbankAussehen::erscheinung(this));
    }
};

} // namespace

OnboardingView::OnboardingView(OnboardingDienste dienste, std::function<void()> fertig, QWidget* parent)
    : QWidget(parent)
    , m_zustand(new OnboardingZustand(std::move(dienste), std::move(fertig), this))
    , m_rollbereich(new QScrollArea(this))
    , m_punktReihe(new QWidget(this))
    , m_weiter(new QPushButton(this))
{
    setObjectName(QStringLiteral("onboarding"));
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(20, 20, 20, 20);
    stapel->setSpacing(16);
    m_rollbereich->setWidgetResizable(true);
    m_rollbereich->setFrameShape(QFrame::NoFrame);
    m_rollbereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rollbereich->viewport()->setAutoFillBackground(false);
    // No Tab stop of its own, as it would show no focus: Tab goes to the page's controls, and the
    // area scrolls each one into view.
    m_rollbereich->setFocusPolicy(Qt::NoFocus);
    stapel->addWidget(m_rollbereich, 1);
    stapel->addWidget(OnboardingBausteine::trenner(this));
    auto* punktLayout = new QHBoxLayout(m_punktReihe);
    punktLayout->setContentsMargins(0, 0, 0, 0);
    punktLayout->setSpacing(0);
    fussBauen();
    auto* fuss = new QHBoxLayout();
    fuss->setContentsMargins(0, 0, 0, 0);
    fuss->addWidget(m_punktReihe, 0, Qt::AlignVCenter);
    fuss->addStretch(1);
    fuss->addWidget(m_weiter, 0, Qt::AlignVCenter);
    stapel->addLayout(fuss);
    // Without a tray host the set-up window is what the program shows: the tray menu's entries go
    // along its bottom.
    using Eintrag = Fenstermenue::Eintrag;
    m_menue = new FenstermenueLeiste(
        m_zustand->dienste().fenstermenue,
        {Eintrag::verlauf, Eintrag::letztesEinfuegen, Eintrag::einstellungen, Eintrag::beenden}, this);
    stapel->addWidget(m_menue);

    m_weiter->setDefault(true);
    m_weiter->setAutoDefault(true);
    connect(m_weiter, &QPushButton::clicked, m_zustand, &OnboardingZustand::weiter);
    connect(m_zustand, &OnboardingZustand::geaendert, this, &OnboardingView::aktualisieren);
    aktualisieren();
}

void OnboardingView::fussBauen()
{
    auto* reihe = static_cast<QHBoxLayout*>(m_punktReihe->layout());
    qDeleteAll(m_punkte);
    m_punkte.clear();
    const int anzahl = int(m_zustand->seiten().size());
    for (int i = 0; i < anzahl; ++i) {
        auto* p = new Punkt(i, m_punktReihe);
        connect(p, &QAbstractButton::clicked, m_zustand, [this, i] { m_zustand->setSchritt(i); });
        reihe->addWidget(p);
        m_punkte.append(p);
    }
}

QSize OnboardingView::sizeHint() const
{
    return QSize(OnboardingZustand::breite, m_zustand->fensterHoehe());
}

void OnboardingView::showEvent(QShowEvent* ereignis)
{
    QWidget::showEvent(ereignis);
    m_zustand->anzeigen();
}

void OnboardingView::hideEvent(QHideEvent* ereignis)
{
    QWidget::hideEvent(ereignis);
    m_zustand->verbergen();
}

void OnboardingView::seiteBauen()
{
    const OnboardingZustand::Seite seite = m_zustand->seite();
    if (m_gezeigt == seite && m_seite)
        return;
    m_gezeigt = seite;
    QWidget* neu = nullptr;
    switch (seite) {
    case OnboardingZustand::Seite::programmeOrdner:
        neu = new OnboardingOrdnerSeite(*m_zustand);
        break;
    case OnboardingZustand::Seite::rechte:
        neu = new OnboardingRechteSeite(*m_zustand);
        break;
    case OnboardingZustand::Seite::ersteAufnahme:
        neu = new OnboardingAufnahmeSeite(*m_zustand);
        break;
    }
    neu->setAutoFillBackground(false);
    delete m_rollbereich->takeWidget();
    m_rollbereich->setWidget(neu);
    neu->setAutoFillBackground(false);
    m_seite = neu;
    // A page the window grows for never needs a bar, and one left from a shorter height would take
    // width from the page and wrap its lines anew.
    m_rollbereich->setVerticalScrollBarPolicy(
        seite == OnboardingZustand::Seite::ersteAufnahme ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int OnboardingView::ganzeSeiteHoehe() const
{
    // The first-recording page scrolls to the ways on by design; the others are read whole at the
    // window's size, also on a first start while the speech model still downloads.
    if (!m_seite || qobject_cast<OnboardingAufnahmeSeite*>(m_seite))
        return 0;
    // Measured with the style's sizes, which the controls take only once polished, and with every
    // nested row measured anew: a row whose text or shown parts just changed may still hold its
    // old size.
    ensurePolished();
    m_seite->layout()->invalidate();
    m_seite->layout()->activate();
    const auto* stapel = static_cast<const QVBoxLayout*>(layout());
    const QMargins rand = stapel->contentsMargins();
    const int breite = OnboardingZustand::breite - rand.left() - rand.right();
    const int seite = m_seite->hasHeightForWidth() ? m_seite->heightForWidth(breite) : m_seite->sizeHint().height();
    int hoehe = rand.top() + seite + rand.bottom();
    // A hidden row takes no room and no spacing.
    for (int i = 1; i < stapel->count(); ++i) {
        if (!stapel->itemAt(i)->isEmpty())
            hoehe += stapel->spacing() + stapel->itemAt(i)->sizeHint().height();
    }
    return hoehe;
}

void OnboardingView::aktualisieren()
{
    seiteBauen();
    if (auto* rechte = qobject_cast<OnboardingRechteSeite*>(m_seite))
        rechte->aktualisieren();
    else if (auto* aufnahme = qobject_cast<OnboardingAufnahmeSeite*>(m_seite))
        aufnahme->aktualisieren();

    if (m_punkte.size() != m_zustand->seiten().size())
        fussBauen();
    for (int i = 0; i < m_punkte.size(); ++i)
        m_punkte.at(i)->setChecked(i == std::min<int>(m_zustand->schritt(), int(m_punkte.size()) - 1));
    m_weiter->setText(m_zustand->aufLetzterSeite() ? tr("Fertig") : tr("Weiter"));

    const int hoehe = std::max(m_zustand->fensterHoehe(), ganzeSeiteHoehe());
    if (hoehe != m_hoehe) {
        m_hoehe = hoehe;
        setFixedSize(OnboardingZustand::breite, hoehe);
        Q_EMIT hoeheGeaendert(hoehe);
    }
}

#include "moc_OnboardingView.cpp"
