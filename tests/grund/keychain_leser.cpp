// Reads a stored key on worker threads in a loop and leaves main() while they still read and log,
// as a quick quit does while the start-up's key warm-up is busy: the store and the log (which
// remembers every secret read, to mask it) must outlive the static destructors.
#include "grund/DiagnoseLog.h"
#include "grund/Keychain.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString konto = QStringLiteral("leser");
    // The store exists before the workers start, and holds what they read.
    (void)Keychain::tresor().loeschen(konto);
    (void)Keychain::tresor().hinzufuegen(konto, "sk-leser-1234567890");
    for (int i = 0; i < 2; ++i) {
        std::thread([konto] {
            for (;;) {
                Keychain::vergessen();
                (void)Keychain::lesen(konto);
            }
        }).detach();
    }
    std::thread([] {
        for (;;)
            DiagnoseLog::schreiben(QStringLiteral("Keychain update leser: status=3"));
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
