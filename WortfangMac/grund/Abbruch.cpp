/*
 * Cancels by setting one flag in a state that all copies of a token share, then queueing the
 * registered callbacks on their contexts and passing the cancellation on to the children. Each
 * state's mutex guards its flag, lists and id counter, and is released before callbacks are queued
 * or children cancelled. The flag is never reset, so a second call returns early.
 */
#include "grund/Abbruch.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

struct Abbruch::Zustand {
    struct Rueckruf {
        quint64 id;
        QPointer<QObject> kontext;
        std::function<void()> aktion;
    };

    QMutex mutex;
    bool abgebrochen = false;
    quint64 naechsteId = 1;
    std::vector<Rueckruf> rueckrufe;
    // Children are held weakly: a child that nobody uses any more just goes away.
    std::vector<std::weak_ptr<Zustand>> kinder;
};

namespace {

void zustellen(const QPointer<QObject>& kontext, std::function<void()> aktion)
{
    if (!kontext)
        return;
    QMetaObject::invokeMethod(
        kontext.data(),
        [kontext, aktion = std::move(aktion)] {
            if (kontext)
                aktion();
        },
        Qt::QueuedConnection);
}

} // namespace

Abbruch::Abbruch()
    : d(std::make_shared<Zustand>())
{}

Abbruch::Abbruch(std::shared_ptr<Zustand> zustand)
    : d(std::move(zustand))
{}

Abbruch Abbruch::nie()
{
    return Abbruch();
}

void Abbruch::abbrechen() const
{
    std::vector<Zustand::Rueckruf> faellig;
    std::vector<std::weak_ptr<Zustand>> kinder;
    {
        QMutexLocker halter(&d->mutex);
        if (d->abgebrochen)
            return;
        d->abgebrochen = true;
        // Swapping empties the lists under the lock, so each callback is queued once. A loesen
        // that comes after this finds nothing to remove, and its callback may still run.
        faellig.swap(d->rueckrufe);
        kinder.swap(d->kinder);
    }
    for (auto& r : faellig)
        zustellen(r.kontext, std::move(r.aktion));
    for (const auto& k : kinder) {
        // A child whose last token is gone is skipped; for a live one, the locked pointer keeps
        // its state until the call returns.
        if (auto kind = k.lock())
            Abbruch(kind).abbrechen();
    }
}

bool Abbruch::abgebrochen() const
{
    QMutexLocker halter(&d->mutex);
    return d->abgebrochen;
}

quint64 Abbruch::beiAbbruch(QObject* kontext, std::function<void()> aktion) const
{
    QMutexLocker halter(&d->mutex);
    const quint64 id = d->naechsteId++;
    if (d->abgebrochen) {
        halter.unlock();
        zustellen(QPointer<QObject>(kontext), std::move(aktion));
        // Nothing is stored under this id, so loesen has no effect on the queued call.
        return id;
    }
    d->rueckrufe.push_back({id, QPointer<QObject>(kontext), std::move(aktion)});
    return id;
}

void Abbruch::loesen(quint64 id) const
{
    QMutexLocker halter(&d->mutex);
    std::erase_if(d->rueckrufe, [id](const Zustand::Rueckruf& r) { return r.id == id; });
}

Abbruch Abbruch::kind() const
{
    Abbruch k;
    bool sofort = false;
    {
        QMutexLocker halter(&d->mutex);
        // Tested under the lock that abbrechen takes, so a child is either listed before the swap
        // or cancelled below, never missed.
        if (d->abgebrochen) {
            sofort = true;
        } else {
            // Dropping expired entries here keeps the list from growing with every short-lived
            // child.
            std::erase_if(d->kinder, [](const std::weak_ptr<Zustand>& w) { return w.expired(); });
            d->kinder.push_back(k.d);
        }
    }
    if (sofort)
        k.abbrechen();
    return k;
}
