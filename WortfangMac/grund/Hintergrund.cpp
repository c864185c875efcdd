#include "grund/Hintergrund.h"

#include <QCoreApplication>

namespace {

void ausklingenLassen()
{
    // As Qt does with its own pool at the application's end: what still runs finishes first.
    hintergrundPool().waitForDone();
}

} // namespace

QThreadPool& hintergrundPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("de.lorvanke.wortfang.hintergrund"));
        // A thread for every job as it comes: a long one (whisper.cpp, a model's load) never holds a
        // short one back, whatever the number of CPUs.
        p->setMaxThreadCount(256);
        qAddPostRoutine(ausklingenLassen);
        return p;
    }();
    return *pool;
}
