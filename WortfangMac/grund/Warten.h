#pragma once

#include "grund/Abbruch.h"
#include "grund/Feierabend.h"
#include "grund/Uhr.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The finishing line of a wait: the first `melden` wins, later ones are ignored.
class Zielsignal : public QObject {
    Q_OBJECT
public:
    void melden(int ausgang)
    {
        if (m_entschieden)
            return;
        m_entschieden = true;
        m_ausgang = ausgang;
        Q_EMIT fertig(ausgang);
    }
    bool entschieden() const { return m_entschieden; }
    int ausgang() const { return m_ausgang; }

Q_SIGNALS:
    void fertig(int ausgang);

private:
    bool m_entschieden = false;
    int m_ausgang = 0;
};

// Awaits the next emission of a signal that may come several times in one turn of the event loop,
// such as a status that changes twice before anyone reads it. QCoro's own signal awaiter keeps the
// sender as its connection's context and resumes through a queued call, so a second emission queues
// a second call that later runs into an awaiter, and a frame, already gone. Here a one-shot line of
// the wait's own takes the first emission, and whatever is still queued for it goes with the wait.
// True when the signal came, false when its sender went first.
template <typename T, typename Signal>
QCoro::Task<bool> naechstesSignal(T* sender, Signal signal)
{
    const QPointer<T> quelle(sender);
    if (!quelle)
        co_return false;
    Zielsignal ziel;
    Zielsignal* z = &ziel;
    QObject::connect(quelle.data(), signal, z, [z] { z->melden(1); });
    QObject::connect(quelle.data(), &QObject::destroyed, z, [z] { z->melden(0); });
    const int ausgang = co_await qCoro(z, &Zielsignal::fertig);
    co_return ausgang == 1;
}

// Sleeps on the given clock. True when the time passed, false when the token was cancelled first or
// the program ends (Feierabend).
QCoro::Task<bool> schlafen(Uhr& uhr, std::chrono::milliseconds dauer, Abbruch abbruch);

// How a race of work against a deadline ended. A lost race and the caller's own cancellation are
// different outcomes: only the first means "too late".
enum class Ausgang { gewonnen, fristAbgelaufen, abgebrochen };

template <typename T>
struct Wettlauf {
    Ausgang ausgang;
    std::optional<T> wert; // set only when the work won
};

namespace detail {

template <typename T>
struct Zwischenstand {
    std::optional<T> wert;
};

template <typename T>
QCoro::Task<> arbeitLaufenLassen(std::function<QCoro::Task<T>(Abbruch)> arbeit, Abbruch abbruch,
                                 std::shared_ptr<Zwischenstand<T>> stand, std::shared_ptr<Zielsignal> ziel)
{
    T wert = co_await arbeit(abbruch);
    if (!ziel->entschieden()) {
        stand->wert = std::move(wert);
        ziel->melden(int(Ausgang::gewonnen));
    }
}

} // namespace detail

// Runs `arbeit` against a deadline. The first to finish wins. When the deadline or the caller's
// token comes first, the work's own token is cancelled and the work goes on until it ends by
// itself (its frame stays alive); its late result is dropped.
template <typename T>
QCoro::Task<Wettlauf<T>> gegenFrist(Uhr& uhr, std::chrono::milliseconds frist, Abbruch aufrufer,
                                    std::function<QCoro::Task<T>(Abbruch)> arbeit)
{
    auto stand = std::make_shared<detail::Zwischenstand<T>>();
    auto ziel = std::make_shared<Zielsignal>();
    const Abbruch arbeitsAbbruch = aufrufer.kind();

    if (aufrufer.abgebrochen() || Feierabend::abbruch().abgebrochen())
        co_return Wettlauf<T>{Ausgang::abgebrochen, std::nullopt};

    // Eager task, dropped at once: it keeps running on its own and frees itself when done.
    detail::arbeitLaufenLassen<T>(std::move(arbeit), arbeitsAbbruch, stand, ziel);

    std::unique_ptr<Wecker> wecker = uhr.wecker();
    Zielsignal* z = ziel.get();
    QObject::connect(wecker.get(), &Wecker::abgelaufen, z, [z] { z->melden(int(Ausgang::fristAbgelaufen)); });
    const quint64 id = aufrufer.beiAbbruch(z, [z] { z->melden(int(Ausgang::abgebrochen)); });
    const quint64 endeId = Feierabend::abbruch().beiAbbruch(z, [z] { z->melden(int(Ausgang::abgebrochen)); });
    if (!ziel->entschieden())
        wecker->starten(frist, false);

    // Kept out of a conditional expression: g++ 12 mishandles co_await inside ?: and &&.
    int ausgang = ziel->ausgang();
    if (!ziel->entschieden())
        ausgang = co_await qCoro(z, &Zielsignal::fertig);
    aufrufer.loesen(id);
    Feierabend::abbruch().loesen(endeId);
    wecker->anhalten();
    if (ausgang != int(Ausgang::gewonnen)) {
        arbeitsAbbruch.abbrechen();
        co_return Wettlauf<T>{Ausgang(ausgang), std::nullopt};
    }
    co_return Wettlauf<T>{Ausgang::gewonnen, std::move(stand->wert)};
}
