#pragma once

#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The real `wortfang` as a user has it, for end-to-end tests in the test environment
// (scripts/testumgebung.sh): installed into a private home's ~/.local with its desktop file and
// icon, started with that home, driven by real key presses under a window manager, and watched
// through the session bus, the X server, the sound server and its own log.
namespace EndeZuEnde {

// ---- What every end-to-end test and benchmark sets up before the program starts ----

// Whether this runs inside scripts/testumgebung.sh: a display, and the sound server unless the
// test needs none.
enum class Ton { noetig, entbehrlich };
bool umgebungDa(Ton ton = Ton::noetig);
// The settings of a user past the onboarding who dictates in German with the engine `motor`
// ("cloud"); an empty `motor` leaves the engine as it is.
void eingerichtet(const QString& motor = QString());
// What the installed program is started with: the on-device recogniser's script in `skriptOrdner`
// and, when given, the OpenAI stand-in at `openai`.
QProcessEnvironment programmUmgebung(const QString& skriptOrdner, const QUrl& openai = QUrl());
// Whether the diagnose log holds a line that starts with `anfang` and contains `enthaelt`.
bool zeileDa(const QString& anfang, const QString& enthaelt = QString());
// The start-up's line "Start: Diktat-Kürzel … bereit (…)": the hotkey is grabbed.
bool kuerzelBereit();
// The program, asked to end, ended within `fristMs` on its own with exit code 0.
bool regulaerBeendet(QProcess& prozess, int fristMs = 20000);

// xdotool's "key" with this sequence ("alt+space").
bool taste(const QString& folge);
// The process that owns Wortfang's name on the session bus; -1 when none.
qint64 busBesitzer();
// Whether the window manager lists a top-level window of `pid` with this title.
bool fensterDa(qint64 pid, const QString& titel);
// How many such windows it lists.
int fensterZahl(qint64 pid, const QString& titel);
// Whether the program `pid` itself reports its top-level window with this title as the active one,
// read on the accessibility bus; none when that cannot be read. A window shown at start-up asks for
// the focus only once the program has handled its mapping, which on a busy machine comes well
// after the window manager listed it (or even focused it); and a program learns late that its
// window lost the focus. What the program reports here is what it has handled.
std::optional<bool> fensterAktivGemeldet(qint64 pid, const QString& titel);
// Record streams of the sound server that the process `pid` holds: one while it records.
int aufnahmestroeme(qint64 pid);
// The middle of `pid`'s icon in the tray area, in screen coordinates; none while it has none.
std::optional<QPoint> traySymbol(qint64 pid);
// Whether a popup menu of `pid` is on the screen (a mapped override-redirect top-level window).
bool menueOffen(qint64 pid);
// A top-level window of `pid` with this title that the window manager does not list because it
// stands outside its management (override-redirect, like the overlay panel); 0 while there is
// none. And whether it is on the screen.
quint32 freiesFenster(qint64 pid, const QString& titel);
bool freiesFensterSichtbar(qint64 pid, const QString& titel);
// A process of the test (the program, a window manager, a tray) asked to end, killed when it has
// not ended within `fristMs`.
void hilfsprogrammBeenden(QProcess& prozess, int fristMs = 5000);
// One dictation by the hotkey into a fresh target program: `gesagt` spoken into the virtual
// microphone of the program `pid`; true when `erwartet` arrived in the target's line and the
// microphone is free again. `bereit`, when given, is waited for once the target has the focus and
// before the key goes. On a miss the diagnose log and the field go to the test's output.
bool diktieren(qint64 pid, const QString& gesagt, const QString& erwartet, const std::function<bool()>& bereit = {});
// How often this line stands in the diagnose log of the test's data folder.
int zaehlen(const QString& meldung);

// The on-device recogniser's script (test machines have no model): `live` half a second into the
// recording, `endgueltig` at its end, written to <ordner>/erkenner.json; false when it cannot be.
bool erkennerSkriptSchreiben(const QString& ordner, const QString& live, const QString& endgueltig);
// The variable that hands the script in <ordner> to the program.
void erkennerSkriptSetzen(QProcessEnvironment& env, const QString& ordner);

// The tray host of a desktop panel as an application sees it on the session bus: the
// StatusNotifierWatcher with a host registered. Items that register are noted by their service.
class Infobereich : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostDa)
    Q_PROPERTY(int ProtocolVersion READ protokoll)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ eintraege)
