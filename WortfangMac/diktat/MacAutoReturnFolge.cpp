/*
 * Runs one coroutine step as a detached task and lets others wait for its end through a shared
 * signal, which the task and each waiter hold on their own, so replacing or clearing the member
 * never takes it from them.
 */
#include "diktat/MacAutoReturnFolge.h"

#include <QCoroSignal>

namespace {

QCoro::Task<> folgeLaufen(MacAutoReturnFolge* folge, std::function<QCoro::Task<>()> schritt,
                          std::shared_ptr<Zielsignal> ende, QUuid meine)
{
    co_await schritt();
    ende->melden(1);
    // With A started and then B before A ends, `id` already holds B's value, so A's end leaves B's
    // signal in place for later waiters.
    if (folge->id == meine) {
        folge->aufgabe.reset();
        folge->id.reset();
    }
}

} // namespace

void MacAutoReturnFolge::starten(std::function<QCoro::Task<>()> schritt)
{
    const QUuid neu = QUuid::createUuid();
    // Both fields are set before the task starts, because a step that never suspends reaches the
    // clearing code inside the call below.
    id = neu;
    auto ende = std::make_shared<Zielsignal>();
    aufgabe = ende;
    // Runs on by itself; the shared instance lives for the whole process.
    folgeLaufen(this, std::move(schritt), ende, neu);
}

QCoro::Task<> MacAutoReturnFolge::abwarten()
{
    const std::shared_ptr<Zielsignal> ende = aufgabe;
    if (!ende || ende->entschieden())
        co_return;
    co_await qCoro(ende.get(), &Zielsignal::fertig);
}
