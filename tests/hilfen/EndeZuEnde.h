#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The real `wortfang` as a user has it, for end-to-end tests in the test environment
// (scripts/testumgebung.sh): installed into a private home's ~/.local with its desktop file and
// icon, started with that home, driven by real key presses under a window manager, and watched
// through the session bus, the X server, the sound server and its own log.
namespace EndeZuEnde {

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
// How often this line stands in the diagnose log of the test's data folder.
int zaehlen(const QString& meldung);

// The on-device recogniser's script (test machines have no model): `live` half a second into the
// recording, `endgueltig` at its end, written to <ordner>/erkenner.json; false when it cannot be.
bool erkennerSkriptSchreiben(const QString& ordner, const QString& live, const QString& endgueltig);
// The variable that hands the script in <ordner> to the program.
void erkennerSkriptSetzen(QProcessEnvironment& env, const QString& ordner);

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

} // namespace EndeZuEnde
