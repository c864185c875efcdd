#include "grund/Dateisperre.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

Dateisperre::Dateisperre(const QString& pfad)
    : m_pfad(pfad)
    , m_sperre(pfad)
{
    // No age makes a lock stale: QLockFile still takes over a lock whose holder is no longer
    // running (its process is gone, or the machine has restarted since).
    m_sperre.setStaleLockTime(0);
}

Dateisperre::~Dateisperre()
{
    freigeben();
}

Dateisperre::Ergebnis Dateisperre::nehmen(std::chrono::milliseconds frist)
{
    if (m_sperre.isLocked())
        return Ergebnis::genommen;
    bool genommen = m_sperre.tryLock(int(frist.count()));
    if (!genommen && m_sperre.error() == QLockFile::LockFailedError && leereSperreRaeumen())
        genommen = m_sperre.tryLock(0);
    if (genommen) {
        // QLockFile creates it with the umask's mode; it names this process, nothing more, but
        // nothing in the settings folder is for other users.
        ::chmod(QFile::encodeName(m_pfad).constData(), 0600);
        return Ergebnis::genommen;
    }
    return m_sperre.error() == QLockFile::LockFailedError ? Ergebnis::belegt : Ergebnis::unmoeglich;
}

void Dateisperre::freigeben()
{
    m_sperre.unlock();
}

bool Dateisperre::leereSperreRaeumen()
{
    // A lock file that names its holder is judged by QLockFile (is that process running?); one
    // that names nobody can only be judged by its age.
    if (m_sperre.getLockInfo(nullptr, nullptr, nullptr))
        return false;
    const QFileInfo info(m_pfad);
    if (!info.exists() || info.lastModified().msecsTo(QDateTime::currentDateTime()) < qint64(leerVerwaist.count()))
        return false;
    return m_sperre.removeStaleLockFile();
}
