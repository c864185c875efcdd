/*
 * Drives the installed program from outside, as a user would, and reads back what the desktop
 * shows of it. Keys, clicks and typed text go through xdotool; windows are read over short-lived X
 * connections, controls and window states over the accessibility bus, and recordings from the
 * sound server's list. Waiting is done by polling these queries on the test's event loop. The rest
 * prepares the surroundings: an installation in a temporary home, a window manager, a tray, and a
 * tray host on the session bus that works the program's exported menu.
 */
#include "EndeZuEnde.h"

#include "LogLeser.h"
#include "PulseTestHilfen.h"
#include "X11Hilfen.h"

#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/XcbWerkzeug.h"
#include "instanz/linux/InstanzDienst.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <atspi/atspi-constants.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace EndeZuEnde {

namespace {

// A window manager that follows the EWMH conventions sets this property on the root window. Only
// its presence is asked for, not which window it names.
bool verwalterDa()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const bool da = XcbWerkzeug::zahl(v, XcbWerkzeug::wurzel(v), "_NET_SUPPORTING_WM_CHECK").has_value();
    xcb_disconnect(v);
    return da;
}

// Whether another client holds Alt+Space on the root window: a grab of it is refused then.
bool altLeertasteGehalten()
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const xcb_setup_t* setup = xcb_get_setup(v);
    xcb_keycode_t code = 0;
    // The request covers the whole keycode range, both ends included: 8 to 255 makes 248 codes,
    // which still fits the one-byte count.
    xcb_get_keyboard_mapping_reply_t* karte = xcb_get_keyboard_mapping_reply(
        v, xcb_get_keyboard_mapping(v, setup->min_keycode, quint8(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (karte) {
        const xcb_keysym_t* symbole = xcb_get_keyboard_mapping_keysyms(karte);
        const int je = karte->keysyms_per_keycode;
        const int anzahl = xcb_get_keyboard_mapping_keysyms_length(karte);
        // The symbols lie in one flat list with `je` entries per keycode, so entry i belongs to
        // keycode min + i / je. With min 8 and je 7, entry 399 gives 8 + 57 = 65. Testing `je > 0`
        // first keeps the division from meeting a zero.
        for (int i = 0; je > 0 && i < anzahl && code == 0; ++i) {
            if (symbole[i] == 0x20) // XK_space
                code = xcb_keycode_t(setup->min_keycode + i / je);
        }
        std::free(karte);
    }
    bool gehalten = false;
    // Without a space key in the map there is nothing to probe, and the answer is that the key is
    // not held.
    if (code != 0) {
        const xcb_window_t wurzel = XcbWerkzeug::wurzel(v);
        // The checked form waits for the server's verdict, so a refusal arrives here as an error
        // and not later in the event queue. Alt is taken to be Mod1.
        xcb_generic_error_t* fehler = xcb_request_check(
            v, xcb_grab_key_checked(v, 1, wurzel, XCB_MOD_MASK_1, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        gehalten = fehler != nullptr;
        std::free(fehler);
        // A grab that succeeded is given back, since the probe itself would otherwise be the
        // client that keeps the combination from the program.
        if (!gehalten)
            xcb_ungrab_key(v, code, wurzel, XCB_MOD_MASK_1);
    }
    xcb_disconnect(v);
    return gehalten;
}

// A tray host announces itself by owning this selection, whose last digit is the screen number. So
// the owner is asked for, and None means that no tray runs on screen 0.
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

// Asks politely first and kills only after `fristMs` have passed. The second wait lets the killed
// process be collected, so that the QProcess is not destroyed while it still counts as running.
// Both waits block the calling thread.
void hilfsprogrammBeenden(QProcess& prozess, int fristMs)
{
    if (prozess.state() == QProcess::NotRunning)
        return;
    prozess.terminate();
    if (!prozess.waitForFinished(fristMs)) {
        prozess.kill();
        prozess.waitForFinished(5000);
    }
}

// `execute` blocks until xdotool has ended and gives a negative number when it could not start or
// crashed, so those cases are false as well.
bool taste(const QString& folge)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), folge}) == 0;
}

