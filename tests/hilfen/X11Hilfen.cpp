/*
 * Gives tests real counterparts on an X11 desktop: target programs steered by JSON lines over
 * their standard streams, a window manager, a separate display, a clipboard owner that does not
 * answer, and helpers that read clipboard, focus and text from outside. Waiting is mostly done
 * with QTest's wait, which keeps this thread's event loop running; the target programs' output
 * arrives only that way. Blocking clipboard and accessibility reads therefore run on other threads
 * and hand their result back. Waits have time limits, so a test has to check results rather than
 * assume success.
 */
#include "X11Hilfen.h"

#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/AtspiZielQuelle.h"
#include "diktat/linux/XcbAblageLesung.h"
#include "diktat/linux/XcbVordergrund.h"
#include "diktat/linux/XcbWerkzeug.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QTest>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Without a window the helper program is used, told so by the two extra arguments.
Zielprozess::Zielprozess(QStringList argumente, bool mitFenster)
    : Zielprozess(mitFenster ? Zielart::qt : Zielart::helfer,
                  mitFenster ? argumente : argumente << QStringLiteral("--ohneFenster") << QStringLiteral("1"))
{}

// Starts the target program and waits up to 10 s for its "bereit" event. If it does not come,
// process ID and window keep their initial values, and the test has to notice that.
Zielprozess::Zielprozess(Zielart art, QStringList argumente)
{
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    // Makes Qt publish its accessibility tree even though no assistive program asked for it; the
    // focus helpers below depend on that tree.
    umgebung.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // Forces X11 even if the session would make Qt choose another platform, since the helpers here
    // speak only X11.
    umgebung.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_prozess.setProcessEnvironment(umgebung);
    // Error output goes straight to the test's own, so standard output carries only the event
    // lines.
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_prozess, &QProcess::readyReadStandardOutput, this, &Zielprozess::lesen);
    const char* programm = art == Zielart::qt       ? ZIELPROGRAMM
                           : art == Zielart::helfer ? ABLAGEHELFER
                           : art == Zielart::x      ? XZIELPROGRAMM
                                                    : XZIELANDERS;
    m_prozess.start(QString::fromUtf8(programm), argumente);
    if (warteAuf([](const QJsonObject& e) { return e.value(QStringLiteral("ereignis")) == QStringLiteral("bereit"); },
                 10000)) {
        for (const QJsonObject& e : std::as_const(m_ereignisse)) {
            if (e.value(QStringLiteral("ereignis")) != QStringLiteral("bereit"))
                continue;
            m_pid = qint32(e.value(QStringLiteral("pid")).toInteger());
            // Not every target has a window, so the field may be missing.
            if (e.contains(QStringLiteral("fenster")))
                m_fenster = quint32(e.value(QStringLiteral("fenster")).toInteger());
        }
    }
}

Zielprozess::~Zielprozess()
{
    if (m_prozess.state() == QProcess::NotRunning)
        return;
    // Asks the program to end by itself first; only after 3 s is it killed. The second wait
    // collects the process before the QProcess is destroyed.
    befehl({{QStringLiteral("befehl"), QStringLiteral("ende")}});
    if (!m_prozess.waitForFinished(3000)) {
        m_prozess.kill();
        m_prozess.waitForFinished(3000);
    }
}

void Zielprozess::befehl(const QJsonObject& befehl)
{
    // One command per line. Compact JSON contains no raw line break, so the newline marks the end
    // without doubt.
    m_prozess.write(QJsonDocument(befehl).toJson(QJsonDocument::Compact) + '\n');
}

void Zielprozess::lesen()
{
    m_puffer.append(m_prozess.readAllStandardOutput());
    qsizetype ende;
    // A read may bring half a line or several. From `{"a":1}` newline `{"b"`, the first object is
    // taken and the rest stays in the buffer until its newline arrives.
    while ((ende = m_puffer.indexOf('\n')) >= 0) {
        const QJsonObject e = QJsonDocument::fromJson(m_puffer.left(ende)).object();
        m_puffer.remove(0, ende + 1);
        // A line that is not a JSON object parses to an empty one and is dropped.
        if (!e.isEmpty())
            m_ereignisse.append(e);
    }
}

bool Zielprozess::warteAuf(const std::function<bool(const QJsonObject&)>& passt, int ms)
{
    // Looks through all events since the start, so one that came before the call counts as well.
    // Use this for events that happen once; for the answer to a new command, only events after it
    // may count, as in `zustand`.
    return QTest::qWaitFor(
        [&] {
            for (const QJsonObject& e : std::as_const(m_ereignisse)) {
                if (passt(e))
                    return true;
            }
            return false;
        },
        ms);
}

