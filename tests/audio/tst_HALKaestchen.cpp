/*
 * Checks how HALKaestchen joins small audio buffers into larger ones before handing them on
 * through a LieferSchlange. Each test builds a queue, a shared record of deliveries and a box
 * whose callback appends to that record, then submits frames and compares what came out.
 * Deliveries are expected on the queue's own thread, so a test calls abwarten before it looks at
 * the record. leeren brings out whatever is still held below the delivery size.
 */
#include "TestMain.h"

#include "audio/HALKaestchen.h"
#include "grund/LieferSchlange.h"

#include <QMutex>

namespace {

// What came out of a box, in order, and on which thread.
struct Ausgang {
    // Held by the callback while it changes the two fields below. The tests read them without it,
    // which is why abwarten has to come first.
    QMutex sperre;
    QList<PufferRef> puffer;
    // Stays true once a single delivery has arrived on another thread.
    bool fremderThread = false;
};

// The callback refers to the queue by reference, so the queue must outlive the box; the tests
// declare it first for that reason. The record is shared and lives as long as the callback does.
std::shared_ptr<HALKaestchen> kaestchen(LieferSchlange& schlange, std::shared_ptr<Ausgang> ausgang)
{
    return std::make_shared<HALKaestchen>(schlange, [ausgang, &schlange](const PufferRef& p) {
        QMutexLocker l(&ausgang->sperre);
        ausgang->fremderThread |= !schlange.aufEigenemThread();
        ausgang->puffer.append(p);
    });
}

// A buffer of `frames` frames whose samples count up from `ab` (channel k adds 1000 * k).
PufferRef rampe(const AudioFormat& format, quint32 frames, float ab)
{
    // Dereferenced unchecked, so the format and frame count must be ones that anlegen accepts.
    auto puffer = *AudioPuffer::anlegen(format, frames);
    for (quint32 k = 0; k < format.kanaele; ++k)
        for (quint32 i = 0; i < frames; ++i)
            puffer.kanal(k)[i] = ab + float(i) + 1000.0f * float(k);
    puffer.setLaenge(frames);
    return std::make_shared<const AudioPuffer>(std::move(puffer));
}

QList<quint32> laengen(const QList<PufferRef>& puffer)
{
    QList<quint32> l;
    for (const auto& p : puffer)
        l << p->laenge();
    return l;
}

} // namespace

