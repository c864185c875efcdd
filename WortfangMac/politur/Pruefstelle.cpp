/*
 * Keeps the books on running jobs: one list of threads and one of awaited tokens, both guarded by
 * `m_mutex` and numbered from one counter. Ended threads stay listed until the next `starten` or
 * the destructor frees them. Stopping is only a request, so a job that never asks `angehalten`
 * runs to its end.
 */
#include "politur/Pruefstelle.h"

#include "grund/Hintergrund.h"

#include <QMutexLocker>

Pruefstelle::Pruefstelle(const QString& name)
    : m_name(name)
{}

Pruefstelle::~Pruefstelle()
{
    std::vector<Faden> faeden;
    {
        QMutexLocker halter(&m_mutex);
        faeden.swap(m_faeden);
    }
    // All are asked before the first wait, so they wind down side by side. The lock is already
    // released, so jobs can't block on it.
    for (const Faden& f : faeden)
        f.thread->requestInterruption();
    for (const Faden& f : faeden) {
        f.thread->wait();
        delete f.thread;
    }
}

Pruefstelle& Pruefstelle::gemeinsam()
{
    static Pruefstelle stelle(QStringLiteral("de.lorvanke.wortfang.antwortpruefung"));
    return stelle;
}

bool Pruefstelle::angehalten()
{
    const QThread* t = QThread::currentThread();
    return t && t->isInterruptionRequested();
}

quint64 Pruefstelle::starten(std::function<void()> job)
{
    // `job` is copied here because the pool fallback below still needs it.
    QThread* thread = QThread::create(job);
    thread->setObjectName(m_name);
    QMutexLocker halter(&m_mutex);
    aufraeumen();
    const quint64 id = m_naechsteId++;
    // A quick job may have ended before the test below, hence `isFinished` beside `isRunning`.
    thread->start();
    // No thread to be had (the system's limit): the job still runs, on the program's pool, where
    // nobody can ask it to stop.
    if (!thread->isRunning() && !thread->isFinished()) {
        delete thread;
        hintergrundPool().start(std::move(job));
        // This id is not in `m_faeden`, so `anhalten` does nothing for it.
        return id;
    }
    m_faeden.push_back({id, thread});
    return id;
}

void Pruefstelle::anhalten(quint64 id)
{
    QMutexLocker halter(&m_mutex);
    for (const Faden& f : m_faeden) {
        if (f.id == id)
            f.thread->requestInterruption();
    }
}

void Pruefstelle::aufraeumen()
{
    std::erase_if(m_faeden, [](const Faden& f) {
        if (!f.thread->isFinished())
            return false;
        f.thread->wait();
        delete f.thread;
        return true;
    });
}

quint64 Pruefstelle::anmelden(const Abbruch& abbruch)
{
    QMutexLocker halter(&m_mutex);
    const quint64 id = m_naechsteId++;
    m_wartende.push_back({id, abbruch});
    return id;
}

void Pruefstelle::abmelden(quint64 id)
{
    QMutexLocker halter(&m_mutex);
    std::erase_if(m_wartende, [id](const Warten& w) { return w.id == id; });
}

bool Pruefstelle::wartetAuf(const Abbruch& abbruch) const
{
    QMutexLocker halter(&m_mutex);
    return std::any_of(m_wartende.cbegin(), m_wartende.cend(),
                       [&abbruch](const Warten& w) { return w.abbruch.derselbe(abbruch); });
}
