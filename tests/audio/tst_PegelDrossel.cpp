/*
 * Feeds the level measurement with buffers computed from a formula and a clock the test moves by
 * hand, so that both the peak and the spacing of measurements can be compared with exact values. A
 * measurement yields a value only when its slot is due, which is why each test starts with a
 * throttle of its own. The last test is separate: several threads raise one shared buffer counter.
 */
#include "TestMain.h"
#include "TestUhr.h"

#include "audio/PegelDrossel.h"
#include "audio/PufferZaehler.h"

#include <QThread>

using namespace std::chrono_literals;

namespace {

AudioPuffer puffer(const AudioFormat& format, quint32 frames,
                   const std::function<float(quint32 kanal, quint32 i)>& wert)
{
    auto p = *AudioPuffer::anlegen(format, frames);
    for (quint32 k = 0; k < format.kanaele; ++k)
        for (quint32 i = 0; i < frames; ++i)
            p.kanal(k)[i] = wert(k, i);
    // A buffer fresh from anlegen counts as empty whatever its capacity (drosselung uses that), so
    // the filled length is set explicitly.
    p.setLaenge(frames);
    return p;
}

} // namespace

class TestPegelDrossel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pegel_data()
    {
        QTest::addColumn<quint32>("frames");
        // Per channel: 0 silence, 1 full square, 2 only every 8th sample, 3 only off-grid, 4 a quarter.
        QTest::addColumn<int>("kanal1");
        QTest::addColumn<int>("kanal2");
        QTest::addColumn<float>("pegel");
        QTest::addRow("Stille") << 2048u << 0 << 0 << 0.0f;
        QTest::addRow("voller Rechteck") << 2048u << 1 << 0 << 1.0f;
        QTest::addRow("jeder achte zaehlt") << 2048u << 2 << 0 << 0.5f;
        // This pattern is 1.0 everywhere except at multiples of 8, so a result of 0 proves that
        // the samples in between are not read.
        QTest::addRow("dazwischen zaehlt nicht") << 2048u << 3 << 0 << 0.0f;
        QTest::addRow("ein Frame") << 1u << 1 << 0 << 1.0f;
        // Nine frames are no multiple of 8: the grid falls on samples 0 and 8, the last one in the
        // buffer.
        QTest::addRow("krumme Laenge") << 9u << 2 << 0 << 0.5f;
        // Some interfaces put the microphone on the second channel only.
        QTest::addRow("Stille auf Kanal 1, Sprache auf Kanal 2") << 2048u << 0 << 2 << 0.5f;
        // Channel 1 peaks at 0.25 and channel 2 at 0.5; a mean of the two would give 0.375.
        QTest::addRow("der lauteste Kanal zaehlt") << 2048u << 4 << 2 << 0.5f;
        QTest::addRow("auf Kanal 2 dazwischen zaehlt nicht") << 2048u << 0 << 3 << 0.0f;
    }

    void pegel()
    {
        QFETCH(quint32, frames);
        QFETCH(int, kanal1);
        QFETCH(int, kanal2);
        QFETCH(float, pegel);
        TestUhr uhr;
        PegelDrossel drossel(uhr);
        const auto p = puffer(AudioFormat{48000, 2}, frames, [kanal1, kanal2](quint32 k, quint32 i) -> float {
            switch (k == 0 ? kanal1 : kanal2) {
            case 1:
                return i % 2 ? -1.0f : 1.0f;
            case 2:
                return i % 8 == 0 ? 0.5f : 0.0f;
            case 3:
                return i % 8 == 0 ? 0.0f : 1.0f;
            case 4:
                return i % 8 == 0 ? 0.25f : 0.0f;
            default:
                return 0.0f;
            }
        });
        const auto wert = drossel.pegel(p);
        QVERIFY(wert);
        QCOMPARE(*wert, pegel);
    }

    void ueberSteuertWirdBegrenzt()
    {
        TestUhr uhr;
        PegelDrossel drossel(uhr);
        QCOMPARE(drossel.pegel(puffer(AudioFormat{16000, 1}, 64, [](quint32, quint32) { return 3.0f; })),
                 std::optional(1.0f));
    }

    void drosselung()
    {
        TestUhr uhr;
        PegelDrossel drossel(uhr);
        const auto p = puffer(AudioFormat{16000, 1}, 256, [](quint32, quint32) { return 0.25f; });
        QVERIFY(drossel.pegel(p)); // the first buffer is measured
        uhr.vorspulen(50ms);
        QVERIFY(!drossel.pegel(p));
        uhr.vorspulen(49ms);
        // 99 ms after the measurement, still one short of the interval.
        QVERIFY(!drossel.pegel(p));
        uhr.vorspulen(1ms);
        // Exactly 100 ms is enough. The two refused calls did not restart the interval, or this
        // one would be refused as well.
        QCOMPARE(drossel.pegel(p), std::optional(0.25f));
        uhr.vorspulen(100ms);
        // An empty buffer uses up the slot.
        QVERIFY(!drossel.pegel(*AudioPuffer::anlegen(AudioFormat{16000, 1}, 256)));
        uhr.vorspulen(60ms);
        // Only 60 ms since the empty buffer, but 160 ms since the last value: this would be
        // measured if the empty buffer had not taken the slot.
        QVERIFY(!drossel.pegel(p));
        uhr.vorspulen(40ms);
        QVERIFY(drossel.pegel(p));
    }

    void zaehlerUeberThreads()
    {
        PufferZaehler zaehler;
        QList<QThread*> threads;
        for (int t = 0; t < 4; ++t)
            threads << QThread::create([&zaehler] {
                for (int i = 0; i < 10000; ++i)
                    zaehler.erhoehen();
            });
        for (auto* t : threads)
            t->start();
        // A QThread must not be destroyed while it runs, and the total is final only once all four
        // have ended.
        for (auto* t : threads) {
            t->wait();
            delete t;
        }
        // 4 threads times 10000; an increment lost between threads would leave the total lower.
        QCOMPARE(zaehler.anzahl(), 40000);
        zaehler.zuruecksetzen();
        QCOMPARE(zaehler.anzahl(), 0);
    }
};

WORTFANG_TEST_MAIN(TestPegelDrossel)
#include "tst_PegelDrossel.moc"
