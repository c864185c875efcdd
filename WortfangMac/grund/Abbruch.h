#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// A cancellation token. Copies share one state; `kind()` makes a token that is cancelled with its
// parent but can also be cancelled alone. Every waiting operation of the application takes one.
// Thread-safe; callbacks run queued on their context's thread, never inside `abbrechen`.
class Abbruch {
public:
    Abbruch();

    void abbrechen() const;
    bool abgebrochen() const;

    // Runs `aktion` on `kontext`'s thread once the token is cancelled (at once, queued, when it
    // already is). Returns an id for `loesen`. A vanished context drops the call.
    quint64 beiAbbruch(QObject* kontext, std::function<void()> aktion) const;
    void loesen(quint64 id) const;

    Abbruch kind() const;
    // Whether both are copies of one token (a child is another token).
    bool derselbe(const Abbruch& anderer) const { return d == anderer.d; }

    // A token that is never cancelled.
    static Abbruch nie();

private:
    struct Zustand;
    explicit Abbruch(std::shared_ptr<Zustand> zustand);
    std::shared_ptr<Zustand> d;
};

// Holds a long-lived owner weakly for a task that may outlive it: the task checks `gilt()` after
// every wait and ends without effect when the owner is gone or the task was cancelled.
template <class Besitzer>
class SchwacherBesitzer {
public:
    SchwacherBesitzer(Besitzer* besitzer, Abbruch abbruch)
        : m_besitzer(besitzer)
        , m_abbruch(std::move(abbruch))
    {}

    bool gilt() const { return m_besitzer && !m_abbruch.abgebrochen(); }
    Besitzer* operator->() const { return m_besitzer.data(); }
    Besitzer* get() const { return m_besitzer.data(); }
    const Abbruch& abbruch() const { return m_abbruch; }

private:
    QPointer<Besitzer> m_besitzer;
    Abbruch m_abbruch;
};
