#pragma once

#include "grund/Hintergrund.h"
#include "grund/Warten.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <functional>
#include <memory>
#include <optional>

// Hands one result from a worker thread to a coroutine waiting on an event-loop thread. The worker
// stores the value under the lock and wakes the waiter through its event queue; a waiter that is
// gone by then is simply not woken. Shared by both sides through a shared_ptr.
template <typename T>
class Uebergabe {
public:
    // Any thread, once.
    void abliefern(T wert)
    {
        QMutexLocker halter(&m_sperre);
        m_wert = std::move(wert);
        if (Zielsignal* ziel = m_ziel)
            QMetaObject::invokeMethod(
                ziel, [ziel] { ziel->melden(1); }, Qt::QueuedConnection);
    }

    // On the waiting thread; returns the delivered value.
    QCoro::Task<T> abwarten()
    {
        Zielsignal ziel;
        // Unregisters the waiter before `ziel` goes, also when this frame is destroyed unfinished.
        struct Anmeldung {
            Uebergabe* u;
            ~Anmeldung()
            {
                QMutexLocker halter(&u->m_sperre);
                u->m_ziel = nullptr;
            }
        } anmeldung{this};
        bool warten = false;
        {
            QMutexLocker halter(&m_sperre);
            warten = !m_wert.has_value();
            if (warten)
                m_ziel = &ziel;
        }
        // The wake-up is queued to this thread, so it cannot come before the await below.
        if (warten)
            co_await qCoro(&ziel, &Zielsignal::fertig);
        QMutexLocker halter(&m_sperre);
        co_return std::move(*m_wert);
    }

private:
    QMutex m_sperre;
    std::optional<T> m_wert;
    Zielsignal* m_ziel = nullptr;
};

// Runs `arbeit` on the program's own pool (never the one the window's painting waits on) and
// awaits its result on the calling thread.
template <typename T>
QCoro::Task<T> imHintergrund(std::function<T()> arbeit)
{
    auto uebergabe = std::make_shared<Uebergabe<T>>();
    hintergrundPool().start([uebergabe, arbeit = std::move(arbeit)] { uebergabe->abliefern(arbeit()); });
    co_return co_await uebergabe->abwarten();
}