// The process that owns the program's bus name, or -1 when the name has no owner or the bus does
// not answer. As no process has the number -1, the result can be compared with a pid directly.
qint64 busBesitzer()
{
    const auto pid = QDBusConnection::sessionBus().interface()->servicePid(InstanzDienst::busName());
    return pid.isValid() ? qint64(pid.value()) : -1;
}

bool fensterDa(qint64 pid, const QString& titel)
{
    return fensterZahl(pid, titel) > 0;
}

// Counts within the window manager's own client list, so windows it does not manage, such as popup
// menus, do not appear here; `freiesFenster` looks for those. Without a window manager there is no
// list and the count is 0.
int fensterZahl(qint64 pid, const QString& titel)
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    int zahl = 0;
    const auto liste = XcbWerkzeug::eigenschaft(v, XcbWerkzeug::wurzel(v), XcbWerkzeug::atom(v, "_NET_CLIENT_LIST"));
    // The property is a plain run of 4-byte window numbers: 12 bytes are three windows. Each is
    // copied out, because the byte array promises no alignment for reading it in place.
    for (int i = 0; liste && i < int(liste->daten.size() / 4); ++i) {
        xcb_window_t f = 0;
        std::memcpy(&f, liste->daten.constData() + i * 4, 4);
        // A window that lacks one of the two properties yields an empty optional, which never
        // equals a filled one, so it is not counted.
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
    // Windows can vanish while the tree is being walked; the reply is then null and that branch is
    // left out. The numbers already collected may be stale for the same reason, so later requests
    // on them must cope with null replies too.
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

// "Viewable" requires the window and all its ancestors to be mapped. A mapped window inside an
// unmapped parent is therefore not visible here, and neither is one that no longer exists.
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

// `ok` is shared across calls and only ever turns false. After one failed call the later ones
// return empty lists, even if their own reply was good, so a search that passes the same flag on
// runs out without a result.
QList<MacAXIdentitaet> kinder(AtspiArbeiter& arbeiter, const MacAXIdentitaet& element, bool& ok)
{
    const QDBusMessage antwort = arbeiter.rufen(element.bus, element.pfad, QStringLiteral("org.a11y.atspi.Accessible"),
                                                QStringLiteral("GetChildren"));
    QList<MacAXIdentitaet> liste;
    ok = ok && antwort.type() == QDBusMessage::ReplyMessage && !antwort.arguments().isEmpty();
    if (!ok)
        return liste;
    const QDBusArgument argument = antwort.arguments().constFirst().value<QDBusArgument>();
    // The reply is an array of pairs, bus name and object path. The calls that open and close the
    // array and each structure must match that nesting, or the reading goes astray.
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

// Three answers: true or false as the program reports its window, and none when the window was not
// found or something on the way did not answer. It uses the shared worker directly, so
// `fensterAktivGemeldet` runs it as a job queued there.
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
            // The states arrive as 32-bit words, lowest states first. "Active" is state 1, so a
            // first word of 0x2 means active and 0x4 does not.
            return (woerter.constFirst() & (1u << ATSPI_STATE_ACTIVE)) != 0;
        }
    }
    return std::nullopt;
}

} // namespace

// The middle of the icon in screen coordinates, ready for `klicken`, or none while no tray has
// taken the icon in. The first match in tree order wins.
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
        // A window's geometry is relative to its parent, so its corner is translated to the root
        // window. A 24 by 24 icon whose corner lands at (1000, 0) gives the point (1012, 12).
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(v, xcb_translate_coordinates(v, f, wurzel, 0, 0), nullptr);
        // Having a parent other than the root is not enough: a window manager that draws frames
        // puts ordinary windows inside them too. The width limit of 64 keeps those from passing as
        // the icon.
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
    // root window with override-redirect set. The overlay panel is one too (so that it stands above a
    // full-screen window); it is no menu.
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    bool offen = false;
    xcb_query_tree_reply_t* baum = xcb_query_tree_reply(v, xcb_query_tree(v, XcbWerkzeug::wurzel(v)), nullptr);
    const xcb_window_t* kinder = baum ? xcb_query_tree_children(baum) : nullptr;
    for (int i = 0; baum && i < xcb_query_tree_children_length(baum) && !offen; ++i) {
        if (!gehoert(v, kinder[i], pid) || XcbWerkzeug::text(v, kinder[i], "_NET_WM_NAME") ==
                                               std::optional<QString>(QStringLiteral("Wortfang Overlay")))
            continue;
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(v, xcb_get_window_attributes(v, kinder[i]), nullptr);
        // `a` is null when the window closed after the tree was read; that counts as not open and
        // the loop goes on to the next child.
        offen = a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->override_redirect;
        std::free(a);
    }
    std::free(baum);
    xcb_disconnect(v);
    return offen;
}

