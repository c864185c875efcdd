/*
 * Runs a frameless bar window through show, fade and removal. zeigen() puts it up at full opacity,
 * ausblenden() animates the opacity to zero and then runs a one-shot callback, and entfernen()
 * hides it at once and drops that callback. The fade itself does not hide the window.
 */
#include "overlay/ansicht/QuittungsLeiste.h"

#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/X11Fensterzustand.h"
#include "werkbank/WerkbankAussehen.h"

#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>
#include <utility>

QuittungsLeiste::QuittungsLeiste()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput)
    , m_animation(new QPropertyAnimation(this, "windowOpacity", this))
{
    setObjectName(QStringLiteral("wortfangQuittung"));
    setWindowTitle(QStringLiteral("Wortfang Quittung"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        // The callback is moved out before it runs, so it may itself call ausblenden() or
        // entfernen() without destroying the function being executed.
        if (auto fertig = std::exchange(m_fertig, {}))
            fertig();
    });
    WerkbankAussehen::nachfuehren(this);
}

void QuittungsLeiste::zeigen(const QRectF& rahmen)
{
    entfernen();
    // Rounds to whole points and keeps each side at least 1, so a very thin frame still gives a
    // visible bar.
    setGeometry(QRect(int(std::lround(rahmen.x())), int(std::lround(rahmen.y())),
                      std::max(1, int(std::lround(rahmen.width()))), std::max(1, int(std::lround(rahmen.height())))));
    // An earlier fade may have left the opacity at 0.
    setWindowOpacity(1.0);
    X11Fensterzustand::aufAllenArbeitsflaechen(this);
    show();
    raise();
}

void QuittungsLeiste::ausblenden(std::chrono::milliseconds dauer, std::function<void()> fertig)
{
    // A fade cut short here does not report finished, so its callback is replaced without being
    // run.
    m_animation->stop();
    m_fertig = std::move(fertig);
    // Starts from the current opacity, so that interrupting a fade causes no jump back to full.
    m_animation->setStartValue(windowOpacity());
    m_animation->setEndValue(0.0);
    m_animation->setDuration(int(dauer.count()));
    m_animation->start();
}

void QuittungsLeiste::entfernen()
{
    m_fertig = {};
    m_animation->stop();
    hide();
}

void QuittungsLeiste::paintEvent(QPaintEvent*)
{
    QPainter maler(this);
    maler.fillRect(rect(), WerkbankAussehen::farbe(this, OverlayFarben::tuerkis()));
}

#include "moc_QuittungsLeiste.cpp"
