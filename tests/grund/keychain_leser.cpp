// Reads a key on worker threads in a loop and leaves main() while they still read, as a quick quit
// does while the start-up's key warm-up is busy: the store must outlive the static destructors.
#include "grund/Keychain.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    (void)Keychain::lesen(Keychain::cloudKonto()); // the store exists before the workers start
    for (int i = 0; i < 2; ++i) {
        std::thread([] {
            for (;;) {
                Keychain::vergessen();
                (void)Keychain::lesen(Keychain::cloudKonto());
            }
        }).detach();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
