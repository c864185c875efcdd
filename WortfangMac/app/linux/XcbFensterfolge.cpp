#include "app/linux/XcbFensterfolge.h"

#include "diktat/linux/XcbWerkzeug.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <unistd.h>

XcbFensterfolge::XcbFensterfolge(QObject* parent)
    : Fensterfolge(parent)
    , m_verbindung(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_verbindung))
        return;
    m_wurzel = XcbWerkzeug::wurzel(m_verbindung);
    const QList<xcb_atom_t> atome = XcbWerkzeug::atome(m_verbindung, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
    m_aktivAtom = atome.at(0);
    m_pidAtom = atome.at(1);
    // The root's property changes on this connection only: the window manager announces the active
    // window there.
    const quint32 maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_verbindung, m_wurzel, XCB_CW_EVENT_MASK, &maske);
    xcb_flush(m_verbindung);
    m_melder = new QSocketNotifier(xcb_get_file_descriptor(m_verbindung), QSocketNotifier::Read, this);
    connect(m_melder, &QSocketNotifier::activated, this, &XcbFensterfolge::ereignisseLesen);
    aktivGewechselt();
}

XcbFensterfolge::~XcbFensterfolge()
{
    delete m_melder;
    xcb_disconnect(m_verbindung);
}

std::optional<quint32> XcbFensterfolge::aktives()
{
    if (xcb_connection_has_error(m_verbindung))
        return std::nullopt;
    const std::optional<quint32> aktiv =
        XcbWerkzeug::alsZahl(XcbWerkzeug::eigenschaft(m_verbindung, m_wurzel, m_aktivAtom));
    // A reply may have brought events along that the socket no longer announces.
    QMetaObject::invokeMethod(this, &XcbFensterfolge::ereignisseLesen, Qt::QueuedConnection);
    if (!aktiv || *aktiv == XCB_WINDOW_NONE)
        return std::nullopt;
    return aktiv;
}

std::optional<qint32> XcbFensterfolge::pidVon(xcb_window_t fenster)
{
    const std::optional<quint32> pid = XcbWerkzeug::alsZahl(XcbWerkzeug::eigenschaft(m_verbindung, fenster, m_pidAtom));
    if (!pid)
        return std::nullopt;
    return qint32(*pid);
}

bool XcbFensterfolge::eigenesVorn()
{
    const std::optional<quint32> aktiv = aktives();
    return aktiv && pidVon(*aktiv) == qint32(::getpid());
}

std::optional<quint32> XcbFensterfolge::vorheriges() const
{
    if (!m_vorheriges)
        return std::nullopt;
    return m_vorheriges->id;
}

bool XcbFensterfolge::steht(quint32 fenster)
{
    if (xcb_connection_has_error(m_verbindung) || fenster == XCB_WINDOW_NONE)
        return false;
    xcb_get_window_attributes_reply_t* attribute = xcb_get_window_attributes_reply(
        m_verbindung, xcb_get_window_attributes(m_verbindung, xcb_window_t(fenster)), nullptr);
    // Closed: the window is gone. Minimised or withdrawn: it is not where the user left it.
    const bool sichtbar = attribute && attribute->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attribute);
    if (!sichtbar)
        return false;
    // A window id the X server has given to another program since.
    const std::optional<qint32> pid = pidVon(xcb_window_t(fenster));
    QMetaObject::invokeMethod(this, &XcbFensterfolge::ereignisseLesen, Qt::QueuedConnection);
    return !m_vorheriges || m_vorheriges->id != fenster || pid == m_vorheriges->pid;
}

void XcbFensterfolge::aktivieren(quint32 fenster)
{
    if (xcb_connection_has_error(m_verbindung))
        return;
    // Source indication 2, as a task bar sends it: the user asked for it with a click, so the window
    // manager's rules against windows that steal the focus do not apply.
    xcb_client_message_event_t nachricht{};
    nachricht.response_type = XCB_CLIENT_MESSAGE;
    nachricht.format = 32;
    nachricht.window = xcb_window_t(fenster);
    nachricht.type = m_aktivAtom;
    nachricht.data.data32[0] = 2;
    nachricht.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_verbindung, false, m_wurzel,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&nachricht));
    xcb_flush(m_verbindung);
}

void XcbFensterfolge::ereignisseLesen()
{
    bool gewechselt = false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_verbindung)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            gewechselt = gewechselt || (p->window == m_wurzel && p->atom == m_aktivAtom);
        }
        std::free(e);
    }
    if (gewechselt)
        aktivGewechselt();
}

void XcbFensterfolge::aktivGewechselt()
{
    const std::optional<quint32> aktiv = aktives();
    const std::optional<qint32> pid = aktiv ? pidVon(*aktiv) : std::nullopt;
    // Our own windows coming and going leave the one the user came from as it was. So does no
    // window at all: a window manager passes through it between two windows (openbox takes the
    // focus from the old one before it gives it to the new).
    if (aktiv && pid != qint32(::getpid()))
        m_vorheriges = Fenster{xcb_window_t(*aktiv), pid};
    Q_EMIT aktivGeaendert();
}

#include "moc_XcbFensterfolge.cpp"