// Looks only at direct children of the root window, where windows stay that the window manager
// does not put into a frame. The window need not be visible; XCB_WINDOW_NONE means there is none.
quint32 freiesFenster(qint64 pid, const QString& titel)
{
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    xcb_window_t gefunden = XCB_WINDOW_NONE;
    xcb_query_tree_reply_t* baum = xcb_query_tree_reply(v, xcb_query_tree(v, XcbWerkzeug::wurzel(v)), nullptr);
    const xcb_window_t* kinder = baum ? xcb_query_tree_children(baum) : nullptr;
    for (int i = 0; baum && i < xcb_query_tree_children_length(baum) && gefunden == XCB_WINDOW_NONE; ++i) {
        if (gehoert(v, kinder[i], pid) &&
            XcbWerkzeug::text(v, kinder[i], "_NET_WM_NAME") == std::optional<QString>(titel))
            gefunden = kinder[i];
    }
    std::free(baum);
    xcb_disconnect(v);
    return gefunden;
}

// Window numbers hold across the whole X server, so the one found over the first connection can be
// asked about over another. If the window goes away in between, the answer is simply false.
bool freiesFensterSichtbar(qint64 pid, const QString& titel)
{
    const xcb_window_t f = freiesFenster(pid, titel);
    if (f == XCB_WINDOW_NONE)
        return false;
    xcb_connection_t* v = xcb_connect(nullptr, nullptr);
    const bool ja = sichtbar(v, f);
    xcb_disconnect(v);
    return ja;
}

// None stands both for a time-out and for a state that could not be read, so a caller must not
// take it for "inactive".
std::optional<bool> fensterAktivGemeldet(qint64 pid, const QString& titel)
{
    auto ergebnis = std::make_shared<std::optional<bool>>();
    // The job holds its own references to both objects and can still finish after the wait below
    // has given up. It writes the result before this flag, so a set flag means that the result is
    // complete, whichever thread runs the job.
    auto fertig = std::make_shared<std::atomic<bool>>(false);
    AtspiArbeiter::shared().einreihen([pid, titel, ergebnis, fertig] {
        // A busy program answers late; the test waits for the answer rather than the product's limit.
        AtspiArbeiter::shared().setZeitlimit(5000);
        *ergebnis = fensterAktivLesen(pid, titel);
        // The worker is shared, so the longer limit must not outlast this job, or later users of
        // the worker would wait longer too.
        AtspiArbeiter::shared().setZeitlimit(AtspiArbeiter::nachrichtenLimitMs);
        *fertig = true;
    });
    if (!QTest::qWaitFor([&] { return fertig->load(); }, 30000))
        return std::nullopt;
    return *ergebnis;
}

// Counts the recording streams of the process by their property line. The closing quote belongs to
// the pattern: without it, process 12 would also match the streams of process 123.
int aufnahmestroeme(qint64 pid)
{
    const QString liste = PulseTestHilfen::pactl({QStringLiteral("list"), QStringLiteral("source-outputs")});
    return int(liste.count(QStringLiteral("application.process.id = \"%1\"").arg(pid)));
}

