// Installs the crash handler and dies of a segmentation fault, for the crash-report test.
#include "grund/linux/Signale.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Signale::absturzberichteSchreiben(QStringLiteral("Wortfang"));
    std::raise(SIGSEGV);
    return 0;
}
