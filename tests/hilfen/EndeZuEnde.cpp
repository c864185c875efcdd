#include "EndeZuEnde.h"

#include "LogLeser.h"
#include "PulseTestHilfen.h"

#include "app/linux/InstanzDienst.h"
#include "diktat/linux/XcbWerkzeug.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace EndeZuEnde {

namespace {

bool verwalterDa()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const bool da = XcbWerkzeug::zahl(v, XcbWerkzeug::wurzel(v), "_NET_SUPPORTING_WM_CHECK").has_value();
    xcb_disconnect(v);
    return da;
}

bool trayDa()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const xcb_atom_t auswahl = XcbWerkzeug::atom(v, "_NET_SYSTEM_TRAY_S0");
    xcb_get_selection_owner_reply_t* antwort =
        xcb_get_selection_owner_reply(v, xcb_get_selection_owner(v, auswahl), nullptr);
    const bool da = antwort && antwort->owner != XCB_WINDOW_NONE;
    std::free(antwort);
    xcb_disconnect(v);
    return da;
}

} // namespace

bool taste(const QString& folge)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), folge}) == 0;
}

qint64 busBesitzer()
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(InstanzDienst::busName());
    return pid.isValid() ? qint64(pid.value()) : -1;
}

bool fensterDa(qint64 pid, const QString& titel)
{
    return fensterZahl(pid, titel) > 0;
}

int fensterZahl(qint64 pid, const QString& titel)
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    int zahl = 0;
    const auto liste = XcbWerkzeug::eigenschaft(v, XcbWerkzeug::wurzel(v), XcbWerkzeug::atom(v, "_NET_CLIENT_LIST"));
    for (int i = 0; liste && i < int(liste->daten.size() / 4); ++i) {
        xcb_window_t f = 0;
        std::memcpy(&f, liste->daten.constData() + i * 4, 4);
        if (XcbWerkzeug::zahl(v, f, "_NET_WM_PID") == std::optional<quint32>(quint32(pid)) &&
            XcbWerkzeug::text(v, f, "_NET_WM_NAME") == std::optional<QString>(titel))
            ++zahl;
    }
    xcb_disconnect(v);
    return zahl;
}

namespace {

// Every window below `fenster`, depth first.
void alleFenster(xcb_connection_t* v, xcb_window_t fenster, QList<xcb_window_t>& liste)
{
    xcb_query_tree_reply_t* baum = xcb_query_tree_reply(v, xcb_query_tree(v, fenster), nullptr);
    if (!baum)
        return;
    const xcb_window_t* kinder = xcb_query_tree_children(baum);
    const int anzahl = xcb_query_tree_children_length(baum);
    for (int i = 0; i < anzahl; ++i) {
        liste.append(kinder[i]);
        alleFenster(v, kinder[i], liste);
    }
    std::free(baum);
}

bool sichtbar(xcb_connection_t* v, xcb_window_t f)
{
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(v, xcb_get_window_attributes(v, f), nullptr);
    const bool ja = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return ja;
}

bool gehoert(xcb_connection_t* v, xcb_window_t f, qint64 pid)
{
    return XcbWerkzeug::zahl(v, f, "_NET_WM_PID") == std::optional<quint32>(quint32(pid));
}

} // namespace

std::optional<QPoint> traySymbol(qint64 pid)
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
    std::optional<QPoint> ort;
    QList<xcb_window_t> fenster;
    alleFenster(v, wurzel, fenster);
    for (const xcb_window_t f : std::as_const(fenster)) {
        // The embedded icon: a window of the program that the tray host took in (its parent is not
        // the root window).
        if (!gehoert(v, f, pid) || !sichtbar(v, f))
            continue;
        xcb_query_tree_reply_t* baum = xcb_query_tree_reply(v, xcb_query_tree(v, f), nullptr);
        const bool eingebettet = baum && baum->parent != wurzel;
        std::free(baum);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(v, xcb_get_geometry(v, f), nullptr);
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(v, xcb_translate_coordinates(v, f, wurzel, 0, 0), nullptr);
        if (eingebettet && g && t && g->width > 0 && g->width <= 64)
            ort = QPoint(t->dst_x + g->width / 2, t->dst_y + g->height / 2);
        std::free(g);
        std::free(t);
        if (ort)
            break;
    }
    xcb_disconnect(v);
    return ort;
}

bool menueOffen(qint64 pid)
{
    // A popup menu is a window of its own that the window manager leaves alone: a direct child of the
    // root window with override-redirect set.
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    bool offen = false;
    xcb_query_tree_reply_t* baum = xcb_query_tree_reply(v, xcb_query_tree(v, XcbWerkzeug::wurzel(v)), nullptr);
    const xcb_window_t* kinder = baum ? xcb_query_tree_children(baum) : nullptr;
    for (int i = 0; baum && i < xcb_query_tree_children_length(baum) && !offen; ++i) {
        if (!gehoert(v, kinder[i], pid))
            continue;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(v, xcb_get_window_attributes(v, kinder[i]), nullptr);
        offen = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect;
        std::free(a);
    }
    std::free(baum);
    xcb_disconnect(v);
    return offen;
}

