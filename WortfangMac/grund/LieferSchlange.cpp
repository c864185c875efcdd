/*
 * Posts each job as an event to an object that lives on the queue's thread, whose event loop works
 * them off in order.
 */
#include "grund/LieferSchlange.h"

#include <QSemaphore>

LieferSchlange::LieferSchlange(const QString& name, QThread::Priority prioritaet)
    : m_empfaenger(new QObject)
{
    m_thread.setObjectName(name);
    m_empfaenger->moveToThread(&m_thread);
    m_thread.start(prioritaet);
}

LieferSchlange::~LieferSchlange()
{
    m_thread.quit();
    m_thread.wait();
    // Deleted only once the thread has ended, so no job can still be running on it.
    delete m_empfaenger;
}

void LieferSchlange::einreihen(std::function<void()> job)
{
    QMetaObject::invokeMethod(m_empfaenger, std::move(job), Qt::QueuedConnection);
}

void LieferSchlange::abwarten()
{
    // Waiting here would block the very thread that has to release the semaphore.
    if (aufEigenemThread())
        return;
    QSemaphore fertig;
    einreihen([&fertig] { fertig.release(); });
    fertig.acquire();
}

bool LieferSchlange::aufEigenemThread() const
{
    return QThread::currentThread() == &m_thread;
}

LieferSchlange& LieferSchlange::halEingang()
{
    static LieferSchlange schlange(QStringLiteral("de.lorvanke.wortfang.hal-eingang"), QThread::TimeCriticalPriority);
    return schlange;
}
