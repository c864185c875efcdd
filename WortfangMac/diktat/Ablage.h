#pragma once

#include "diktat/AblageElement.h"
#include "grund/Abbruch.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

// One read of the clipboard, made and used on a single worker thread. Every call may block until
// the owning program answers; `aufgeben` (given when the read is opened) ends the waits early.
class AblageLesung {
public:
    virtual ~AblageLesung() = default;
    // The targets the owner offers, in its order; empty without an owner; none when the owner did
    // not answer.
    virtual std::optional<QStringList> typen() = 0;
    // The bytes of one target; none when the owner refused or did not answer.
    virtual std::optional<QByteArray> daten(const QString& typ) = 0;
};

// Who must fetch a pasted text for the paste to count: the window the keystroke went to and the
// process that owns it. Another program that reads the clipboard (a clipboard manager, a tool) got
// nothing into the target; the same process through another connection did.
struct Abholer {
    std::optional<quint32> fenster;
    std::optional<qint32> pid;
};

// Where the fetch of a pasted text stands: still open, fetched by the target's program, the target
// gone (its window destroyed or its process ended), or the text no longer the clipboard's (another
// owner took it, or this process wrote again).
enum class Abholung { offen, abgeholt, zielWeg, verdraengt };

// Who may fetch what this process writes. A program whose answer to an earlier paste's keystroke is
// still owed (`Ablage::schuldVermerken`) may send that answer at any time; what it then fetches
// would be pasted in reply to that keystroke. Content the user had, or another paste's text, is
// kept from it (`ohneSchuldner`); a text written for the user to paste himself is for every program.
enum class Ausgabe { alle, ohneSchuldner };

// Whose the clipboard's owner is, seen from a target: the target's program, another one, or
// unknown (no owner, or a client whose process the server does not name).
enum class Herkunft { ziel, anderes, unbekannt };

// The general clipboard as the delivery uses it: a change count, a write that makes this process
// the owner, and reads on worker threads. Lives on the main thread; everything but `lesen` is a
// main-thread call, `lesen` may be called from any thread.
class Ablage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Grows by one for every new owner of the clipboard content, this process included.
    virtual quint64 aenderungen() = 0;
    // Clears the clipboard and offers the given targets as this process's content, in order, to
    // the programs `ausgabe` names. With no targets the clipboard is left empty, as it is when no
    // program has copied anything. The content is known afterwards by the change count
    // `aenderungen` then gives.
    virtual void schreiben(const AblageElement& inhalt, Ausgabe ausgabe) = 0;
    // A write for every program.
    void schreiben(const AblageElement& inhalt) { schreiben(inhalt, Ausgabe::alle); }
    // Offers the targets on the primary selection too: what a middle click pastes, and the only
    // selection some terminals (xterm) paste from.
    virtual void auswahlSchreiben(const AblageElement& inhalt) = 0;
    // From now on the content written at `zaehler` counts as fetched only when the program of
    // `abholer` fetches a text target of it: its window's own client, its process, a process it
    // started, or one of the same executable. Without a window and a process no fetch counts: any
    // other program's could be a clipboard manager's. A fetch handled before this call does not
    // count. Called right after the keystroke that pastes, before the event loop runs again: a
    // clipboard manager fetches at every new owner, the target only when it handles the keystroke,
    // and what the manager took never reached the target. Watches the target too: its window
    // destroyed or its process ended ends the wait. One content is awaited at a time.
    virtual void abholungErwarten(quint64 zaehler, Abholer abholer) = 0;
    // Where the fetch of the content written at `zaehler` stands; `offen` for one not awaited.
    virtual Abholung abholung(quint64 zaehler) = 0;
    // Ends the wait for the content written at `zaehler` and the watch of its target.
    virtual void abholungBeenden(quint64 zaehler) = 0;
    // The keystroke that pasted the content written at `zaehler` (still awaited) has not been
    // answered, and its target may still answer it. Until the answer has come, or `schuldErlassen`,
    // what this process offers `ohneSchuldner` is refused to that target's program whenever the
    // request may be that answer: one without a time of its own (CurrentTime), or with one not
    // after the keystroke. The refusal is an answer without data, as from an owner that cannot
    // convert. A request with a later time shows the keystroke handled: the debt ends.
    virtual void schuldVermerken(quint64 zaehler) = 0;
    // The keystroke of the write at `zaehler` is no longer waited for.
    virtual void schuldErlassen(quint64 zaehler) = 0;
    // Whether the program of `ziel` still owes the answer to a keystroke (`schuldVermerken`): a new
    // keystroke there could not be told from it.
    virtual bool schuldet(const Abholer& ziel) = 0;
    // Whose the clipboard's current owner is, seen from `ziel`.
    virtual Herkunft besitzHerkunft(const Abholer& ziel) = 0;
    // The X server's time now, in its milliseconds; none when it cannot tell.
    virtual std::optional<quint32> serverzeit() = 0;
    // The time the current owner gave with taking the clipboard (its copy's time); none when it gave
    // none of its own (CurrentTime: the server's time when the request came) or when the clipboard
    // cannot tell.
    virtual std::optional<quint32> besitzZeit() = 0;
    // Opens a read on the calling (worker) thread.
    virtual std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) = 0;
    // What this process wrote last, while no other program has taken the clipboard since; none
    // when another one has, or when the clipboard cannot tell.
    virtual std::optional<AblageElement> eigenerInhalt() { return std::nullopt; }

Q_SIGNALS:
    // The fetch of the awaited content (`abholungErwarten`) is no longer `offen`.
    void abholungGeaendert(quint64 zaehler);
};
