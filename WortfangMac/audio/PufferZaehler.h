#pragma once

#include <QMutex>

// A counter shared by the delivery thread (counting) and the main thread (reading, resetting).
// Each operation takes the lock for one read or write.
class PufferZaehler {
public:
    void erhoehen()
    {
        QMutexLocker sperre(&m_lock);
        ++m_anzahl;
    }
    int anzahl() const
    {
        QMutexLocker sperre(&m_lock);
        return m_anzahl;
    }
    void zuruecksetzen()
    {
        QMutexLocker sperre(&m_lock);
        m_anzahl = 0;
    }

private:
    mutable QMutex m_lock;
    int m_anzahl = 0;
};
