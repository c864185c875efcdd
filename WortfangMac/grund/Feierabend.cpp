#include "grund/Feierabend.h"

#include <QCoreApplication>
#include <QEvent>

namespace Feierabend {

const Abbruch& abbruch()
{
    static const Abbruch token;
    return token;
}

void ausrufen()
{
    abbruch().abbrechen();
    if (!QCoreApplication::instance())
        return;
    // Each round delivers what the last one woke: the cancellation, the signal it raised, the
    // resumed task's next step, the objects it let go with deleteLater. No round blocks.
    for (int runde = 0; runde < 64; ++runde) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace Feierabend