bool Zielprozess::warteAufText(const QString& feld, const QString& text, int ms)
{
    return warteAuf(
        [&](const QJsonObject& e) {
            return e.value(QStringLiteral("ereignis")) == QStringLiteral("text") &&
                   e.value(QStringLiteral("feld")) == feld && e.value(QStringLiteral("text")) == text;
        },
        ms);
}

QJsonObject Zielprozess::zustand()
{
    // Remembers how many events there were before the command, so an answer to an earlier call is
    // not mistaken for this one. Returns an empty object if none comes within 5 s.
    const qsizetype vorher = m_ereignisse.size();
    befehl({{QStringLiteral("befehl"), QStringLiteral("zustand")}});
    QJsonObject gefunden;
    (void)QTest::qWaitFor(
        [&] {
            for (qsizetype i = vorher; i < m_ereignisse.size(); ++i) {
                if (m_ereignisse.at(i).value(QStringLiteral("ereignis")) == QStringLiteral("zustand")) {
                    gefunden = m_ereignisse.at(i);
                    return true;
                }
            }
            return false;
        },
        5000);
    return gefunden;
}

bool Zielprozess::ablageSetzen(const AblageElement& inhalt)
{
    // Contents travel as Base64 because they may be any bytes. QJsonObject sorts its keys, so the
    // order of the types is sent as a separate array.
    QJsonObject typen;
    QJsonArray reihenfolge;
    for (const auto& [typ, daten] : inhalt.typen) {
        typen.insert(typ, QString::fromLatin1(daten.toBase64()));
        reihenfolge.append(typ);
    }
    const qsizetype vorher = m_ereignisse.size();
    befehl({{QStringLiteral("befehl"), QStringLiteral("ablage")},
            {QStringLiteral("typen"), typen},
            {QStringLiteral("reihenfolge"), reihenfolge}});
    // Waits for the program's confirmation, so that the next step does not read the clipboard
    // before it has changed.
    return QTest::qWaitFor(
        [&] {
            for (qsizetype i = vorher; i < m_ereignisse.size(); ++i) {
                if (m_ereignisse.at(i).value(QStringLiteral("ereignis")) == QStringLiteral("ablage"))
                    return true;
            }
            return false;
        },
        5000);
}

bool Zielprozess::ablageLeeren()
{
    const qsizetype vorher = m_ereignisse.size();
    befehl({{QStringLiteral("befehl"), QStringLiteral("ablageLeeren")}});
    return QTest::qWaitFor(
        [&] {
            for (qsizetype i = vorher; i < m_ereignisse.size(); ++i) {
                // The first answer decides: if it says the clipboard is not empty, the wait runs
                // out and the result is false.
                if (m_ereignisse.at(i).value(QStringLiteral("ereignis")) == QStringLiteral("ablageLeer"))
                    return m_ereignisse.at(i).value(QStringLiteral("leer")).toBool();
            }
            return false;
        },
        5000);
}

namespace {

// The window a running window manager announces on the root window; none without one.
std::optional<xcb_window_t> verwalterFenster(xcb_connection_t* v)
{
    const std::optional<quint32> f = XcbWerkzeug::zahl(v, XcbWerkzeug::wurzel(v), "_NET_SUPPORTING_WM_CHECK");
    if (!f)
        return std::nullopt;
    // A window manager that has just ended may leave the property behind; its window is gone then.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(v, xcb_get_geometry(v, *f), nullptr);
    if (!g)
        return std::nullopt;
    // xcb replies are allocated with malloc and belong to the caller.
    std::free(g);
    return xcb_window_t(*f);
}

} // namespace

// Starts openbox for the duration of a test. Only one window manager can run on a display, so it
// first gives an earlier one up to 10 s to disappear, then waits until the new one has announced
// itself.
Fensterverwalter::Fensterverwalter()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    // The window manager of a test that ran before must have gone.
    (void)QTest::qWaitFor([&] { return !verwalterFenster(v); }, 10000);
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_prozess.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (m_prozess.waitForStarted(5000)) {
        // Started is not enough: requests to activate a window are heard only once the manager has
        // set itself up. The process state is checked as well, so an openbox that quit at once
        // does not count as running.
        m_laeuft = QTest::qWaitFor(
            [&] { return m_prozess.state() == QProcess::Running && verwalterFenster(v).has_value(); }, 10000);
    }
    xcb_disconnect(v);
}

Fensterverwalter::~Fensterverwalter()
{
    if (m_prozess.state() == QProcess::NotRunning)
        return;
    m_prozess.terminate();
    if (!m_prozess.waitForFinished(3000)) {
        m_prozess.kill();
        m_prozess.waitForFinished(3000);
    }
}