// One dictation from key press to text. The target must be in front before the first press,
// because the text goes to whatever has the focus. An empty `bereit` is skipped. The result is
// true only if the text arrived, the recording stream is gone and the field still holds exactly
// that text at the end.
bool diktieren(qint64 pid, const QString& gesagt, const QString& erwartet, const std::function<bool()>& bereit)
{
    Zielprozess ziel;
    if (!ziel.bereit() || !X11Hilfen::aktivieren(ziel.pid()))
        return false;
    if (bereit && !QTest::qWaitFor(bereit, 30000))
        return false;
    // A key pressed before the program holds its grab goes to the target instead.
    if (!QTest::qWaitFor(kuerzelBereit, 30000))
        return false;
    // The first press starts the recording. Waiting for the stream to appear makes sure that the
    // speech is not played before anything listens.
    if (!taste(QStringLiteral("alt+space")) || !QTest::qWaitFor([&] { return aufnahmestroeme(pid) > 0; }, 20000))
        return false;
    QTest::qWait(500); // the first buffers are in
    if (!PulseTestHilfen::sprechen(gesagt))
        return false;
    QTest::qWait(300);
    // The same combination ends the recording; the text can only arrive after this.
    if (!taste(QStringLiteral("alt+space")))
        return false;
    const bool angekommen = ziel.warteAufText(QStringLiteral("zeile"), erwartet, 60000);
    // Writes the log and the field's contents to the test output, because the target process ends
    // with this function and could not be asked afterwards.
    if (!angekommen) {
        for (const QString& m : LogLeser::meldungen())
            qDebug().noquote() << "Protokoll:" << m;
        qDebug() << "Feld:" << ziel.zustand();
    }
    const bool mikrofonFrei = QTest::qWaitFor([&] { return aufnahmestroeme(pid) == 0; }, 10000);
    QTest::qWait(2000); // the user's clipboard comes back before the target goes
    // The field is read a second time after the pause, so text that was inserted twice or changed
    // late fails the dictation although it had matched before.
    return angekommen && mikrofonFrei && ziel.zustand().value(QStringLiteral("zeile")).toString() == erwartet;
}

// Counts log messages that equal `meldung` as a whole; one that merely contains it does not count.
int zaehlen(const QString& meldung)
{
    return int(LogLeser::meldungen().count(meldung));
}

namespace {

QString erkennerSkriptPfad(const QString& ordner)
{
    return QDir(ordner).filePath(QStringLiteral("erkenner.json"));
}

// An array with a single result. `abAudioMs` is left out altogether when no value is given, as for
// the closing result, which is not tied to an amount of audio.
QJsonArray zeile(const QString& text, bool endgueltig, std::optional<int> abAudioMs)
{
    QJsonObject z{{QStringLiteral("text"), text}, {QStringLiteral("endgueltig"), endgueltig}};
    if (abAudioMs)
        z.insert(QStringLiteral("abAudioMs"), *abAudioMs);
    return QJsonArray{z};
}

} // namespace

// Writes a script with one provisional result, marked with 500 ms of audio, and one final result
// for the end. An older script in the folder is overwritten. The folder must be the one given to
// `erkennerSkriptSetzen`, since both derive the file's path from it.
bool erkennerSkriptSchreiben(const QString& ordner, const QString& live, const QString& endgueltig)
{
    const QJsonObject skript{{QStringLiteral("ergebnisse"), zeile(live, false, 500)},
                             {QStringLiteral("abschluss"), zeile(endgueltig, true, std::nullopt)}};
    QFile datei(erkennerSkriptPfad(ordner));
    return datei.open(QIODevice::WriteOnly) && datei.write(QJsonDocument(skript).toJson()) > 0;
}

// Only changes the environment passed in, so it must be called before the program is started with
// it.
void erkennerSkriptSetzen(QProcessEnvironment& env, const QString& ordner)
{
    env.insert(QStringLiteral("WORTFANG_ERKENNER_SKRIPT"), erkennerSkriptPfad(ordner));
}

// ---- Tray host ----

namespace {

// One item of an exported menu (com.canonical.dbusmenu).
struct MenuePunkt {
    // The program's own number for the item, sent back to it when the item is clicked.
    int id = 0;
    QVariantMap eigenschaften;
    QList<MenuePunkt> kinder;
};

// Reads an item and everything below it. An item is a structure of number, properties and a list
// of children, and the reads must follow exactly that order.
void lesen(const QDBusArgument& arg, MenuePunkt& punkt)
{
    arg.beginStructure();
    arg >> punkt.id >> punkt.eigenschaften;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant kindVariante;
        arg >> kindVariante;
        MenuePunkt kind;
        // Each child comes wrapped in a variant, so it is unwrapped before the same function can
        // read it as an item.
        lesen(kindVariante.variant().value<QDBusArgument>(), kind);
        punkt.kinder.append(kind);
    }
    arg.endArray();
    arg.endStructure();
}

