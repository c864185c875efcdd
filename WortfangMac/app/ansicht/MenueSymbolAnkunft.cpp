/*
 * Waits for a sign that the tray icon has arrived and reports either that or a timeout, at most
 * once. Three sources race: a session bus signal, an X11 event seen by an application-wide filter,
 * and a single-shot timer. Each ends in the same closing step, which sets a flag, takes down all
 * three and runs one of the two callbacks.
 */
#include "app/ansicht/MenueSymbolAnkunft.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

namespace {

// Without Qt's X11 interface there is no connection and the answer is XCB_WINDOW_NONE; otherwise
// it is the first screen's root.
xcb_window_t wurzelfenster()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* verbindung = x11 ? x11->connection() : nullptr;
    if (!verbindung)
        return XCB_WINDOW_NONE;
    const xcb_screen_iterator_t schirm = xcb_setup_roots_iterator(xcb_get_setup(verbindung));
    return schirm.rem > 0 ? schirm.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

MenueSymbolAnkunft::MenueSymbolAnkunft(std::function<void()> angekommen, std::function<void()> ausgeblieben,
                                       int fristMs, QObject* eltern)
    : QObject(eltern)
    , m_angekommen(std::move(angekommen))
    , m_ausgeblieben(std::move(ausgeblieben))
    , m_frist(new QTimer(this))
{
    // A desktop panel's watcher announces every item it takes; ours is named after this process.
    QDBusConnection::sessionBus().connect(QString(), QString(), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                          QStringLiteral("StatusNotifierItemRegistered"), this,
                                          SLOT(eintragGemeldet(QString)));
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installNativeEventFilter(this);
    m_frist->setSingleShot(true);
    connect(m_frist, &QTimer::timeout, this, [this] { fertig(false); });
    m_frist->start(fristMs);
}

MenueSymbolAnkunft::~MenueSymbolAnkunft()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

void MenueSymbolAnkunft::eintragGemeldet(const QString& dienst)
{
    // The item is named by a bus name (the unique name of the connection Qt registered it from, or
    // "org.kde.StatusNotifierItem-<pid>-<n>"); some watchers add the object path after a slash.
    // Whose it is, the bus itself knows.
    const QString name = dienst.section(u'/', 0, 0);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    if (name.isEmpty() || !bus)
        return;
    // Items of other programs are announced too, so the owner's process ID decides. A name that
    // has already left the bus gives an invalid reply and is ignored, and the wait goes on.
    const QDBusReply<uint> pid = bus->servicePid(name);
    if (pid.isValid() && qint64(pid.value()) == QCoreApplication::applicationPid())
        fertig(true);
}

bool MenueSymbolAnkunft::nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr*)
{
    if (m_fertig || typ != "xcb_generic_event_t")
        return false;
    const auto* ereignis = static_cast<const xcb_generic_event_t*>(nachricht);
    // The top bit marks events sent by another client, so it is masked off: 0x95 & 0x7f is 0x15,
    // or 21, the reparent event.
    if ((ereignis->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return false;
    const auto* umzug = reinterpret_cast<const xcb_reparent_notify_event_t*>(ereignis);
    // The tray icon's own window (Qt's XEmbed icon), moved into the tray host's socket.
    const QWidget* fenster = QWidget::find(WId(umzug->window));
    // A move back to the root window is no arrival.
    if (fenster && fenster->inherits("QSystemTrayIconSys") && umzug->parent != wurzelfenster())
        fertig(true);
    // False passes the event on to Qt, even when it has just ended the wait.
    return false;
}

void MenueSymbolAnkunft::fertig(bool angekommen)
{
    if (m_fertig)
        return;
    // Set before the callback runs, so a source that still fires during it changes nothing.
    m_fertig = true;
    m_frist->stop();
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    QDBusConnection::sessionBus().disconnect(QString(), QString(), QStringLiteral("org.kde.StatusNotifierWatcher"),
                                             QStringLiteral("StatusNotifierItemRegistered"), this,
                                             SLOT(eintragGemeldet(QString)));
    // A local copy, because the callback may delete this object and its members with it; nothing
    // here touches a member after the call.
    const std::function<void()> melden = angekommen ? m_angekommen : m_ausgeblieben;
    if (melden)
        melden();
}

#include "moc_MenueSymbolAnkunft.cpp"
