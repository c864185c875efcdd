#pragma once

#include "grund/Abbruch.h"
#include "grund/Feierabend.h"
#include "grund/Warten.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QMetaObject>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Where outside text of any length is read and judged away from the main thread: a language model's
// answers (a model that went round and round for megabytes), and the rule polish of a long
// recognised text. However long that takes, the main thread goes on with the overlay, the hotkeys,
// the tray and a discard meanwhile.
//
// Every job starts at once on a thread of its own, so no job ever waits for another. A job whose
// caller stops waiting (a discard, a lost race, the program's end) is asked to stop: its thread's
// interruption is requested, which long work asks for between its steps (`angehalten`, or
// `QThread::isInterruptionRequested` in code below this layer), and whatever it still returns is
// dropped. The shared instance lives until the process ends; its end asks every job still running
// to stop and waits for them.
class Pruefstelle {
public:
    explicit Pruefstelle(const QString& name);
    ~Pruefstelle();

    Pruefstelle(const Pruefstelle&) = delete;
    Pruefstelle& operator=(const Pruefstelle&) = delete;

    static Pruefstelle& gemeinsam();

    // Runs `arbeit` on a thread of its own and resumes the awaiting task on its own thread with the
    // result. A cancellation of `abbruch` or the program's end resumes it at once with none and asks
    // the job to stop; `arbeit` owns everything it reads.
    template <typename T>
    QCoro::Task<std::optional<T>> ausfuehren(std::function<T()> arbeit, Abbruch abbruch);

    // How many jobs are running right now; any thread may ask.
    int laufend() const { return m_laufend.load(); }
    // Whether a job awaited under `abbruch` (a copy of that very token) has not ended yet: a race
    // that ran out can tell a wait for the network from a wait for the check.
    bool wartetAuf(const Abbruch& abbruch) const;

    // Whether the job on the calling thread is no longer wanted. Always false outside a job.
    static bool angehalten();

private:
    struct Faden {
        quint64 id;
        QThread* thread;
    };
    struct Warten {
        quint64 id;
        Abbruch abbruch;
    };

    // Starts `job` on a new thread; its id for `anhalten`.
    quint64 starten(std::function<void()> job);
    void anhalten(quint64 id);
    quint64 anmelden(const Abbruch& abbruch);
    void abmelden(quint64 id);
    // Joins and frees the threads whose jobs have ended. Under `m_mutex`.
    void aufraeumen();

    QString m_name;
    mutable QMutex m_mutex;
    quint64 m_naechsteId = 1;
    std::vector<Faden> m_faeden;
    std::vector<Warten> m_wartende;
    std::atomic<int> m_laufend{0};
};

template <typename T>
QCoro::Task<std::optional<T>> Pruefstelle::ausfuehren(std::function<T()> arbeit, Abbruch abbruch)
{
    if (abbruch.abgebrochen() || Feierabend::abbruch().abgebrochen())
        co_return std::nullopt;
    // The hand-over between the job's thread and this frame: the result, and the finishing line to
    // tell, for as long as this frame waits. The line is told by a queued call, so a line gone
    // meanwhile drops it; it is let go under the lock, so no call is queued after that.
    struct Ablage {
        QMutex mutex;
        std::optional<T> wert;
        Zielsignal* ziel = nullptr;
    };
    auto ablage = std::make_shared<Ablage>();
    Zielsignal ziel;
    Zielsignal* z = &ziel;
    ablage->ziel = z;
    std::atomic<int>* laufend = &m_laufend;
    const quint64 warteId = anmelden(abbruch);
    const quint64 fadenId = starten([ablage, arbeit = std::move(arbeit), laufend] {
        laufend->fetch_add(1);
        T wert = arbeit();
        laufend->fetch_sub(1);
        QMutexLocker halter(&ablage->mutex);
        ablage->wert = std::move(wert);
        if (Zielsignal* ende = ablage->ziel)
            QMetaObject::invokeMethod(
                ende, [ende] { ende->melden(1); }, Qt::QueuedConnection);
    });
    // However this frame ends (resumed, or destroyed while it waits), the job is let go: no longer
    // told to this frame, asked to stop unless it has ended, and no longer counted as awaited.
    struct Loslassen {
        Pruefstelle* stelle;
        std::shared_ptr<Ablage> ablage;
        quint64 warteId;
        quint64 fadenId;
        ~Loslassen()
        {
            {
                QMutexLocker halter(&ablage->mutex);
                ablage->ziel = nullptr;
            }
            stelle->abmelden(warteId);
            stelle->anhalten(fadenId);
        }
    } loslassen{this, ablage, warteId, fadenId};

    const quint64 abbruchId = abbruch.beiAbbruch(z, [z] { z->melden(0); });
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(z, [z] { z->melden(0); });
    // Kept out of a conditional expression: g++ 12 mishandles co_await inside one.
    int ausgang = ziel.ausgang();
    if (!ziel.entschieden())
        ausgang = co_await qCoro(z, &Zielsignal::fertig);
    abbruch.loesen(abbruchId);
    Feierabend::abbruch().loesen(endeId);
    if (ausgang != 1)
        co_return std::nullopt;
    QMutexLocker halter(&ablage->mutex);
    co_return std::move(ablage->wert);
}
