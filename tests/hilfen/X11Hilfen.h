#pragma once

#include "diktat/AblageElement.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <optional>

#include <xcb/xcb.h>

// Helpers for the tests against a real X server, accessibility bus and target programs. All of them
// are used on the test's main thread.

// Which program a `Zielprozess` runs: the small Qt target program (tests/hilfen/ZielProgramm.cpp),
// readable over the accessibility bus; the same program under another name for the windowless parts
// (a clipboard manager, the program the user copies in); the target without a toolkit
// (tests/hilfen/XZielprogramm.cpp), or that under another name: a second such program.
enum class Zielart { qt, helfer, x, xAnders };

class Zielprozess : public QObject {
    Q_OBJECT
public:
    // The Qt program; without a window, the helper.
    explicit Zielprozess(QStringList argumente = {}, bool mitFenster = true);
    Zielprozess(Zielart art, QStringList argumente);
    ~Zielprozess() override;

    bool bereit() const { return m_pid != 0; }
    qint32 pid() const { return m_pid; }
    // The program's top-level window, where it tells it (the program without a toolkit does).
    std::optional<quint32> fenster() const { return m_fenster; }
    void befehl(const QJsonObject& befehl);
    // Waits until an event that `passt` arrived (also one that arrived before); false after `ms`.
    bool warteAuf(const std::function<bool(const QJsonObject&)>& passt, int ms = 5000);
    bool warteAufText(const QString& feld, const QString& text, int ms = 5000);
    QList<QJsonObject> ereignisse() const { return m_ereignisse; }
    // The fields as the program holds them now.
    QJsonObject zustand();
    // Makes the program the clipboard owner with these targets.
    bool ablageSetzen(const AblageElement& inhalt);
    // Leaves the clipboard without an owner, as after a login when nothing was copied yet; the
    // program must own it.
    bool ablageLeeren();

private:
    void lesen();

    QProcess m_prozess;
    QByteArray m_puffer;
    QList<QJsonObject> m_ereignisse;
    qint32 m_pid = 0;
    std::optional<quint32> m_fenster;
};

// An X server of the test's own that also listens on TCP (the test environment's does not), so a
// target can be a client over TCP. Made before the application object: it becomes the display of
// this process and of the programs it starts. Ended, by its process id, with the object.
class TcpAnzeige {
public:
    TcpAnzeige();
    ~TcpAnzeige();
    bool laeuft() const { return m_pid > 0; }

private:
    qint64 m_pid = 0;
    QByteArray m_vorher;
};

// Openbox for the tests where focus changes matter; ended with the object.
class Fensterverwalter {
public:
    Fensterverwalter();
    ~Fensterverwalter();
    bool laeuft() const { return m_laeuft; }

private:
    QProcess m_prozess;
    bool m_laeuft = false;
};

namespace X11Hilfen {

// Asks the window manager to activate the top-level window of `pid` (the one titled `titel`, when
// given) and waits until it is active.
bool aktivieren(qint32 pid, int ms = 10000, const QString& titel = QString());
// The pid of the active window's program.
std::optional<qint32> aktiverProzess();
// The clipboard as another program sees it: every target with its bytes. Read on a separate thread
// while this one keeps serving the clipboard if it owns it.
std::optional<AblageElement> ablageLesen();
// The bytes of one target of the clipboard (or of another selection, "PRIMARY"), read without
// fetching any other target.
std::optional<QByteArray> ablageDaten(const QString& typ, const QByteArray& auswahl = QByteArrayLiteral("CLIPBOARD"));
// The targets the clipboard owner offers.
QStringList ablageTypen();
// Switches the session's accessibility bus on or off.
bool bedienungshilfenSchalten(bool an);
// Sets the caret of the focused text field of `pid` through the accessibility bus.
bool caretSetzen(qint32 pid, int zeichen);
// The text of the focused text field of `pid`, read through the accessibility bus.
std::optional<QString> fokusText(qint32 pid);

} // namespace X11Hilfen

// An X client that takes the clipboard and never answers a request for it.
class StummerBesitzer {
public:
    StummerBesitzer();
    ~StummerBesitzer();
    bool besitzt() const;

private:
    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
};
