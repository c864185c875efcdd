#include "werkbank/WerkbankTaste.h"

#include "erscheinung/Farbpalette.h"
#include "werkbank/WerkbankAussehen.h"
#include "werkbank/WerkbankFokus.h"

#include <QPainter>
#include <QVariantAnimation>

WerkbankTaste::WerkbankTaste(const QString& beschriftung, QWidget* parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setText(beschriftung);
    // The label is drawn as it stands, so its "&" is a character, not a mnemonic: Qt would bind
    // Alt and the next character to the button ("Laden & auswählen" to Alt+Space, the window
    // menu's key, starting a download).
    setShortcut(QKeySequence());
    setFont(WerkbankTastenStil::schrift());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setEasingCurve(Farbpalette::bewegung().kurve);
    m_animation->setDuration(int(Farbpalette::bewegung().dauer.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& wert) {
        m_gedrueckt = wert.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { bewegen(true); });
    connect(this, &QAbstractButton::released, this, [this] { bewegen(false); });
    WerkbankAussehen::nachfuehren(this);
}

void WerkbankTaste::setRolle(WerkbankTastenStil::Rolle rolle)
{
    m_rolle = rolle;
    update();
}

void WerkbankTaste::bewegen(bool unten)
{
    m_animation->stop();
    m_animation->setStartValue(m_gedrueckt);
    m_animation->setEndValue(unten ? 1.0 : 0.0);
    m_animation->start();
}

QSize WerkbankTaste::sizeHint() const
{
    return QSize(WerkbankTastenStil::breite(text()), WerkbankTastenStil::hoehe);
}

QSize WerkbankTaste::minimumSizeHint() const
{
    return sizeHint();
}

void WerkbankTaste::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    WerkbankTastenStil stil;
    stil.bedienbar = isEnabled();
    const WerkbankTastenStil::Konfiguration k{text(), m_gedrueckt, m_rolle};
    const Erscheinung e = WerkbankAussehen::erscheinung(this);
    WerkbankAussehen::alsEbene(maler, this, stil.bedienbar ? 1.0 : WerkbankAussehen::gesperrtDeckkraft,
                               [&](QPainter& p) { stil.zeichnen(p, rect(), k, e); });
    // The button fills its widget: the ring lies on the face, over its hairline.
    if (WerkbankFokus::zeigen(this))
        WerkbankFokus::ring(
            maler, QRectF(0, m_gedrueckt * WerkbankTastenStil::sockel, width(), WerkbankTastenStil::flaechenHoehe), e);
}

#include "moc_WerkbankTaste.cpp"
