#pragma once

#include "grund/Warten.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// One piece of work that callers arriving while it runs share: the first call starts it, every
// call until it ends waits for that same run and gets its result; the next call after it ended
// starts a new run. No thread of its own: the run and its waiters live on the calling thread's
// event loop. (The ChatGPT token renewal: two requests that need a fresh token cause one renewal.)
template <typename T>
class GeteilterLauf {
public:
    bool laeuft() const { return *m_platz != nullptr; }

    QCoro::Task<T> teilen(std::function<QCoro::Task<T>()> arbeit)
    {
        std::shared_ptr<Stand> stand = *m_platz;
        if (!stand) {
            stand = std::make_shared<Stand>();
            *m_platz = stand;
            // Eager and dropped at once: the run goes on by itself and frees its frame when done.
            ausfuehren(std::move(arbeit), stand, m_platz);
        }
        // Kept out of a conditional expression: g++ 12 mishandles co_await inside one.
        if (!stand->ziel->entschieden())
            co_await qCoro(stand->ziel.get(), &Zielsignal::fertig);
        // A copy for each waiter: QCoro moves from a co_returned lvalue, which would leave the next
        // waiter an emptied value.
        co_return T(*stand->wert);
    }

private:
    struct Stand {
        std::optional<T> wert;
        std::shared_ptr<Zielsignal> ziel = std::make_shared<Zielsignal>();
    };
    using Platz = std::shared_ptr<std::shared_ptr<Stand>>;

    static QCoro::Task<> ausfuehren(std::function<QCoro::Task<T>()> arbeit, std::shared_ptr<Stand> stand, Platz platz)
    {
        auto lauf = arbeit();
        T wert = co_await lauf;
        stand->wert = std::move(wert);
        if (*platz == stand)
            platz->reset();
        stand->ziel->melden(1);
    }

    Platz m_platz = std::make_shared<std::shared_ptr<Stand>>();
};
