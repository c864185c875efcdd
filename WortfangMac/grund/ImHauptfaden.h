#pragma once

#include <QCoreApplication>
#include <QPointer>

// Calls `methode` of `ziel` with copies of `werte` on the main thread, unless the object is gone by
// then. For callbacks of the audio and device threads; callable from any thread.
template <typename T, typename Methode, typename... Werte>
void imHauptfaden(const QPointer<T>& ziel, Methode methode, Werte... werte)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [ziel, methode, werte...] {
            if (ziel)
                (ziel.data()->*methode)(werte...);
        },
        Qt::QueuedConnection);
}
