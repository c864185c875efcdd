#pragma once

#include "diktat/MacAXIdentitaet.h"
#include "diktat/Uebergabe.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The one thread that talks to the accessibility bus. It speaks the AT-SPI protocol directly over
// its own D-Bus connection (no GLib main context is shared with the rest of the process), follows
// which element takes the keyboard focus, and runs jobs one after the other. Every message to
// another program waits at most the time limit (0.25 s unless a job says otherwise). Made on first
// use; lives for the whole process.
//
// What it has learnt of other programs (states, roles, what a search found, whether the bus is on)
// it keeps until an event says it may have changed: a focus, a window's activation, a role, a
// program leaving the bus. So the checks right before a paste ask nothing when nothing happened.
class AtspiArbeiter : public QObject {
    Q_OBJECT
public:
    static AtspiArbeiter& shared();

    // Runs `arbeit` on the worker and awaits its result on the calling (event-loop) thread.
    template <typename T>
    QCoro::Task<T> ausfuehren(std::function<T()> arbeit)
    {
        auto uebergabe = std::make_shared<Uebergabe<T>>();
        einreihen([uebergabe, arbeit = std::move(arbeit)] { uebergabe->abliefern(arbeit()); });
        co_return co_await uebergabe->abwarten();
    }
    // Any thread.
    void einreihen(std::function<void()> auftrag);

    // A result and, when the job asked nobody outside (no bus message, no status read, no window
    // list) and no event came while it ran, the state of the worker's knowledge it came from: the
    // same job gives the same result while `stand()` is still that.
    template <typename T>
    struct MitStand {
        T wert;
        std::optional<quint64> stand;
    };
    template <typename T>
    QCoro::Task<MitStand<T>> ausfuehrenMitStand(std::function<T()> arbeit)
    {
        auto uebergabe = std::make_shared<Uebergabe<MitStand<T>>>();
        einreihen([this, uebergabe, arbeit = std::move(arbeit)] {
            const quint64 stand = m_stand;
            const quint64 auskuenfte = m_auskuenfte;
            T wert = arbeit();
            const bool ausDemGedaechtnis = m_stand == stand && m_auskuenfte == auskuenfte;
            uebergabe->abliefern(MitStand<T>{std::move(wert), ausDemGedaechtnis ? std::optional(stand) : std::nullopt});
        });
        co_return co_await uebergabe->abwarten();
    }
    // Counts up whenever something the worker knows may have changed: an event, a changed answer,
    // the own window's focus. Any thread.
    quint64 stand() const { return m_stand; }

    // Whether this process has a focused window of its own; set from the main thread.
    void setEigenerFokus(bool aktiv)
    {
        if (m_eigenerFokus.exchange(aktiv) != aktiv)
            ++m_stand;
    }

    // Worker thread only ---------------------------------------------------------------------------
    // Whether the accessibility bus was reached.
    bool bereit() const { return m_bereit; }
    // Whether the session has reading other programs switched on (org.a11y.Status.IsEnabled). Kept
    // from the bus launcher's change signal; asked each time while that signal cannot be received.
    bool busAn();
    // One method call, waiting at most the time limit; an error reply or a time-out is an error
    // message (`QDBusMessage::ErrorMessage`).
    QDBusMessage rufen(const QString& dienst, const QString& pfad, const QString& schnittstelle, const QString& methode,
                       const QVariantList& argumente = {});
    // A property of an element; invalid when it cannot be read.
    QVariant eigenschaft(const MacAXIdentitaet& element, const QString& schnittstelle, const QString& name);
    // The process behind a bus name, asked of the bus itself (never of the program). Unique bus
    // names are never reused while the bus runs, so each is asked once.
    std::optional<qint32> prozess(const QString& bus);
    // Whether the program behind a bus name is a Qt program (counts text in UTF-16 units); asked once.
    bool qtProgramm(const QString& bus);
    // The element that last reported taking the keyboard focus, if it still holds it. Elements of
    // this process are never asked: they count while one of its windows has the focus.
    std::optional<MacAXIdentitaet> verfolgterFokus();
    void setZeitlimit(int ms) { m_zeitlimitMs = ms; }
    // What a search on the bus found (a program's entry, its active window, the element holding
    // the focus below a window), remembered until the next focus event: between two such events the
    // target's layout does not move under the user's hands. Whoever relies on a remembered focus
    // still looks at its state once.
    std::optional<MacAXIdentitaet> befund(const QString& frage) const;
    void befundMerken(const QString& frage, const MacAXIdentitaet& antwort);
    // An element's role; asked once per focus change.
    std::optional<uint> rolle(const MacAXIdentitaet& element);
    // An element's states (AT-SPI's two words as one), kept until an event may have changed them.
    // The caller makes sure the element is not one of this process.
    std::optional<quint64> zustaende(const MacAXIdentitaet& element);
    // The same, asked afresh (a search of the tree, which visits elements no event is heard for).
    std::optional<quint64> zustaendeFrisch(const MacAXIdentitaet& element);
    // Notes an answer from outside the bus that a job relied on (the window list of the session).
    void auswaertsGefragt() { ++m_auskuenfte; }

    // Messages sent on the accessibility bus so far; any thread.
    quint64 anrufe() const { return m_anrufe; }

    static constexpr int nachrichtenLimitMs = 250;
    static constexpr int langesLimitMs = 1250;

private Q_SLOTS:
    void zustandGeaendert(const QDBusMessage& nachricht);
    void eigenschaftGeaendert(const QDBusMessage& nachricht);
    void fensterGewechselt(const QDBusMessage& nachricht);
    void busnameGewechselt(const QDBusMessage& nachricht);
    void statusGeaendert(const QDBusMessage& nachricht);

private:
    AtspiArbeiter();
    void verbinden();
    void anmelden(const QString& ereignis);
    // Forgets everything learnt of other programs' trees.
    void vergessen();

    QThread m_faden;
    QDBusConnection m_bus{QString()};
    bool m_bereit = false;
    int m_zeitlimitMs = nachrichtenLimitMs;
    std::atomic<bool> m_eigenerFokus{false};
    std::optional<MacAXIdentitaet> m_fokus;
    QHash<QString, qint32> m_prozesse;
    QHash<QString, bool> m_qtProgramme;
    QHash<QString, MacAXIdentitaet> m_befunde;
    QHash<QString, uint> m_rollen;
    QHash<QString, quint64> m_zustaende;
    bool m_statusGehoert = false;
    std::optional<bool> m_busAn;
    std::atomic<quint64> m_anrufe{0};
    std::atomic<quint64> m_stand{0};
    // Answers from outside the worker's memory: bus messages, status reads, window lists.
    quint64 m_auskuenfte = 0;
};
