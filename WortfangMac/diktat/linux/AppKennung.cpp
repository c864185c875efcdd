/*
 * Finds the process behind an X11 window and an app id for it. `vonFenster` reads the window's
 * properties in one request and falls back to files under /proc step by step; `fuerPid` goes the
 * other way and searches the window list for a process. Names taken as an app id pass through
 * `bereinigt`, so an unusable one makes way for the next source.
 */
#include "diktat/linux/AppKennung.h"

#include "diktat/linux/Prozesse.h"
#include "diktat/linux/XcbWerkzeug.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <cstring>

namespace AppKennung {

namespace {

bool istKennung(const QString& text)
{
    static const QRegularExpression muster(QStringLiteral("^[A-Za-z0-9._+-]{1,255}$"));
    return muster.match(text).hasMatch();
}

// Turns a raw name into an id or none: "org.kde.konsole.desktop" loses its last 8 characters and
// becomes "org.kde.konsole". A name with spaces or slashes, an empty one or one over 255
// characters gives none. Letter case is kept; callers that want lower case convert first.
std::optional<QString> bereinigt(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString t = text->trimmed();
    if (t.endsWith(QStringLiteral(".desktop")))
        t.chop(8);
    if (!istKennung(t))
        return std::nullopt;
    return t;
}

std::optional<QString> wmKlasse(const std::optional<XcbWerkzeug::Eigenschaft>& e)
{
    if (!e || e->format != 8)
        return std::nullopt;
    // "instance\0class\0"
    const QList<QByteArray> teile = e->daten.split('\0');
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty rest, so index 1 is the class. A
    // value without any zero byte gives one part and is refused.
    if (teile.size() < 2 || teile.at(1).isEmpty())
        return std::nullopt;
    return QString::fromLatin1(teile.at(1));
}

} // namespace

// The kernel cuts this name to 15 characters, which is why `programmKennung` tries the
// executable's file name first.
std::optional<QString> prozessName(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile datei(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString name = QString::fromUtf8(datei.readAll()).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> flatpakID(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    // The path leads through the process's own root directory, so it shows the file as the sandbox
    // sees it.
    QFile datei(QStringLiteral("/proc/%1/root/.flatpak-info").arg(pid));
    if (!datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool imAbschnitt = false;
    while (!datei.atEnd()) {
        const QString zeile = QString::fromUtf8(datei.readLine()).trimmed();
        if (zeile.startsWith(u'[')) {
            // Each section header switches this anew, so a "name=" line in another section is not
            // taken for the id.
            imAbschnitt = zeile == QStringLiteral("[Application]");
            continue;
        }
        if (imAbschnitt && zeile.startsWith(QStringLiteral("name=")))
            return bereinigt(zeile.mid(5));
    }
    return std::nullopt;
}

std::optional<QString> programmKennung(qint32 pid)
{
    if (const std::optional<QString> datei = Prozesse::programmDatei(pid)) {
        // "/usr/bin/wish8.6", also "… (deleted)" after an update replaced it.
        QString name = datei->section(u'/', -1);
        // The suffix has to go before `bereinigt`, whose pattern allows neither spaces nor
        // parentheses.
        if (const qsizetype geloescht = name.indexOf(QStringLiteral(" (deleted)")); geloescht > 0)
            name.truncate(geloescht);
        if (const std::optional<QString> kennung = bereinigt(name.toLower()))
            return kennung;
    }
    if (const std::optional<QString> name = prozessName(pid))
        return bereinigt(name->toLower());
    return std::nullopt;
}

Atome Atome::holen(xcb_connection_t* verbindung)
{
    const QList<xcb_atom_t> a =
        XcbWerkzeug::atome(verbindung, {"_NET_WM_PID", "_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"});
    // The indexes follow the order of the names asked for above; change both together.
    return Atome{a.at(0), a.at(1), a.at(2), XcbWerkzeug::prozesseLesbar(verbindung)};
}

std::optional<Programm> vonFenster(xcb_connection_t* verbindung, xcb_window_t fenster, const Atome& atome,
                                   quint64* rundreisen)
{
    quint64 eigene = 0;
    // Without a caller's counter the count goes into a local one, so the code below need not check
    // for null.
    quint64& gezaehlt = rundreisen ? *rundreisen : eigene;
    ++gezaehlt;
    // The values come back in the order of this list: 0 the process, 1 the class, 2 the GTK id, 3
    // the KDE desktop file.
    const QList<std::optional<XcbWerkzeug::Eigenschaft>> werte = XcbWerkzeug::eigenschaften(
        verbindung, fenster, {atome.pid, XCB_ATOM_WM_CLASS, atome.gtkKennung, atome.kdeDesktopDatei});
    std::optional<qint32> pid;
    if (const std::optional<quint32> genannt = XcbWerkzeug::alsZahl(werte.at(0)); genannt && *genannt > 0)
        pid = qint32(*genannt);
    if (!pid && atome.prozesseLesbar) {
        ++gezaehlt;
        pid = XcbWerkzeug::prozessVon(verbindung, fenster);
    }
    if (!pid)
        return std::nullopt;
    Programm p;
    p.pid = *pid;
    const std::optional<QString> klasse = wmKlasse(werte.at(1));
    p.appID = bereinigt(XcbWerkzeug::alsText(werte.at(2)));
    if (!p.appID)
        p.appID = bereinigt(XcbWerkzeug::alsText(werte.at(3)));
    if (!p.appID)
        p.appID = flatpakID(p.pid);
    // The class is lowered for the id only; `name` below keeps it as written.
    if (!p.appID && klasse)
        p.appID = bereinigt(klasse->toLower());
    if (!p.appID)
        p.appID = programmKennung(p.pid);
    p.name = klasse ? klasse : prozessName(p.pid);
    return p;
}

std::optional<QString> fuerPid(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    std::optional<QString> kennung;
    // xcb_connect returns an object even when it fails, and that has to be released as well, hence
    // the disconnect in both branches.
    if (xcb_connection_t* verbindung = xcb_connect(nullptr, nullptr); !xcb_connection_has_error(verbindung)) {
        const xcb_window_t wurzel = XcbWerkzeug::wurzel(verbindung);
        const std::optional<XcbWerkzeug::Eigenschaft> liste =
            XcbWerkzeug::eigenschaft(verbindung, wurzel, XcbWerkzeug::atom(verbindung, "_NET_CLIENT_LIST", true));
        if (liste && liste->format == 32) {
            const Atome atome = Atome::holen(verbindung);
            // Each window id takes 4 bytes, so 12 bytes are 3 windows. They are copied out because
            // the byte array promises no alignment for a direct read.
            const int anzahl = int(liste->daten.size() / 4);
            for (int i = 0; i < anzahl && !kennung; ++i) {
                xcb_window_t fenster = 0;
                std::memcpy(&fenster, liste->daten.constData() + i * 4, 4);
                const std::optional<Programm> p = vonFenster(verbindung, fenster, atome);
                // A window of the process that yields no id does not end the search; the loop
                // stops at the first id found.
                if (p && p->pid == pid)
                    kennung = p->appID;
            }
        }
        xcb_disconnect(verbindung);
    } else {
        xcb_disconnect(verbindung);
    }
    if (!kennung)
        kennung = programmKennung(pid);
    return kennung;
}

} // namespace AppKennung
