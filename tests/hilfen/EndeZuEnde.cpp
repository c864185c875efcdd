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

} // namespace EndeZuEnde
