#pragma once

#include "audio/DictationAudioFile.h"

#include <QMutex>

#include <memory>

// Hands the current recording file to the delivery thread. The lock is held only to read or
// replace the reference, never while writing: the delivery thread takes its own reference and
// writes after the lock is dropped, so a close on the main thread and a write meet only at the
// file's own lock. The controller owns one for its whole life.
class ActiveFileBox {
public:
    std::shared_ptr<DictationAudioFile> file() const;
    // Replaces the file (null empties the box); the previous one is released after the lock.
    void setFile(std::shared_ptr<DictationAudioFile> datei);
    // Empties the box and returns what was in it.
    std::shared_ptr<DictationAudioFile> herausnehmen();

private:
    mutable QMutex m_lock;
    std::shared_ptr<DictationAudioFile> m_file;
};
