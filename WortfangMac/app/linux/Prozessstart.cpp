#include "app/linux/Prozessstart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <ctime>
#include <unistd.h>

namespace {

qint64 bootzeitMs()
{
    timespec jetzt{};
    if (::clock_gettime(CLOCK_BOOTTIME, &jetzt) != 0)
        return -1;
    return qint64(jetzt.tv_sec) * 1000 + jetzt.tv_nsec / 1000000;
}

// When this program's own code first ran: its static initialisation, right after the loader.
const qint64 geladenMs = bootzeitMs();

// The loader takes tens of milliseconds; a process older than this by far was a start script
// that ended in `exec`, and the kernel's start time is the script's.
constexpr qint64 laengsterLadevorgangMs = 1000;

} // namespace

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
    const qint64 jetztMs = bootzeitMs();
    if (!ok || proSekunde <= 0 || jetztMs < 0)
        return -1;
    qint64 startMs = ticks * 1000 / proSekunde;
    if (geladenMs >= 0 && geladenMs - startMs > laengsterLadevorgangMs)
        startMs = geladenMs;
    return std::max<qint64>(0, jetztMs - startMs);
}

} // namespace Prozessstart
