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
    // Clears the clipboard and offers the given targets as this process's content, in order.
    virtual void schreiben(const AblageElement& inhalt) = 0;
    // Whether another program has fetched a text target of the content written last.
    virtual bool eigenerInhaltAbgeholt() const = 0;
    // Opens a read on the calling (worker) thread.
    virtual std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) = 0;
    // What this process wrote last, while no other program has taken the clipboard since; none
    // when another one has, or when the clipboard cannot tell.
    virtual std::optional<AblageElement> eigenerInhalt() { return std::nullopt; }

Q_SIGNALS:
    // Another program fetched a text target of the content this process wrote last.
    void abgeholt();
};
