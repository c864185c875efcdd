#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// A timer made by a clock. Lives on the thread that made it; `abgelaufen` fires there.
class Wecker : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Wecker() override = default;

    virtual void starten(std::chrono::milliseconds intervall, bool wiederholen) = 0;
    virtual void anhalten() = 0;
    virtual bool laeuft() const = 0;

Q_SIGNALS:
    void abgelaufen();
};

// All time limits and timers of the application go through one clock, so a test can replace it
// by a fake that advances only when told. `monoton` does not advance while the machine sleeps
// (CLOCK_MONOTONIC), which the watchdog relies on.
class Uhr {
public:
    virtual ~Uhr() = default;

    virtual std::chrono::nanoseconds monoton() const = 0;
    virtual QDateTime jetzt() const = 0;
    // A stopped timer owned by the caller, living on the calling thread.
    virtual std::unique_ptr<Wecker> wecker() = 0;

    // The real clock, shared by the whole process.
    static Uhr& system();
};

// Fires `aktion` once after `nach` on `kontext`'s thread; dropped with the context, which must
// live on the calling thread.
void einmalig(Uhr& uhr, QObject* kontext, std::chrono::milliseconds nach, std::function<void()> aktion);
