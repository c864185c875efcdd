/*
 * Holds the one lid sensor of the process behind a mutex: aktiv() creates the logind sensor on
 * first use, or again after setzen() stored null, and shares its ownership.
 */
#include "audio/DeckelSensor.h"

#include "audio/linux/LogindDeckel.h"

#include <QMutex>

namespace {

QMutex& sperre()
{
    static QMutex m;
    return m;
}

std::shared_ptr<DeckelSensor>& ersatz()
{
    static std::shared_ptr<DeckelSensor> s;
    return s;
}

} // namespace

std::shared_ptr<DeckelSensor> DeckelSensor::aktiv()
{
    QMutexLocker l(&sperre());
    if (!ersatz())
        ersatz() = std::make_shared<LogindDeckel>();
    return ersatz();
}

void DeckelSensor::setzen(std::shared_ptr<DeckelSensor> sensor)
{
    QMutexLocker l(&sperre());
    ersatz() = std::move(sensor);
}
