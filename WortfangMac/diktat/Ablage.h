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

// The general clipboard as the delivery uses it: a change count, a write that makes this process
// the owner, and reads on worker threads. Lives on the main thread; `aenderungen`, `schreiben`
// and `eigenerInhaltAbgeholt` are main-thread calls, `lesen` may be called from any thread.
class Ablage : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Grows by one for every new owner of the clipboard content, this process included.
    virtual quint64 aenderungen() = 0;
    // Clears the clipboard and offers the given targets as this process's content, in order. With
    // no targets the clipboard is left empty, as it is when no program has copied anything.
    virtual void schreiben(const AblageElement& inhalt) = 0;
    // Offers the targets on the primary selection too: what a middle click pastes, and the only
    // selection some terminals (xterm) paste from.
    virtual void auswahlSchreiben(const AblageElement& inhalt) = 0;
    // Whether the program expected by `abholungErwarten` (until then: any other program) has
    // fetched a text target of the content written last.
    virtual bool eigenerInhaltAbgeholt() const = 0;
    // From now on only a fetch by the program of the window `zielFenster` counts (by any program
    // when there is none); a fetch before this call does not. Called right before the keystroke that
    // pastes: a clipboard manager fetches at every new owner, the target only when it handles the
    // keystroke, and what the manager took never reached the target.
    virtual void abholungErwarten(std::optional<quint32> zielFenster) = 0;
    // Whether the clipboard's content now belongs to the program of the window `fenster`.
    virtual bool besitzerVon(quint32 fenster) = 0;
    // Opens a read on the calling (worker) thread.
    virtual std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) = 0;
    // What this process wrote last, while no other program has taken the clipboard since; none
    // when another one has, or when the clipboard cannot tell.
    virtual std::optional<AblageElement> eigenerInhalt() { return std::nullopt; }

Q_SIGNALS:
    // The expected program (see `abholungErwarten`) fetched a text target of the content this
    // process wrote last.
    void abgeholt();
};