// Starts an Xvfb that also listens on TCP and points DISPLAY at it, so connections opened
// afterwards go there. Xvfb chooses a free display number itself and reports it through a pipe,
// which avoids clashes with displays already in use. On failure DISPLAY stays as it was.
TcpAnzeige::TcpAnzeige()
    : m_vorher(qgetenv("DISPLAY"))
{
    int rohr[2];
    // Close-on-exec keeps the pipe's ends out of programs started later.
    if (::pipe2(rohr, O_CLOEXEC) != 0)
        return;
    const pid_t kind = ::fork();
    if (kind == 0) {
        // The child: the display's number goes to fd 3, its talk nowhere.
        ::dup2(rohr[1], 3);
        const int nichts = ::open("/dev/null", O_WRONLY);
        ::dup2(nichts, 1);
        ::dup2(nichts, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-listen", "tcp", "-noreset",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(rohr[1]);
    if (kind < 0) {
        ::close(rohr[0]);
        return;
    }
    m_pid = kind;
    QByteArray nummer;
    pollfd warten{rohr[0], POLLIN, 0};
    // The number comes as text ending in a newline. As the parent has closed its writing end, an
    // Xvfb that dies closes the pipe; `read` then returns 0 and the loop ends early. The 10 s
    // apply to each byte.
    while (!nummer.endsWith('\n') && ::poll(&warten, 1, 10000) > 0) {
        char zeichen = 0;
        if (::read(rohr[0], &zeichen, 1) != 1)
            break;
        nummer.append(zeichen);
    }
    ::close(rohr[0]);
    if (nummer.trimmed().isEmpty()) {
        ::kill(pid_t(m_pid), SIGTERM);
        ::waitpid(pid_t(m_pid), nullptr, 0);
        // Zero tells the destructor that there is neither a process to end nor a DISPLAY to
        // restore.
        m_pid = 0;
        return;
    }
    // The newline is trimmed off: "99" and a newline become ":99".
    qputenv("DISPLAY", ":" + nummer.trimmed());
}

TcpAnzeige::~TcpAnzeige()
{
    // Reached with a PID only if the constructor also changed DISPLAY, so ending the process and
    // restoring the variable belong together.
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    ::waitpid(pid_t(m_pid), nullptr, 0);
    qputenv("DISPLAY", m_vorher);
}

namespace X11Hilfen {

std::optional<qint32> aktiverProzess()
{
    XcbVordergrund vorne;
    const std::optional<Vordergrund::Programm> p = vorne.aktuell();
    if (!p)
        return std::nullopt;
    return p->pid;
}

// Brings a window of process `pid` to the front and returns whether it got there. With an empty
// `titel` any window of the process will do; otherwise the title has to match exactly, which tells
// apart several windows of one program.
bool aktivieren(qint32 pid, int ms, const QString& titel)
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
    const xcb_atom_t aktivAtom = XcbWerkzeug::atom(v, "_NET_ACTIVE_WINDOW");
    const bool lesbar = XcbWerkzeug::prozesseLesbar(v);
    const auto fensterSuchen = [&]() -> xcb_window_t {
        const auto liste = XcbWerkzeug::eigenschaft(v, wurzel, XcbWerkzeug::atom(v, "_NET_CLIENT_LIST"));
        if (!liste)
            return XCB_WINDOW_NONE;
        // The property is a packed list of 32-bit window IDs, so 12 bytes hold 3 windows. They are
        // copied out because the byte array promises no alignment for a 32-bit read.
        for (int i = 0; i < int(liste->daten.size() / 4); ++i) {
            xcb_window_t f = 0;
            std::memcpy(&f, liste->daten.constData() + i * 4, 4);
            // A window that names no process is its client's.
            std::optional<quint32> prozess = XcbWerkzeug::zahl(v, f, "_NET_WM_PID");
            // Asks the X server which process owns the window, if it can tell. An unknown one
            // becomes 0.
            if (!prozess && lesbar)
                prozess = quint32(XcbWerkzeug::prozessVon(v, f).value_or(0));
            if (prozess != std::optional<quint32>(quint32(pid)))
                continue;
            if (titel.isEmpty())
                return f;
            const auto name = XcbWerkzeug::eigenschaft(v, f, XcbWerkzeug::atom(v, "_NET_WM_NAME"));
            if (name && QString::fromUtf8(name->daten) == titel)
                return f;
        }
        return XCB_WINDOW_NONE;
    };
    const auto bitten = [&](xcb_window_t ziel) {
        // Source indication 2 (a pager): the window manager follows it without focus-stealing rules.
        xcb_client_message_event_t nachricht{};
        // Activation is a request to the window manager: the message names the target window but
        // is sent to the root window with the substructure masks, where the manager listens.
        nachricht.response_type = XCB_CLIENT_MESSAGE;
        nachricht.format = 32;
        nachricht.window = ziel;
        nachricht.type = aktivAtom;
        nachricht.data.data32[0] = 2;
        nachricht.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(v, false, wurzel, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&nachricht));
        // xcb collects requests in a buffer; unflushed, this one could stay there while the code
        // waits for its effect.
        xcb_flush(v);
    };
    const auto istAktiv = [&](xcb_window_t ziel) {
        return XcbWerkzeug::zahl(v, wurzel, "_NET_ACTIVE_WINDOW") == std::optional<quint32>(quint32(ziel));
    };
    // A program that has just mapped its window may take the focus back once; ask again until it holds.
    QElapsedTimer uhr;
    uhr.start();
    bool aktiv = false;
    // Each round looks for the window anew, since it may not be mapped yet, asks and watches for
    // 500 ms. The limit is checked only between rounds, so with 2000 ms a round begun at 1900 may
    // run until about 2400.
    while (!aktiv && uhr.elapsed() < ms) {
        const xcb_window_t ziel = fensterSuchen();
        if (ziel != XCB_WINDOW_NONE)
            bitten(ziel);
        // The process alone is enough without a title. With one, the active window must also be
        // the one found, as another window of the same process would pass the first test.
        aktiv = QTest::qWaitFor(
            [&] { return aktiverProzess() == pid && (titel.isEmpty() || (ziel != XCB_WINDOW_NONE && istAktiv(ziel))); },
            500);
    }
    xcb_disconnect(v);
    return aktiv;
}

namespace {

// Runs a read of the clipboard on its own thread while this one keeps serving events.
template <typename T>
std::optional<T> lesenNebenher(std::function<std::optional<T>(XcbAblageLesung&)> lesen,
                               const QByteArray& auswahl = QByteArrayLiteral("CLIPBOARD"))
{
    // Both are shared with the thread because it is detached: if the wait below gives up after 15
    // s, a late read still writes to living memory. The flag is set after the result, so whoever
    // sees it true also sees the finished result. Serving events meanwhile matters when this very
    // process owns the clipboard and has to answer the read.
    auto ergebnis = std::make_shared<std::optional<T>>();
    auto fertig = std::make_shared<std::atomic<bool>>(false);
    std::thread([ergebnis, fertig, lesen, auswahl] {
        XcbAblageLesung lesung{Abbruch(), auswahl};
        *ergebnis = lesen(lesung);
        *fertig = true;
    }).detach();
    (void)QTest::qWaitFor([&] { return fertig->load(); }, 15000);
    // The result is touched only when the thread is done; a timeout looks like a failed read.
    return fertig->load() ? *ergebnis : std::nullopt;
}

} // namespace

std::optional<AblageElement> ablageLesen()
{
    return lesenNebenher<AblageElement>([](XcbAblageLesung& lesung) -> std::optional<AblageElement> {
        const std::optional<QStringList> typen = lesung.typen();
        if (!typen)
            return std::nullopt;
        AblageElement e;
        for (const QString& typ : *typen) {
            // These targets belong to the selection protocol and carry no content, so they would
            // only disturb a comparison with what was put in.
            if (typ == QStringLiteral("TARGETS") || typ == QStringLiteral("MULTIPLE") ||
                typ == QStringLiteral("TIMESTAMP") || typ == QStringLiteral("SAVE_TARGETS"))
                continue;
            // A type that is offered but cannot be read stays in the element with empty data, so
            // the test still sees that it was offered.
            e.setzen(typ, lesung.daten(typ).value_or(QByteArray()));
        }
        return e;
    });
}

std::optional<QByteArray> ablageDaten(const QString& typ, const QByteArray& auswahl)
{
    return lesenNebenher<QByteArray>(
        [typ](XcbAblageLesung& lesung) -> std::optional<QByteArray> {
            const std::optional<QStringList> typen = lesung.typen();
            // Asks for the offered types first, so a type nobody offers gives no value instead of
            // a request for it.
            if (!typen || !typen->contains(typ))
                return std::nullopt;
            return lesung.daten(typ);
        },
        auswahl);
}

QStringList ablageTypen()
{
    // An empty list stands both for a failed read and for a clipboard that offers nothing.
    return lesenNebenher<QStringList>([](XcbAblageLesung& lesung) { return lesung.typen(); }).value_or(QStringList());
}

bool bedienungshilfenSchalten(bool an)
{
    QDBusMessage aufruf =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // `Set` expects its value as a D-Bus variant, so the bool is wrapped; passed bare, it would
    // not match the method's signature.
    aufruf << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(an));
    // An error or a missing bus gives another message type and so false.
    return QDBusConnection::sessionBus().call(aufruf).type() == QDBusMessage::ReplyMessage;
}