// Only what a user could pick: a panel shows a disabled item greyed out and a hidden one not at
// all, and a click on either does nothing.
std::optional<int> finden(const MenuePunkt& punkt, const QString& text)
{
    // The menu protocol lets a program leave out properties that have their default value, so a
    // missing "visible" or "enabled" counts as true. An item that carries nothing but a label can
    // therefore be picked.
    const auto schalter = [&punkt](const QString& name) { return punkt.eigenschaften.value(name, true).toBool(); };
    // This returns before the children are looked at, so everything beneath a hidden or disabled
    // submenu is out of reach as well.
    if (!schalter(QStringLiteral("visible")) || !schalter(QStringLiteral("enabled")))
        return std::nullopt;
    // The raw label must match completely, including an underscore that marks an access key.
    if (punkt.eigenschaften.value(QStringLiteral("label")).toString() == text)
        return punkt.id;
    for (const MenuePunkt& kind : punkt.kinder) {
        if (const auto id = finden(kind, text))
            return id;
    }
    return std::nullopt;
}

} // namespace

bool Infobereich::anmelden()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object goes up before the name: a program that sees the name appear may call at once and
    // must find the object there. The result is false when the path is taken or the name could not
    // be had.
    return bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                  QDBusConnection::ExportAllProperties) &&
           bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

void Infobereich::abmelden()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
    // The registered items belong to the host that has just gone; keeping them would let `waehlen`
    // address them after a new `anmelden`.
    m_eintraege.clear();
}

// The string is kept as it comes and later used by `waehlen` as a bus name, so an item has to
// register with its service name. The call is delivered through the event loop, which must run for
// it to arrive.
void Infobereich::RegisterStatusNotifierItem(const QString& dienst)
{
    m_eintraege.append(dienst);
    Q_EMIT StatusNotifierItemRegistered(dienst);
}

// Picks an item from the menu of the first program that registered. True means that the program
// answered the click, not that the action behind it has finished, so a test still has to wait for
// its effect.
bool Infobereich::waehlen(const QString& text) const
{
    if (m_eintraege.isEmpty())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString dienst = m_eintraege.first();
    QDBusInterface symbol(dienst, QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                          bus);
    const QString pfad = symbol.property("Menu").value<QDBusObjectPath>().path();
    if (pfad.isEmpty())
        return false;
    const QString menue = QStringLiteral("com.canonical.dbusmenu");
    // Tells the program that its menu, root item 0, is about to be shown, so that it can bring the
    // entries up to date before they are read. The reply does not matter here.
    QDBusMessage vorher = QDBusMessage::createMethodCall(dienst, pfad, menue, QStringLiteral("AboutToShow"));
    vorher << 0;
    bus.call(vorher);
    QDBusMessage anfrage = QDBusMessage::createMethodCall(dienst, pfad, menue, QStringLiteral("GetLayout"));
    // From the root item 0, to unlimited depth (-1), with all properties (empty list). The answer
    // holds a revision number first and the layout second, hence the demand for two arguments and
    // the index 1 below.
    anfrage << 0 << -1 << QStringList();
    const QDBusMessage antwort = bus.call(anfrage);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().size() < 2)
        return false;
    MenuePunkt wurzel;
    lesen(antwort.arguments().at(1).value<QDBusArgument>(), wurzel);
    const std::optional<int> id = finden(wurzel, text);
    if (!id)
        return false;
    QDBusMessage ereignis = QDBusMessage::createMethodCall(dienst, pfad, menue, QStringLiteral("Event"));
    // Item, kind of event, data and time stamp. The data must travel as a variant and the time as
    // an unsigned number, or the call's signature would not fit the method.
    ereignis << *id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(QString())) << 0u;
    return bus.call(ereignis).type() == QDBusMessage::ReplyMessage;
}

// ---- Accessibility bus ----

