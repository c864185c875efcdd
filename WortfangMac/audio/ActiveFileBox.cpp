/*
 * Keeps the current file as a shared reference that is read, swapped or taken out under one mutex.
 */
#include "audio/ActiveFileBox.h"

std::shared_ptr<DictationAudioFile> ActiveFileBox::file() const
{
    QMutexLocker sperre(&m_lock);
    return m_file;
}

void ActiveFileBox::setFile(std::shared_ptr<DictationAudioFile> datei)
{
    // Declared outside the locked block: if this is the last reference, the file is destroyed
    // after m_lock is free.
    std::shared_ptr<DictationAudioFile> alt;
    {
        QMutexLocker sperre(&m_lock);
        alt = std::exchange(m_file, std::move(datei));
    }
}

std::shared_ptr<DictationAudioFile> ActiveFileBox::herausnehmen()
{
    QMutexLocker sperre(&m_lock);
    return std::exchange(m_file, nullptr);
}