namespace {

// Runs `arbeit` with the focused element of `pid` on the accessibility worker and waits for it.
template <typename T>
std::optional<T> mitFokus(qint32 pid, std::function<std::optional<T>(AtspiZielQuelle&, const MacAXIdentitaet&)> arbeit)
{
    // Shared for the same reason as in `lesenNebenher`: the job may still be queued or running
    // when the wait ends after 10 s.
    auto ergebnis = std::make_shared<std::optional<T>>();
    auto fertig = std::make_shared<std::atomic<bool>>(false);
    // The source is created and used inside the job, so its calls run on the worker while this
    // thread stays free to serve events.
    AtspiArbeiter::shared().einreihen([pid, arbeit, ergebnis, fertig] {
        MacZielApp app;
        app.pid = pid;
        AtspiZielQuelle quelle(app, true);
        // Without a focused element `arbeit` is not called and the result stays empty.
        if (const std::optional<MacAXIdentitaet> fokus = quelle.fokus())
            *ergebnis = arbeit(quelle, *fokus);
        *fertig = true;
    });
    (void)QTest::qWaitFor([&] { return fertig->load(); }, 10000);
    return *ergebnis;
}

const QString textSchnittstelle = QStringLiteral("org.a11y.atspi.Text");

} // namespace

bool caretSetzen(qint32 pid, int zeichen)
{
    // False has several causes here: no focused element, no usable reply, or a target that refused
    // the position.
    return mitFokus<bool>(pid,
                          [zeichen](AtspiZielQuelle& quelle, const MacAXIdentitaet& e) -> std::optional<bool> {
                              const std::optional<QDBusMessage> antwort =
                                  quelle.rufen(e, textSchnittstelle, QStringLiteral("SetCaretOffset"), {zeichen});
                              if (!antwort || antwort->type() != QDBusMessage::ReplyMessage ||
                                  antwort->arguments().isEmpty())
                                  return false;
                              return antwort->arguments().constFirst().toBool();
                          })
        .value_or(false);
}