namespace {

const QString accessible = QStringLiteral("org.a11y.atspi.Accessible");
constexpr uint zustandBedienbar = 8;     // "enabled"
constexpr uint zustandEmpfaenglich = 24; // "sensitive"
// The bus's "visible" is not its "showing": a control scrolled out of view can still carry it.
// That lets `insBild` find such a control, while the rectangles tell how much of it can be seen.
constexpr uint zustandSichtbar = 30;

QDBusConnection atspiBus()
{
    // Accessibility has a bus of its own, whose address the session bus hands out. The connection
    // is made on the first call and then reused for the whole process.
    static const QDBusConnection bus = [] {
        const QDBusMessage frage =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
        const QDBusMessage antwort = QDBusConnection::sessionBus().call(frage);
        return QDBusConnection::connectToBus(antwort.arguments().value(0).toString(),
                                             QStringLiteral("endezuende-bedienungshilfen"));
    }();
    return bus;
}

// The first value of the reply, or none on an error, on an empty reply or after 5 seconds. It
// blocks the test meanwhile, so the program asked must not be waiting for the test.
std::optional<QVariant> rufen(const QString& bus, const QString& pfad, const QString& schnittstelle,
                              const QString& methode, const QVariantList& argumente = {})
{
    QDBusMessage m = QDBusMessage::createMethodCall(bus, pfad, schnittstelle, methode);
    m.setArguments(argumente);
    const QDBusMessage antwort = atspiBus().call(m, QDBus::Block, 5000);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    return antwort.arguments().constFirst();
}

std::optional<QVariant> eigenschaft(const QString& bus, const QString& pfad, const QString& schnittstelle,
                                    const QString& name)
{
    const auto wert = rufen(bus, pfad, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {schnittstelle, name});
    if (!wert)
        return std::nullopt;
    // A property comes as a variant inside the reply, so the inner value has to be taken out
    // before a caller can convert it.
    return wert->value<QDBusVariant>().variant();
}

// A failed call gives an empty list, so an element that does not answer looks like one without
// children and a search just moves on.
QList<std::pair<QString, QString>> kinder(const QString& bus, const QString& pfad)
{
    QList<std::pair<QString, QString>> liste;
    const auto wert = rufen(bus, pfad, accessible, QStringLiteral("GetChildren"));
    if (!wert)
        return liste;
    const QDBusArgument arg = wert->value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString kindBus;
        QDBusObjectPath kindPfad;
        arg.beginStructure();
        arg >> kindBus >> kindPfad;
        arg.endStructure();
        liste.append({kindBus, kindPfad.path()});
    }
    arg.endArray();
    return liste;
}

// Whether every one of `zustaende` (bits of the accessibility bus's states 0 to 31) is set.
bool imZustand(const QString& bus, const QString& pfad, std::initializer_list<uint> zustaende)
{
    const auto wert = rufen(bus, pfad, accessible, QStringLiteral("GetState"));
    const QList<uint> bits = wert ? qdbus_cast<QList<uint>>(*wert) : QList<uint>();
    if (bits.isEmpty())
        return false;
    for (const uint z : zustaende) {
        // For "enabled" and "sensitive" the first word must contain 0x100 and 0x1000000. A word of
        // 0x100 alone fails at the second. States that could not be read have already counted as
        // not set.
        if (!(bits.constFirst() & (1u << z)))
            return false;
    }
    return true;
}

bool sichtbar(const QString& bus, const QString& pfad)
{
    return imZustand(bus, pfad, {zustandSichtbar});
}

QRect rechteck(const QString& bus, const QString& pfad)
{
    // The argument 0 asks for screen coordinates, the same ones xdotool moves the pointer in. An
    // unanswered call gives an invalid rectangle, which `suchen` treats as unknown.
    const auto wert = rufen(bus, pfad, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                            {QVariant::fromValue(uint(0))});
    if (!wert)
        return {};
    int x = 0, y = 0, b = 0, h = 0;
    const QDBusArgument arg = wert->value<QDBusArgument>();
    arg.beginStructure();
    arg >> x >> y >> b >> h;
    arg.endStructure();
    return QRect(x, y, b, h);
}

