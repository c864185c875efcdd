#include "diktat/linux/XcbVordergrund.h"

#include "diktat/linux/AppKennung.h"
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

std::optional<xcb_window_t> XcbVordergrund::aktivesFenster()
{
    if (xcb_connection_has_error(m_verbindung))
        return std::nullopt;
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(m_verbindung);
    if (const std::optional<quint32> aktiv = XcbWerkzeug::zahl(m_verbindung, wurzel, "_NET_ACTIVE_WINDOW")) {
        if (*aktiv == XCB_WINDOW_NONE)
            return std::nullopt;
        return xcb_window_t(*aktiv);
    }

    // No window manager: the input focus, walked up to the window below the root.
    xcb_get_input_focus_reply_t* fokus =
        xcb_get_input_focus_reply(m_verbindung, xcb_get_input_focus(m_verbindung), nullptr);
    if (!fokus)
        return std::nullopt;
    xcb_window_t fenster = fokus->focus;
    std::free(fokus);
    if (fenster == XCB_WINDOW_NONE || fenster == XCB_INPUT_FOCUS_POINTER_ROOT || fenster == wurzel)
        return std::nullopt;
    for (int tiefe = 0; tiefe < 32; ++tiefe) {
        if (XcbWerkzeug::zahl(m_verbindung, fenster, "_NET_WM_PID"))
            return fenster;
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
    const std::optional<AppKennung::Programm> p = AppKennung::vonFenster(m_verbindung, *fenster);
    if (!p)
        return std::nullopt;
    return Programm{p->pid, p->appID, p->name};
}
