#pragma once

#include <QString>
#include <QThread>

#include <functional>

// A serial queue on its own thread: jobs run one after another, in the order they were queued.
// Queuing is safe from any thread (it allocates one small event, nothing else).
class LieferSchlange {
public:
    explicit LieferSchlange(const QString& name, QThread::Priority prioritaet = QThread::HighPriority);
    // Ends the thread; jobs that have not run yet are dropped.
    ~LieferSchlange();

    LieferSchlange(const LieferSchlange&) = delete;
    LieferSchlange& operator=(const LieferSchlange&) = delete;

    void einreihen(std::function<void()> job);
    // Blocks until every job queued before this call has run. Returns at once on the queue's own
    // thread.
    void abwarten();
    bool aufEigenemThread() const;

    // The delivery queue of the own input path, shared by all sources of the process: collecting
    // and the buffer callback run here.
    static LieferSchlange& halEingang();

private:
    QThread m_thread;
    QObject* m_empfaenger;
};