class TestHALKaestchen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs sammeln once per row. The rows turn on two sizes: frames are held until at
    // least 2048 are together, and a merged buffer takes at most 4096.
    void sammeln_data()
    {
        QTest::addColumn<QList<quint32>>("bloecke");
        QTest::addColumn<QList<quint32>>("geliefert"); // before the flush
        QTest::addColumn<quint32>("rest");             // what the flush brings
        QTest::addRow("vier kleine ergeben einen")
            << QList<quint32>{512, 512, 512, 512, 512} << QList<quint32>{2048} << 512u;
        QTest::addRow("grosser geht durch")
            << QList<quint32>{2048, 4096, 5000} << QList<quint32>{2048, 4096, 5000} << 0u;
        // 1000 + 1000 is still under 2048, so the third block is added whole and 3000 frames leave
        // together; nothing is cut at the threshold.
        QTest::addRow("ueber die Mindestgroesse hinaus")
            << QList<quint32>{1000, 1000, 1000} << QList<quint32>{3000} << 0u;
        QTest::addRow("grosser wird angehaengt, solange Platz ist")
            << QList<quint32>{1000, 2500} << QList<quint32>{3500} << 0u;
        // 1000 + 3500 = 4500 would not fit into 4096, so the held 1000 go out alone, and the 3500
        // follow without a flush.
        QTest::addRow("kein Platz: erst der alte") << QList<quint32>{1000, 3500} << QList<quint32>{1000, 3500} << 0u;
        QTest::addRow("genau voll") << QList<quint32>{2047, 2049} << QList<quint32>{4096} << 0u;
        QTest::addRow("nur Rest") << QList<quint32>{100, 100} << QList<quint32>{} << 200u;
    }

    void sammeln()
    {
        QFETCH(QList<quint32>, bloecke);
        QFETCH(QList<quint32>, geliefert);
        QFETCH(quint32, rest);
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        auto box = kaestchen(schlange, ausgang);
        const AudioFormat format{48000, 2};
        float ab = 0;
        QList<PufferRef> eingereicht;
        // Each ramp starts where the previous one ended, so the blocks form one continuous count
        // across the whole row.
        for (quint32 n : bloecke) {
            eingereicht << rampe(format, n, ab);
            box->einreichen(eingereicht.last());
            ab += float(n);
        }
        schlange.abwarten();
        QCOMPARE(laengen(ausgang->puffer), geliefert);
        box->leeren();
        schlange.abwarten();
        // With no rest the list stays as it was, so a flush that delivered an empty buffer would
        // fail here.
        if (rest)
            geliefert << rest;
        QCOMPARE(laengen(ausgang->puffer), geliefert);
        QVERIFY(!ausgang->fremderThread);

        // Nothing lost, nothing reordered, channels kept apart; merged buffers have room for 4096.
        float erwartet = 0;
        // The count carries on from buffer to buffer. A lost, doubled or swapped frame shows up at
        // its position, and the final comparison with ab catches frames missing at the end.
        for (const auto& p : ausgang->puffer) {
            QCOMPARE(p->format(), format);
            for (quint32 i = 0; i < p->laenge(); ++i, ++erwartet) {
                QCOMPARE(p->kanal(0)[i], erwartet);
                QCOMPARE(p->kanal(1)[i], erwartet + 1000.0f);
            }
            // Compares pointers, not samples: a buffer that was not submitted must be a merged
            // one. Holding the submitted buffers in the list also keeps their addresses from being
            // reused.
            if (!eingereicht.contains(p))
                QCOMPARE(p->kapazitaet(), HALKaestchen::kapazitaet);
        }
        QCOMPARE(erwartet, ab);
    }

    void grosserPufferGehtUnveraendertDurch()
    {
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        auto box = kaestchen(schlange, ausgang);
        const auto gross = rampe(AudioFormat{48000, 1}, 2048, 0);
        box->einreichen(gross);
        schlange.abwarten();
        // Equality of the shared pointers means the very same buffer came out, not a copy with
        // equal samples.
        QCOMPARE(ausgang->puffer, QList<PufferRef>{gross});
    }

    void formatwechselLiefertDenAltenZuerst()
    {
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        auto box = kaestchen(schlange, ausgang);
        // The three blocks total 1536 frames, too few to reach 2048, so only the format can keep
        // them apart. The second changes just the sample rate, the third just the channel count.
        box->einreichen(rampe(AudioFormat{48000, 1}, 512, 0));
        box->einreichen(rampe(AudioFormat{44100, 1}, 512, 0));
        box->einreichen(rampe(AudioFormat{44100, 2}, 512, 0));
        box->leeren();
        schlange.abwarten();
        QCOMPARE(ausgang->puffer.size(), 3);
        QCOMPARE(ausgang->puffer[0]->format(), (AudioFormat{48000, 1}));
        QCOMPARE(ausgang->puffer[1]->format(), (AudioFormat{44100, 1}));
        QCOMPARE(ausgang->puffer[2]->format(), (AudioFormat{44100, 2}));
        QCOMPARE(laengen(ausgang->puffer), (QList<quint32>{512, 512, 512}));
    }

    void eingebenTrenntDieKanaele()
    {
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        auto box = kaestchen(schlange, ausgang);
        // Three frames of two channels, six floats in all; eingeben takes the number of frames.
        const float verschraenkt[] = {1, -1, 2, -2, 3, -3};
        box->eingeben(verschraenkt, 3); // no format yet: dropped
        box->setFormat(AudioFormat{48000, 2});
        box->eingeben(verschraenkt, 0);
        box->eingeben(verschraenkt, 3);
        box->leeren();
        schlange.abwarten();
        // One buffer of three frames shows that the call without a format and the call with zero
        // frames added nothing.
        QCOMPARE(ausgang->puffer.size(), 1);
        const auto& p = *ausgang->puffer[0];
        QCOMPARE(p.laenge(), 3u);
        QCOMPARE((std::vector<float>(p.kanal(0), p.kanal(0) + 3)), (std::vector<float>{1, 2, 3}));
        QCOMPARE((std::vector<float>(p.kanal(1), p.kanal(1) + 3)), (std::vector<float>{-1, -2, -3}));
    }

    void leerenOhneInhaltLiefertNichts()
    {
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        auto box = kaestchen(schlange, ausgang);
        // Flushed once before any input and once after a buffer large enough to pass straight
        // through; neither may add a delivery.
        box->leeren();
        box->einreichen(rampe(AudioFormat{48000, 1}, 2048, 0));
        box->leeren();
        schlange.abwarten();
        QCOMPARE(laengen(ausgang->puffer), (QList<quint32>{2048}));
    }

    void geleertWirdAuchNachDemBesitzer()
    {
        // The owner drops the box right after stopping; the queued flush still delivers.
        LieferSchlange schlange(QStringLiteral("test"));
        auto ausgang = std::make_shared<Ausgang>();
        // Watches the box without keeping it alive.
        std::weak_ptr<HALKaestchen> schwach;
        {
            auto box = kaestchen(schlange, ausgang);
            schwach = box;
            // 1000 frames are below the delivery size, so only the flush can bring them out.
            box->einreichen(rampe(AudioFormat{48000, 1}, 1000, 0));
            box->leeren();
        }
        schlange.abwarten();
        QCOMPARE(laengen(ausgang->puffer), (QList<quint32>{1000}));
        // Once the queue has finished, nothing may still hold the box; a lasting reference from
        // the queued work would fail here.
        QVERIFY(schwach.expired());
    }
};

// The class uses Q_OBJECT inside a .cpp, so its moc file has to be included after the class
// definition.
WORTFANG_TEST_MAIN(TestHALKaestchen)
#include "tst_HALKaestchen.moc"