public:
    // Takes the watcher's name and object on the session bus; false when that fails.
    bool anmelden();
    // Gives them up again and forgets the items: the desktop has no tray host any more.
    void abmelden();
    bool hostDa() const { return true; }
    int protokoll() const { return 0; }
    QStringList eintraege() const { return m_eintraege; }
    // What the panel does when the user picks the item labelled `text` from the menu of the first
    // registered item: asks for the menu, then sends the click. False when there is no such item
    // a user could pick (hidden or disabled, or within a hidden or disabled submenu).
    bool waehlen(const QString& text) const;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& dienst);
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& dienst);

private:
    QStringList m_eintraege;
};

// A control in the windows of a program as the accessibility bus shows it.
struct Bedienelement {
    QString bus;
    QString pfad;
    QRect rechteck; // on the screen
    QRect sichtbar; // what the elements around it show of the screen
    QRect fenster;  // its top-level window
    bool ganzSichtbar() const { return sichtbar.contains(rechteck); }
    QPoint mitte() const { return rechteck.center(); }
};

// Roles of the accessibility bus.
namespace Rolle {
inline constexpr uint beschriftung = 29;
inline constexpr uint seitenreiter = 37;
inline constexpr uint passwortfeld = 40;
inline constexpr uint knopf = 43;
} // namespace Rolle

// The first shown element of the program `pid` with this role whose name `passt`.
std::optional<Bedienelement> element(qint64 pid, uint rolle, const std::function<bool(const QString&)>& passt);
std::optional<Bedienelement> element(qint64 pid, uint rolle, const QString& name);
// The characters in a text element, as the program reports them.
std::optional<int> zeichenzahl(const Bedienelement& feld);
// The element brought wholly into view as a user does it: the mouse wheel over the bar of its
// scroll area until it is shown. None when it cannot be found or brought there.
std::optional<Bedienelement> insBild(qint64 pid, uint rolle, const QString& name);
// Real pointer and keyboard input through XTest: a left click at `punkt`, `text` typed.
bool klicken(QPoint punkt);
// Whether a user can operate the element now: it is enabled, not greyed out.
bool bedienbar(const Bedienelement& element);
// A click in the middle of `element` once a user could operate it; false when it stays greyed out
// for 10 s or the click fails.
bool klicken(const Bedienelement& element);
bool tippen(const QString& text);

// The program installed by `cmake --install` of this build into <heim>/.local, as the README's
// start command installs it for a user.
class Installation {
public:
    Installation();
    bool ok() const { return m_ok; }
    QString heim() const { return m_heim.path(); }
    QString programm() const;     // <heim>/.local/bin/wortfang
    QString desktopDatei() const; // <heim>/.local/share/applications/wortfang.desktop

    // Starts the installed program with HOME set to the private home, the test's own XDG folders,
    // the xcb platform and these additions; standard error goes to the test's.
    std::unique_ptr<QProcess> starten(const QProcessEnvironment& zusatz = {}, const QStringList& argumente = {}) const;

private:
    QTemporaryDir m_heim;
    bool m_ok = false;
};

// Openbox for the test's lifetime. `Belegung::leer` clears its key and mouse bindings (its stock
// configuration holds Alt+Space for the window menu); `Belegung::standard` keeps them.
class Fensterverwaltung {
public:
    enum class Belegung { leer, standard };
    explicit Fensterverwaltung(const QString& ordner, Belegung belegung = Belegung::leer);
    ~Fensterverwaltung();
    bool laeuft() const { return m_laeuft; }

private:
    QProcess m_prozess;
    bool m_laeuft = false;
};

// A panel with a tray area for the test's lifetime: trayer, an XEmbed tray host as lightweight
// desktops use it (it owns the X selection _NET_SYSTEM_TRAY_S0 that applications look for).
class XembedInfobereich {
public:
    XembedInfobereich();
    ~XembedInfobereich();
    bool laeuft() const { return m_laeuft; }

private:
    QProcess m_prozess;
    bool m_laeuft = false;
};

} // namespace EndeZuEnde
