/*
 * Feeds synthetic sine buffers through BufferConverter::convert and checks what comes out:
 * capacity, samples, mono mix and errors. The tests build their own converter, so
 * angelegteKontexte() counts from zero and shows when a resampling context is created, reused or
 * dropped. State inside one converter carries from call to call, which is why the order of the
 * calls within a test matters.
 */
#include "AudioTestHilfen.h"
#include "TestMain.h"

#include "audio/BufferConverter.h"

using AudioTestHilfen::geteilt;
using AudioTestHilfen::sinus;

// Lets AudioFormat travel through the QTest data columns and QFETCH.
Q_DECLARE_METATYPE(AudioFormat)

class TestBufferConverter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kapazitaet_data()
    {
        QTest::addColumn<double>("von"); // to 16 kHz mono
        QTest::addColumn<quint32>("frames");
        QTest::addColumn<quint32>("kapazitaet");
        // The capacity is the frame count scaled by the rates and rounded up: 2048 * 16000 / 48000
        // = 682.67 gives 683, and 4096 * 16000 / 44100 = 1486.2 gives 1487.
        QTest::addRow("48000 -> 16000") << 48000.0 << 2048u << 683u;
        QTest::addRow("44100 -> 16000") << 44100.0 << 4096u << 1487u;
        QTest::addRow("nur die Kanaele") << 16000.0 << 1000u << 1000u;
        QTest::addRow("leer") << 48000.0 << 0u << 0u;
    }

    void kapazitaet()
    {
        QFETCH(double, von);
        QFETCH(quint32, frames);
        QFETCH(quint32, kapazitaet);
        BufferConverter wandler;
        const auto ergebnis = wandler.convert(geteilt(sinus(AudioFormat{von, 2}, frames)), AudioFormat::sprache());
        QVERIFY(ergebnis.has_value());
        QCOMPARE((*ergebnis)->kapazitaet(), kapazitaet);
        QCOMPARE((*ergebnis)->format(), AudioFormat::sprache());
        // The length may stay below the capacity, because a resampler can hold back samples for
        // the next call.
        QVERIFY((*ergebnis)->laenge() <= kapazitaet);
    }

    void gleichesFormatGehtDurch()
    {
        BufferConverter wandler;
        const auto quelle = geteilt(sinus(AudioFormat::sprache(), 1600));
        const auto ergebnis = wandler.convert(quelle, AudioFormat::sprache());
        QVERIFY(ergebnis.has_value());
        // The same pointer comes back, not an equal copy: with nothing to convert, no buffer and
        // no context is made.
        QCOMPARE(ergebnis->get(), quelle.get());
        QCOMPARE(wandler.angelegteKontexte(), 0);
    }

    void kontextBleibtUndDerStromIstStetig()
    {
        // A tone from 48 kHz stereo in 2048-frame pieces gives, piece by piece, exactly what one
        // conversion of the whole tone gives: the resampler's state carries over, nothing is
        // flushed or restarted between pieces, and one context serves all of them.
        const AudioFormat quelle{48000, 2};
        BufferConverter stueckweise;
        std::vector<float> aus;
        // The last start below 48000 is 47104, so 24 pieces cover 49152 frames, as many as the
        // single conversion below. Passing ab as the start keeps the sine's phase running across
        // the pieces.
        for (quint64 ab = 0; ab < 48000; ab += 2048) {
            const auto ergebnis =
                stueckweise.convert(geteilt(sinus(quelle, 2048, 200, 0.5f, ab)), AudioFormat::sprache());
            QVERIFY(ergebnis.has_value());
            aus.insert(aus.end(), (*ergebnis)->kanal(0), (*ergebnis)->kanal(0) + (*ergebnis)->laenge());
        }
        QCOMPARE(stueckweise.angelegteKontexte(), 1);

        BufferConverter amStueck;
        const auto ganz = amStueck.convert(geteilt(sinus(quelle, 24 * 2048, 200, 0.5f)), AudioFormat::sprache());
        QVERIFY(ganz.has_value());
        // Equal sizes come first, so the loop may index both. 49152 frames at a third of the rate
        // are 16384 samples; the bound further down, 24 * 683 - 64 = 16328, leaves room for a
        // held-back tail.
        QCOMPARE(aus.size(), std::size_t((*ganz)->laenge()));
        for (std::size_t i = 0; i < aus.size(); ++i)
            QCOMPARE(aus[i], (*ganz)->kanal(0)[i]);
        // And it is the tone: mono is the mean of two equal channels.
        QVERIFY(aus.size() > 24 * 683 - 64);
        // A sine of amplitude 0.5 has an RMS of 0.5 / √2 = 0.3536. The first 100 samples are left
        // out because the filter is still settling there.
        QVERIFY(std::abs(AudioTestHilfen::rms(**ganz, 100, (*ganz)->laenge()) - 0.3536) < 0.02);
    }

    void monoIstDerMittelwert()
    {
        auto stereo = sinus(AudioFormat{48000, 2}, 4800, 300, 0.5f);
        std::fill_n(stereo.kanal(1), stereo.laenge(), 0.0f); // live on the left only
        BufferConverter wandler;
        const auto mono = wandler.convert(geteilt(std::move(stereo)), AudioFormat::sprache());
        QVERIFY(mono.has_value());
        // The mean of 0.5 and silence is a sine of amplitude 0.25, so the RMS halves to about
        // 0.177. Taking one channel would give 0.3536 or 0.
        QVERIFY(std::abs(AudioTestHilfen::rms(**mono, 100, (*mono)->laenge()) - 0.3536 / 2) < 0.01);
    }

    void neuesFormatNeuerKontext()
    {
        BufferConverter wandler;
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{48000, 1}, 2048)), AudioFormat::sprache()).has_value());
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{48000, 1}, 2048)), AudioFormat::sprache()).has_value());
        QCOMPARE(wandler.angelegteKontexte(), 1);
        // A context belongs to one pair of source and target format. A changed source rate
        // replaces it here, a changed target channel count does so below.
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{44100, 1}, 2048)), AudioFormat::sprache()).has_value());
        QCOMPARE(wandler.angelegteKontexte(), 2);
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{44100, 1}, 2048)), AudioFormat{16000, 2}).has_value());
        QCOMPARE(wandler.angelegteKontexte(), 3);
    }

    void ungueltigeFormate_data()
    {
        QTest::addColumn<AudioFormat>("quelle");
        QTest::addColumn<AudioFormat>("ziel");
        QTest::addRow("Quelle ohne Rate") << AudioFormat{0, 1} << AudioFormat::sprache();
        QTest::addRow("Ziel ohne Kanaele") << AudioFormat{48000, 1} << AudioFormat{16000, 0};
        QTest::addRow("zu viele Kanaele") << AudioFormat{48000, 65} << AudioFormat::sprache();
    }

    void ungueltigeFormate()
    {
        QFETCH(AudioFormat, quelle);
        QFETCH(AudioFormat, ziel);
        BufferConverter wandler;
        // This creates context 1 for a good pair, so the count of 2 at the end proves two things:
        // the refused pair was not counted, and it took the earlier context with it.
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{48000, 1}, 512)), AudioFormat::sprache()).has_value());
        const auto ergebnis = wandler.convert(geteilt(*AudioPuffer::anlegen(quelle, 512)), ziel);
        QVERIFY(!ergebnis.has_value());
        QCOMPARE(ergebnis.error().fall, BufferConverter::ConvError::Fall::cannotCreateConverter);
        // The failed pair leaves no context behind: the next good buffer gets a fresh one.
        QVERIFY(wandler.convert(geteilt(sinus(AudioFormat{48000, 1}, 512)), AudioFormat::sprache()).has_value());
        QCOMPARE(wandler.angelegteKontexte(), 2);
    }
};

WORTFANG_TEST_MAIN(TestBufferConverter)
#include "tst_BufferConverter.moc"
