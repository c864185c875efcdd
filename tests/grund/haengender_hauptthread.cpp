// Installs the crash handler and the watchdog, hangs its main thread in a function of a name the
// crash-report test looks for, and lets another thread take the watchdog's way out of the hang.
#include "grund/HauptthreadWache.h"
#include "grund/linux/Signale.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include <unistd.h>

[[gnu::noinline]] void hauptthreadHaengtFest()
{
    for (;;)
        ::pause();
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Signale::absturzberichteSchreiben(QStringLiteral("Wortfang"));
    HauptthreadWache::starten();
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        HauptthreadWache::selbstAbbruch(QStringLiteral("Hauptthread-Wache: Test"));
    }).detach();
    hauptthreadHaengtFest();
    return 0;
}
