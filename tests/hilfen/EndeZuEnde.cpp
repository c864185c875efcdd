#include "EndeZuEnde.h"

#include "LogLeser.h"
#include "PulseTestHilfen.h"

#include "app/linux/InstanzDienst.h"
#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/XcbWerkzeug.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atspi/atspi-constants.h>

#include <atomic>
#include <cstring>
#include <memory>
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

namespace {

QList<MacAXIdentitaet> kinder(AtspiArbeiter& arbeiter, const MacAXIdentitaet& element, bool& ok)
{
    const QDBusMessage antwort = arbeiter.rufen(element.bus, element.pfad, QStringLiteral("org.a11y.atspi.Accessible"),
                                                QStringLiteral("GetChildren"));
    QList<MacAXIdentitaet> liste;
    ok = ok && antwort.type() == QDBusMessage::ReplyMessage && !antwort.arguments().isEmpty();
    if (!ok)
        return liste;
    const QDBusArgument argument = antwort.arguments().constFirst().value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString bus;
        QDBusObjectPath pfad;
        argument.beginStructure();
        argument >> bus >> pfad;
        argument.endStructure();
        liste.append(MacAXIdentitaet{bus, pfad.path()});
    }
    argument.endArray();
    return liste;
}

std::optional<bool> fensterAktivLesen(qint64 pid, const QString& titel)
{
    AtspiArbeiter& arbeiter = AtspiArbeiter::shared();
    if (!arbeiter.bereit())
        return std::nullopt;
    bool ok = true;
    const MacAXIdentitaet registry{QStringLiteral("org.a11y.atspi.Registry"),
                                   QStringLiteral("/org/a11y/atspi/accessible/root")};
    for (const MacAXIdentitaet& programm : kinder(arbeiter, registry, ok)) {
        if (arbeiter.prozess(programm.bus) != std::optional<qint32>(qint32(pid)))
            continue;
        for (const MacAXIdentitaet& fenster : kinder(arbeiter, programm, ok)) {
            const QVariant name =
                arbeiter.eigenschaft(fenster, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("Name"));
            if (!name.isValid() || name.toString() != titel)
                continue;
            const QDBusMessage antwort = arbeiter.rufen(
                fenster.bus, fenster.pfad, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetState"));
            if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
                return std::nullopt;
            const QList<uint> woerter = qdbus_cast<QList<uint>>(antwort.arguments().constFirst());
            if (woerter.isEmpty())
                return std::nullopt;
            return (woerter.constFirst() & (1u << ATSPI_STATE_ACTIVE)) != 0;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<bool> fensterAktivGemeldet(qint64 pid, const QString& titel)
{
    auto ergebnis = std::make_shared<std::optional<bool>>();
    auto fertig = std::make_shared<std::atomic<bool>>(false);
    AtspiArbeiter::shared().einreihen([pid, titel, ergebnis, fertig] {
        // A busy program answers late; the test waits for the answer rather than the product's limit.
        AtspiArbeiter::shared().setZeitlimit(5000);
        *ergebnis = fensterAktivLesen(pid, titel);
        AtspiArbeiter::shared().setZeitlimit(AtspiArbeiter::nachrichtenLimitMs);
        *fertig = true;
    });
    if (!QTest::qWaitFor([&] { return fertig->load(); }, 30000))
        return std::nullopt;
    return *ergebnis;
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