bool klicken(const QPoint& punkt)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QString::number(punkt.x()), QString::number(punkt.y()),
                              QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

int aufnahmestroeme(qint64 pid)
{
    const QString liste = PulseTestHilfen::pactl({QStringLiteral("list"), QStringLiteral("source-outputs")});
    return int(liste.count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

int zaehlen(const QString& meldung)
{
    return int(LogLeser::meldungen().count(meldung));
}

namespace {

QString erkennerSkriptPfad(const QString& ordner)
{
    return QDir(ordner).filePath(QStringLiteral("erkenner.json"));
}

QJsonArray zeile(const QString& text, bool endgueltig, std::optional<int> abAudioMs)
{
    QJsonObject z{{QStringLiteral("text"), text}, {QStringLiteral("endgueltig"), endgueltig}};
    if (abAudioMs)
        z.insert(QStringLiteral("abAudioMs"), *abAudioMs);
    return QJsonArray{z};
}

} // namespace

bool erkennerSkriptSchreiben(const QString& ordner, const QString& live, const QString& endgueltig)
{
    const QJsonObject skript{{QStringLiteral("ergebnisse"), zeile(live, false, 500)},
                             {QStringLiteral("abschluss"), zeile(endgueltig, true, std::nullopt)}};
    QFile datei(erkennerSkriptPfad(ordner));
    return datei.open(QIODevice::WriteOnly) && datei.write(QJsonDocument(skript).toJson()) > 0;
}

void erkennerSkriptSetzen(QProcessEnvironment& env, const QString& ordner)
{
    env.insert(QStringLiteral("WORTFANG_ERKENNER_SKRIPT"), erkennerSkriptPfad(ordner));
}

Installation::Installation()
{
    if (!m_heim.isValid())
        return;
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cmake.start(QStringLiteral(WORTFANG_CMAKE), {QStringLiteral("--install"), QStringLiteral(WORTFANG_BAU),
                                                 QStringLiteral("--prefix"), heim() + QStringLiteral("/.local")});
    m_ok = cmake.waitForFinished(120000) && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0 &&
           QFileInfo(programm()).isExecutable();
}

QString Installation::programm() const
{
    return heim() + QStringLiteral("/.local/bin/wortfang");
}

QString Installation::desktopDatei() const
{
    return heim() + QStringLiteral("/.local/share/applications/wortfang.desktop");
}

std::unique_ptr<QProcess> Installation::starten(const QProcessEnvironment& zusatz, const QStringList& argumente) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), heim());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    for (const QString& name : zusatz.keys())
        env.insert(name, zusatz.value(name));
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(programm(), argumente);
    return p;
}

Fensterverwaltung::Fensterverwaltung(const QString& ordner, Belegung belegung)
{
    QStringList argumente{QStringLiteral("--sm-disable")};
    if (belegung == Belegung::leer) {
        const QString rc = ordner + QStringLiteral("/rc.xml");
        QFile f(rc);
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                "  <focus><focusNew>yes</focusNew></focus>\n"
                "  <keyboard></keyboard>\n"
                "  <mouse></mouse>\n"
                "</openbox_config>\n");
        f.close();
        argumente << QStringLiteral("--config-file") << rc;
    }
    // The window manager of a test that ran before must have gone.
    (void)QTest::qWaitFor([] { return !verwalterDa(); }, 10000);
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_prozess.start(QStringLiteral("openbox"), argumente);
    m_laeuft = m_prozess.waitForStarted(5000) && QTest::qWaitFor(verwalterDa, 10000);
}

Fensterverwaltung::~Fensterverwaltung()
{
    if (m_prozess.state() == QProcess::NotRunning)
        return;
    m_prozess.terminate();
    if (!m_prozess.waitForFinished(5000)) {
        m_prozess.kill();
        m_prozess.waitForFinished(3000);
    }
}

Infobereich::Infobereich()
{
    // The tray of a test that ran before must have gone.
    (void)QTest::qWaitFor([] { return !trayDa(); }, 10000);
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_prozess.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--expand"), QStringLiteral("false"),
                     QStringLiteral("--height"), QStringLiteral("24")});
    m_laeuft = m_prozess.waitForStarted(5000) && QTest::qWaitFor(trayDa, 10000);
}

Infobereich::~Infobereich()
{
    if (m_prozess.state() == QProcess::NotRunning)
        return;
    m_prozess.terminate();
    if (!m_prozess.waitForFinished(5000)) {
        m_prozess.kill();
        m_prozess.waitForFinished(3000);
    }
}

} // namespace EndeZuEnde