std::optional<QString> fokusText(qint32 pid)
{
    return mitFokus<QString>(pid, [](AtspiZielQuelle& quelle, const MacAXIdentitaet& e) -> std::optional<QString> {
        // The end offset -1 means up to the end of the text. No value means that the text could
        // not be read, while an empty field gives an empty string.
        const std::optional<QDBusMessage> antwort =
            quelle.rufen(e, textSchnittstelle, QStringLiteral("GetText"), {0, -1});
        if (!antwort || antwort->type() != QDBusMessage::ReplyMessage || antwort->arguments().isEmpty())
            return std::nullopt;
        return antwort->arguments().constFirst().toString();
    });
}

} // namespace X11Hilfen

// Takes the clipboard without serving it: nothing here handles the events of this connection, so
// requests for the content stay unanswered and a reader has to rely on its own time limit.
StummerBesitzer::StummerBesitzer()
    : m_verbindung(xcb_connect(nullptr, nullptr))
{
    m_fenster = xcb_generate_id(m_verbindung);
    // A selection needs a window as its owner. This one is input-only, 1 by 1 and not mapped, so
    // it does not show up on the screen.
    xcb_create_window(m_verbindung, XCB_COPY_FROM_PARENT, m_fenster, XcbWerkzeug::wurzel(m_verbindung), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_verbindung, m_fenster, XcbWerkzeug::atom(m_verbindung, "CLIPBOARD"), XCB_CURRENT_TIME);
    // Sends the buffered requests; until then the server knows nothing of the new owner.
    xcb_flush(m_verbindung);
}

StummerBesitzer::~StummerBesitzer()
{
    // Closing the connection destroys the window, and the server then clears its ownership of the
    // clipboard.
    xcb_disconnect(m_verbindung);
}

bool StummerBesitzer::besitzt() const
{
    // Asks the server each time, because any other client may have taken the clipboard meanwhile.
    // No reply counts as not owning it.
    xcb_get_selection_owner_reply_t* antwort = xcb_get_selection_owner_reply(
        m_verbindung, xcb_get_selection_owner(m_verbindung, XcbWerkzeug::atom(m_verbindung, "CLIPBOARD")), nullptr);
    const bool ja = antwort && antwort->owner == m_fenster;
    std::free(antwort);
    return ja;
}
