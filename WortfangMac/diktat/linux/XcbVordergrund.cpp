#include "diktat/linux/XcbVordergrund.h"

#include "diktat/linux/XcbWerkzeug.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

XcbVordergrund::XcbVordergrund()
    : m_verbindung(xcb_connect(nullptr, nullptr))
{}

XcbVordergrund::~XcbVordergrund()
{
    xcb_disconnect(m_verbindung);
}

qint32 XcbVordergrund::eigenePid() const
{
    return qint32(getpid());
}

bool XcbVordergrund::laeuft(qint32 pid) const
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // The state follows the command name in parentheses: an ended process is a zombie until
        // its parent collects it, and takes no keystrokes.
        const QByteArray zeile = stat.readAll();
        const qsizetype ende = zeile.lastIndexOf(')');
        return ende < 0 || ende + 2 >= zeile.size() || (zeile.at(ende + 2) != 'Z' && zeile.at(ende + 2) != 'X');
    }
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void XcbVordergrund::atomeHolen()
{
    if (m_atome)
        return;
    // Atoms live as long as the X server: asked once, all together. Made when missing, as every
    // window manager and toolkit does; a window without the property reads the same either way.
    ++m_rundreisen;
    const QList<xcb_atom_t> a = XcbWerkzeug::atome(
        m_verbindung, {"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"});
    m_aktivesFenster = a.at(0);
    ++m_rundreisen;
    m_atome = AppKennung::Atome{a.at(1), a.at(2), a.at(3), XcbWerkzeug::prozesseLesbar(m_verbindung)};
}

std::optional<xcb_window_t> XcbVordergrund::aktivesFenster()
{
    if (xcb_connection_has_error(m_verbindung))
        return std::nullopt;
    atomeHolen();
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(m_verbindung);
    ++m_rundreisen;
    if (const std::optional<quint32> aktiv =
            XcbWerkzeug::alsZahl(XcbWerkzeug::eigenschaft(m_verbindung, wurzel, m_aktivesFenster))) {
        if (*aktiv == XCB_WINDOW_NONE)
            return std::nullopt;
        return xcb_window_t(*aktiv);
    }

    // No window manager: the input focus, walked up to the window below the root.
    ++m_rundreisen;
    xcb_get_input_focus_reply_t* fokus =
        xcb_get_input_focus_reply(m_verbindung, xcb_get_input_focus(m_verbindung), nullptr);
    if (!fokus)
        return std::nullopt;
    xcb_window_t fenster = fokus->focus;
    std::free(fokus);
    if (fenster == XCB_WINDOW_NONE || fenster == XCB_INPUT_FOCUS_POINTER_ROOT || fenster == wurzel)
        return std::nullopt;
    for (int tiefe = 0; tiefe < 32; ++tiefe) {
        ++m_rundreisen;
        if (XcbWerkzeug::alsZahl(XcbWerkzeug::eigenschaft(m_verbindung, fenster, m_atome->pid)))
            return fenster;
        ++m_rundreisen;
        xcb_query_tree_reply_t* baum =
            xcb_query_tree_reply(m_verbindung, xcb_query_tree(m_verbindung, fenster), nullptr);
        if (!baum)
            return std::nullopt;
        const xcb_window_t eltern = baum->parent;
        std::free(baum);
        if (eltern == wurzel || eltern == XCB_WINDOW_NONE)
            return fenster;
        fenster = eltern;
    }
    return std::nullopt;
}

std::optional<Vordergrund::Programm> XcbVordergrund::aktuell()
{
    const std::optional<xcb_window_t> fenster = aktivesFenster();
    if (!fenster)
        return std::nullopt;
    const std::optional<AppKennung::Programm> p =
        AppKennung::vonFenster(m_verbindung, *fenster, *m_atome, &m_rundreisen);
    if (!p)
        return std::nullopt;
    return Programm{p->pid, p->appID, p->name, quint32(*fenster)};
}
