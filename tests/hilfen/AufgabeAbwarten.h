#pragma once

#include <QCoroTask>
#include <QTest>

#include <memory>
#include <optional>

// Runs a task to its end on the test's event loop: its result, or none when it did not end within
// `ms`. The task keeps running after a time-out and then writes into nothing the test still holds.
template <typename T>
std::optional<T> abwarten(QCoro::Task<T> aufgabe, int ms = 10000)
{
    auto ergebnis = std::make_shared<std::optional<T>>();
    auto huelle = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> e) -> QCoro::Task<> {
        auto wert = co_await t;
        *e = std::move(wert);
    }(std::move(aufgabe), ergebnis);
    (void)QTest::qWaitFor([&] { return ergebnis->has_value(); }, ms);
    return *ergebnis;
}

// The same for a task without a result: whether it ended within `ms`.
inline bool abwarten(QCoro::Task<> aufgabe, int ms = 10000)
{
    auto fertig = std::make_shared<bool>(false);
    auto huelle = [](QCoro::Task<> t, std::shared_ptr<bool> f) -> QCoro::Task<> {
        co_await t;
        *f = true;
    }(std::move(aufgabe), fertig);
    return QTest::qWaitFor([&] { return *fertig; }, ms);
}
