#include "app/linux/Prozessstart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace Prozessstart {

qint64 msSeitStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray zeile = stat.readAll();
    // The command name in parentheses may hold blanks; the fields count from the last ")".
    const qsizetype ende = zeile.lastIndexOf(')');
    if (ende < 0)
        return -1;
    const QList<QByteArray> felder = zeile.mid(ende + 2).split(' ');
    // Field 22 of the whole line (starttime) is the 20th after the command name.
    if (felder.size() < 20)
        return -1;
    bool ok = false;
    const qint64 ticks = felder[19].toLongLong(&ok);
    const long proSekunde = ::sysconf(_SC_CLK_TCK);
    timespec jetzt{};
    if (!ok || proSekunde <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &jetzt) != 0)
        return -1;
    const qint64 jetztMs = qint64(jetzt.tv_sec) * 1000 + jetzt.tv_nsec / 1000000;
    return std::max<qint64>(0, jetztMs - ticks * 1000 / proSekunde);
}

} // namespace Prozessstart
