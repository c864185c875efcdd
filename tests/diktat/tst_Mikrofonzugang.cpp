// The right to record as the sound server of the test environment grants it.
#include "PulseTestHilfen.h"
#include "TestMain.h"

#include "audio/linux/PulseGeraete.h"
#include "audio/linux/PulseVerbindung.h"
#include "diktat/Mikrofonzugang.h"

#include <QMutex>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <thread>

class TestMikrofonzugang : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!PulseTestHilfen::serverDa())
            QSKIP("needs scripts/testumgebung.sh");
    }

    void erlaubtBeimTestserver() { QCOMPARE(Mikrofonzugang::system().erlaubnis(), Mikrofonzugang::Erlaubnis::erlaubt); }

    // The check shares the process's one connection with the recording and the device list on other
    // threads; it must wait for the connection's lock like they do. Asked while another thread holds
    // the lock, it answers only after that thread let go. (Unlocked, it raced a connect on another
    // thread, and libpulse aborted the program when it had started a second connect beside it.)
    void wartetAufDieSperreDerVerbindung()
    {
        QVERIFY(PulseGeraete::quellen().has_value()); // connected

        QMutex sperreReihe;
        QStringList reihe;
        const auto eintragen = [&](const QString& was) {
            QMutexLocker halter(&sperreReihe);
            reihe.append(was);
        };
        std::atomic<bool> gesperrt{false};
        std::atomic<bool> gefragt{false};
        std::thread halter([&] {
            PulseVerbindung::Sperre sperre(PulseVerbindung::geteilt());
            gesperrt = true;
            while (!gefragt)
                std::this_thread::yield();
            // Time for a check that does not wait to finish first.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            eintragen(QStringLiteral("frei"));
        });
        while (!gesperrt)
            std::this_thread::yield();
        std::thread frager([&] {
            gefragt = true;
            const Mikrofonzugang::Erlaubnis e = Mikrofonzugang::system().erlaubnis();
            eintragen(e == Mikrofonzugang::Erlaubnis::erlaubt ? QStringLiteral("erlaubt") : QStringLiteral("anders"));
        });
        halter.join();
        frager.join();
        QCOMPARE(reihe, QStringList({QStringLiteral("frei"), QStringLiteral("erlaubt")}));
    }
};

WORTFANG_TEST_MAIN(TestMikrofonzugang)
#include "tst_Mikrofonzugang.moc"
