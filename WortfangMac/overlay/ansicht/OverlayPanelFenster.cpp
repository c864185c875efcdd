#include "overlay/ansicht/OverlayPanelFenster.h"

#include "diktat/MacDiktatController.h"
#include "overlay/ControllerSteuerung.h"
#include "overlay/OverlayFenster.h"
#include "overlay/PortalBewegung.h"
#include "overlay/ansicht/OverlayFarben.h"
#include "overlay/ansicht/OverlayView.h"
#include "overlay/ansicht/QuittungsLeiste.h"
#include "overlay/ansicht/X11Fensterzustand.h"
#include "werkbank/WerkbankAussehen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <utility>

OverlayPanelFenster::OverlayPanelFenster(OverlayFenster& fenster, OverlaySteuerung& steuerung)
    // Unmanaged (override-redirect): a window manager stacks the windows it manages, and a
    // full-screen window with the focus above every one of them, "above" ones too; it never
    // restacks this one, which the X server keeps where `vorholen` raised it.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint)
    , m_ansicht(new OverlayView(fenster, steuerung, this))
    , m_deckkraft(new QPropertyAnimation(this, "windowOpacity", this))
    , m_leiste(std::make_unique<QuittungsLeiste>())
{
    setObjectName(QStringLiteral("wortfangOverlay"));
    setWindowTitle(QStringLiteral("Wortfang Overlay"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The size is set only by the overlay window's layout.
    resize(OverlayFenster::breite, 96);
    m_ansicht->setGeometry(0, 0, OverlayFenster::breite, 96);
    connect(m_deckkraft, &QAbstractAnimation::finished, this, [this] {
        if (Fertig fertig = std::exchange(m_fertig, {}))
            fertig();
    });
}

OverlayPanelFenster::~OverlayPanelFenster() = default;

void OverlayPanelFenster::installieren()
{
    static auto* bewegung = new PortalBewegung();
    auto* steuerung = new ControllerSteuerung(MacDiktatController::shared());
    OverlayFenster::Anbindung a;
    a.steuerung = steuerung;
    a.panelFabrik = [steuerung](OverlayFenster& fenster) -> std::unique_ptr<OverlayPanel> {
        return std::make_unique<OverlayPanelFenster>(fenster, *steuerung);
    };
    a.ruhigeAnzeige = [] { return bewegung->reduziert(); };
    OverlayFenster::shared().anbinden(std::move(a));
}

bool OverlayPanelFenster::kannZeigen() const
{
    return QGuiApplication::primaryScreen() != nullptr;
}

void OverlayPanelFenster::vorholen()
{
    m_deckkraft->stop();
    m_fertig = {};
    setWindowOpacity(0.0);
    // Asked at every showing: a compositor may have started or ended since.
    if (const bool deckend = !X11Fensterzustand::compositorLaeuft(); deckend != m_deckend) {
        m_deckend = deckend;
        update();
    }
    if (!isVisible())
        X11Fensterzustand::aufAllenArbeitsflaechen(this);
    show();
    raise();
    // The native window may be new: it takes the mouse setting now.
    mausDurchlassen(m_durchlassen);
}

void OverlayPanelFenster::paintEvent(QPaintEvent*)
{
    if (m_deckend)
        QPainter(this).fillRect(rect(), WerkbankAussehen::farbe(this, OverlayFarben::grund()));
}

void OverlayPanelFenster::wegnehmen()
{
    m_deckkraft->stop();
    m_fertig = {};
    hide();
}

void OverlayPanelFenster::deckkraftAnimieren(double ziel, std::chrono::milliseconds dauer, Fertig fertig)
{
    // A later animation supersedes this one; its completion is dropped.
    m_deckkraft->stop();
    m_fertig = std::move(fertig);
    m_deckkraft->setStartValue(windowOpacity());
    m_deckkraft->setEndValue(ziel);
    m_deckkraft->setDuration(int(dauer.count()));
    m_deckkraft->start();
}

std::optional<QRectF> OverlayPanelFenster::bildschirmUnterMaus() const
{
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        return QRectF(s->availableGeometry());
    if (QScreen* s = QGuiApplication::primaryScreen())
        return QRectF(s->availableGeometry());
    return std::nullopt;
}

double OverlayPanelFenster::passendeHoehe(int breite) const
{
    return m_ansicht->passendeHoehe(breite);
}

void OverlayPanelFenster::rahmenSetzen(const QRectF& rahmen)
{
    const QRect r(int(std::lround(rahmen.x())), int(std::lround(rahmen.y())), int(std::lround(rahmen.width())),
                  int(std::lround(rahmen.height())));
    setGeometry(r);
    m_ansicht->setGeometry(0, 0, r.width(), r.height());
}

void OverlayPanelFenster::mausDurchlassen(bool durchlassen)
{
    m_durchlassen = durchlassen;
    // Qt gives the window an empty input shape (XFixes) for this flag: clicks reach the windows
    // below. Set on the window itself, the panel stays mapped.
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowTransparentForInput, durchlassen);
    // Taken back, the flag leaves an input shape of the panel's present size; the panel grows after
    // it (a hint line, the discard question), and clicks on the grown part would go through.
    if (!durchlassen)
        X11Fensterzustand::ganzKlickbar(this);
}

QList<QRectF> OverlayPanelFenster::bildschirme() const
{
    QList<QRectF> liste;
    for (QScreen* s : QGuiApplication::screens())
        liste.append(QRectF(s->geometry()));
    return liste;
}

void OverlayPanelFenster::leisteZeigen(const QRectF& rahmen)
{
    m_leiste->zeigen(rahmen);
}

void OverlayPanelFenster::leisteAusblenden(std::chrono::milliseconds dauer, Fertig fertig)
{
    m_leiste->ausblenden(dauer, std::move(fertig));
}

void OverlayPanelFenster::leisteEntfernen()
{
    m_leiste->entfernen();
}

#include "moc_OverlayPanelFenster.cpp"