// Depth-first search below one element; invisible branches are skipped whole. On the way down
// `sicht` shrinks to what the ancestors leave visible: inside a window at (0, 0) of 800 by 600, a
// scroll area at (0, 100) of 800 by 300 leaves its controls just that area. The match keeps
// `sicht` beside its own full rectangle, so the two can be compared.
std::optional<Bedienelement> suchen(const QString& bus, const QString& pfad, const QRect& sicht, const QRect& fenster,
                                    uint rolle, const std::function<bool(const QString&)>& passt)
{
    for (const auto& [kindBus, kindPfad] : kinder(bus, pfad)) {
        if (!sichtbar(kindBus, kindPfad))
            continue;
        const uint kindRolle = rufen(kindBus, kindPfad, accessible, QStringLiteral("GetRole")).value_or(0u).toUInt();
        const QRect kindRechteck = rechteck(kindBus, kindPfad);
        if (kindRolle == rolle &&
            passt(eigenschaft(kindBus, kindPfad, accessible, QStringLiteral("Name")).value_or(QString()).toString()))
            return Bedienelement{kindBus, kindPfad, kindRechteck, sicht, fenster.isValid() ? fenster : kindRechteck};
        // Every widget clips its children, a scroll area to the part it shows.
        const QRect kindSicht = kindRechteck.isValid() ? sicht & kindRechteck : sicht;
        // The first valid rectangle on the way down becomes `fenster` and is handed on unchanged,
        // so deeper elements keep the top-level window they lie in.
        if (auto gefunden =
                suchen(kindBus, kindPfad, kindSicht, fenster.isValid() ? fenster : kindRechteck, rolle, passt))
            return gefunden;
    }
    return std::nullopt;
}

} // namespace

std::optional<Bedienelement> element(qint64 pid, uint rolle, const std::function<bool(const QString&)>& passt)
{
    const QDBusConnection bus = atspiBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString wurzel = QStringLiteral("/org/a11y/atspi/accessible/root");
    for (const auto& [app, pfad] : kinder(QStringLiteral("org.a11y.atspi.Registry"), wurzel)) {
        // Each child of the registry is one application with its own name on this bus, and the bus
        // knows the process behind it. Should a process be listed more than once, its entries are
        // tried in turn.
        const auto appPid = bus.interface()->servicePid(app);
        if (!appPid.isValid() || qint64(appPid.value()) != pid)
            continue;
        // The starting view is far larger than a screen and reaches into negative coordinates, so
        // it cuts nothing off. The empty rectangle means that the window is not known yet.
        if (auto gefunden = suchen(app, pfad, QRect(-100000, -100000, 200000, 200000), QRect(), rolle, passt))
            return gefunden;
    }
    return std::nullopt;
}

std::optional<Bedienelement> element(qint64 pid, uint rolle, const QString& name)
{
    return element(pid, rolle, [&name](const QString& n) { return n == name; });
}

// None means that the element could not be asked for text, which differs from 0 for an empty
// field.
std::optional<int> zeichenzahl(const Bedienelement& feld)
{
    const auto zahl =
        eigenschaft(feld.bus, feld.pfad, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("CharacterCount"));
    if (!zahl)
        return std::nullopt;
    return zahl->toInt();
}

// Turns the wheel one notch at a time until the control is fully visible, and returns it with its
// final position. None means that it does not exist, that the view stopped moving before it was
// fully shown, or that 100 notches were not enough.
std::optional<Bedienelement> insBild(qint64 pid, uint rolle, const QString& name)
{
    for (int schritt = 0; schritt < 100; ++schritt) {
        const std::optional<Bedienelement> e = element(pid, rolle, name);
        if (!e || e->ganzSichtbar())
            return e;
        // On the scroll bar at the window's right edge, low down: no control turns the wheel into a
        // change of its own value there.
        const QPoint ueberLeiste(e->fenster.right() - 4, e->fenster.bottom() - 40);
        // Button 5 turns the wheel down, button 4 up. A control starting at 700 in a view starting
        // at 100 lies further down and gets 5; one starting at 50 is cut off at the top and gets
        // 4.
        const QString knopf = e->rechteck.top() > e->sichtbar.top() ? QStringLiteral("5") : QStringLiteral("4");
        if (QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(ueberLeiste.x()),
                               QString::number(ueberLeiste.y()), QStringLiteral("click"), knopf}) != 0)
            return std::nullopt;
        // The program scrolls some time after the click. Without waiting for the new rectangle,
        // the next round would judge the old position and turn the wheel too far.
        const bool bewegt = QTest::qWaitFor(
            [&] {
                const auto jetzt = element(pid, rolle, name);
                return jetzt && jetzt->rechteck != e->rechteck;
            },
            5000);
        if (!bewegt)
            return std::nullopt;
    }
    return std::nullopt;
}

