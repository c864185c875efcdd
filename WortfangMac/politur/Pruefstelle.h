#pragma once

#include "grund/Abbruch.h"
#include "grund/Feierabend.h"
#include "grund/LieferSchlange.h"
#include "grund/Warten.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QPromise>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The thread of its own on which a language model's answers are read and judged. An answer is
// outside text of any length (a model that went round and round for megabytes); however long its
// reading takes, it takes it here, and the main thread goes on with the overlay, the hotkeys, the
// tray and a discard meanwhile. Jobs run one after another in the order they came. The shared
// instance lives until the process ends, when its thread is ended and joined.
class Pruefstelle {
public:
    explicit Pruefstelle(const QString& name);

    Pruefstelle(const Pruefstelle&) = delete;
    Pruefstelle& operator=(const Pruefstelle&) = delete;

    static Pruefstelle& gemeinsam();

    // Runs `arbeit` on the thread and resumes the awaiting task on its own thread with the result.
    // A cancellation of `abbruch` or the program's end resumes it at once with none; the job then
    // runs to its end and its result is dropped, so `arbeit` owns everything it reads.
    template <typename T>
    QCoro::Task<std::optional<T>> ausfuehren(std::function<T()> arbeit, Abbruch abbruch);

    // How many jobs are running right now; any thread may ask.
    int laufend() const { return m_laufend.load(); }

private:
    LieferSchlange m_schlange;
    std::atomic<int> m_laufend{0};
};

template <typename T>
QCoro::Task<std::optional<T>> Pruefstelle::ausfuehren(std::function<T()> arbeit, Abbruch abbruch)
{
    if (abbruch.abgebrochen() || Feierabend::abbruch().abgebrochen())
        co_return std::nullopt;
    auto versprechen = std::make_shared<QPromise<T>>();
    QFuture<T> zukunft = versprechen->future();
    versprechen->start();
    std::atomic<int>* laufend = &m_laufend;
    m_schlange.einreihen([versprechen, arbeit = std::move(arbeit), laufend] {
        laufend->fetch_add(1);
        versprechen->addResult(arbeit());
        laufend->fetch_sub(1);
        versprechen->finish();
    });

    Zielsignal ziel;
    Zielsignal* z = &ziel;
    QFutureWatcher<T> beobachter;
    QObject::connect(&beobachter, &QFutureWatcherBase::finished, z, [z] { z->melden(1); });
    beobachter.setFuture(zukunft);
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
    co_return zukunft.result();
}
