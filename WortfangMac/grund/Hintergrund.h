#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace hintergrund_detail {

template <typename F, typename Starten>
auto zukunft(F arbeit, Starten starten) -> QFuture<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto versprechen = std::make_shared<QPromise<T>>();
    QFuture<T> ergebnis = versprechen->future();
    versprechen->start();
    starten([versprechen, arbeit = std::move(arbeit)]() mutable {
        if constexpr (std::is_void_v<T>)
            arbeit();
        else
            versprechen->addResult(arbeit());
        versprechen->finish();
    });
    return ergebnis;
}

} // namespace hintergrund_detail

// The threads of the program's own blocking work. Never Qt's global pool: Qt's raster engine splits
// large fills over that one and waits for them, so a window that paints while work of ours holds
// its threads (on one CPU it has a single one) would stand still until that work ends. Made on
// first use, for the process's life; the application's end waits for what still runs, as Qt waits
// for its own pool.
QThreadPool& hintergrundPool();

// Runs blocking work (decoding a file, hashing a model, whisper.cpp) on the program's own pool and
// hands its result back as a future that a task on the main thread can co_await.
template <typename F>
auto imHintergrund(F arbeit) -> QFuture<std::invoke_result_t<F>>
{
    return hintergrund_detail::zukunft(std::move(arbeit), [](auto lauf) { hintergrundPool().start(std::move(lauf)); });
}

// The same on a thread of its own, for work that waits on something outside for seconds (the
// secret store and its unlock prompt): it must not hold one of the pool's few threads meanwhile.
template <typename F>
auto imEigenenFaden(F arbeit) -> QFuture<std::invoke_result_t<F>>
{
    return hintergrund_detail::zukunft(std::move(arbeit), [](auto lauf) {
        try {
            std::thread(lauf).detach();
        } catch (const std::system_error&) {
            hintergrundPool().start(std::move(lauf));
        }
    });
}