bool klicken(QPoint punkt)
{
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(punkt.x()),
                              QString::number(punkt.y()), QStringLiteral("click"), QStringLiteral("1")}) == 0;
}

// Both states are needed, as either one alone does not make a control that reacts to a click.
bool bedienbar(const Bedienelement& element)
{
    return imZustand(element.bus, element.pfad, {zustandBedienbar, zustandEmpfaenglich});
}

// The state is read afresh while waiting, but the rectangle is the one from the search. If the
// layout may have moved since, the element has to be looked up again first.
bool klicken(const Bedienelement& element)
{
    // A user waits for a greyed-out control to become active before clicking it; a click on it
    // before then does nothing at all.
    return QTest::qWaitFor([&element] { return bedienbar(element); }, 10000) && klicken(element.mitte());
}

// The double dash ends xdotool's options, so a text that starts with a dash is typed and not read
// as one. The 20 ms lie between keystrokes, so long texts take their time: 100 characters need
// about 2 seconds.
bool tippen(const QString& text)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                                         QStringLiteral("20"), QStringLiteral("--"), text}) == 0;
}

Installation::Installation()
{
    if (!m_heim.isValid())
        return;
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cmake.start(QStringLiteral(WORTFANG_CMAKE), {QStringLiteral("--install"), QStringLiteral(WORTFANG_BAU),
                                                 QStringLiteral("--prefix"), heim() + QStringLiteral("/.local")});
    // The exit status only means something once the process has ended, so the wait comes first.
    // The last test makes sure that the install step really put a program where `programm` points.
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
    // The additions come last and so override everything before them, HOME and the platform
    // included.
    for (const QString& name : zusatz.keys())
        env.insert(name, zusatz.value(name));
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(programm(), argumente);
    // Returned without waiting for the start, so the caller has to check that itself. It owns the
    // process, and destroying the QProcess kills a program that is still running.
    return p;
}

Fensterverwaltung::Fensterverwaltung(const QString& ordner, Belegung belegung)
{
    QStringList argumente{QStringLiteral("--sm-disable")};
    // The written configuration has empty keyboard and mouse sections, so this window manager
    // takes no keys and Alt+Space stays free. With the stock bindings no file is written and
    // openbox uses its own configuration.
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
        // Closing writes the buffered text out, so openbox, started further down, reads a complete
        // file.
        f.close();
        argumente << QStringLiteral("--config-file") << rc;
    }
    // The window manager of a test that ran before must have gone.
    (void)QTest::qWaitFor([] { return !verwalterDa(); }, 10000);
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_prozess.start(QStringLiteral("openbox"), argumente);
    // A started process does not manage windows yet, hence the second wait for the sign on the
    // root window. That sign is also why the older window manager had to be gone first: its
    // property would have been taken for the new one's.
    m_laeuft = m_prozess.waitForStarted(5000) && QTest::qWaitFor(verwalterDa, 10000);
    // Openbox announces itself before it grabs its key bindings; with the stock ones a program
    // started now must find Alt+Space taken.
    if (m_laeuft && belegung == Belegung::standard)
        m_laeuft = QTest::qWaitFor(altLeertasteGehalten, 10000);
}

Fensterverwaltung::~Fensterverwaltung()
{
    hilfsprogrammBeenden(m_prozess);
}

XembedInfobereich::XembedInfobereich()
{
    // The tray of a test that ran before must have gone.
    (void)QTest::qWaitFor([] { return !trayDa(); }, 10000);
    m_prozess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A strip 24 pixels high at the top right. `traySymbol` accepts icons up to 64 pixels wide, so
    // a much taller strip with equally larger icons would go past that limit.
    m_prozess.start(QStringLiteral("trayer"),
                    {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                     QStringLiteral("right"), QStringLiteral("--expand"), QStringLiteral("false"),
                     QStringLiteral("--height"), QStringLiteral("24")});
    m_laeuft = m_prozess.waitForStarted(5000) && QTest::qWaitFor(trayDa, 10000);
}

// Ends the tray in an orderly way before the QProcess member is destroyed, which would otherwise
// kill it.
XembedInfobereich::~XembedInfobereich()
{
    hilfsprogrammBeenden(m_prozess);
}

} // namespace EndeZuEnde
