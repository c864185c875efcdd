#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

// Runs blocking work (decoding a file, hashing a model, whisper.cpp) on the shared thread pool and
// hands its result back as a future that a task on the main thread can co_await.
template <typename F>
auto imHintergrund(F arbeit) -> QFuture<std::invoke_result_t<F>>
{
    using T = std::invoke_result_t<F>;
    auto versprechen = std::make_shared<QPromise<T>>();
    QFuture<T> zukunft = versprechen->future();
    versprechen->start();
    QThreadPool::globalInstance()->start([versprechen, arbeit = std::move(arbeit)]() mutable {
        if constexpr (std::is_void_v<T>)
            arbeit();
        else
            versprechen->addResult(arbeit());
        versprechen->finish();
    });
    return zukunft;
}
