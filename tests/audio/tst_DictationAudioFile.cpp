/*
 * Feeds sine buffers through DictationAudioFile, closes it, and holds the returned Bilanz against
 * what is really on disk, read back by AufnahmeLeser or, for the raw box structure, by a small
 * parser here. A typical case constructs the file, calls schreiben for a run of buffers, then
 * schliessen, and only then trusts the size and the text of the summary. Failures are provoked in
 * two ways: a factory that logs and refuses openings, and a small file system that can be filled
 * on demand. The remaining cases cover use from a second thread, the wording of summaries and
 * formats, and the clean-up of old recordings by name, age and content.
 */
#include "AudioTestHilfen.h"
#include "KleinesDateisystem.h"
#include "TestMain.h"

#include "audio/ActiveFileBox.h"
#include "audio/DictationAudioFile.h"
#include "audio/linux/AufnahmeLeser.h"
#include "audio/linux/FfmpegAacSchreiber.h"
#include "grund/Pfade.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <sys/stat.h>
#include <utime.h>

using AudioTestHilfen::sinus;

namespace {

// Expected texts, bit rates and buffer counts further down are worked out from these two formats,
// so changing a rate or channel count here means recalculating them.
constexpr AudioFormat mono48{48000, 1};
constexpr AudioFormat stereo44{44100, 2};

// The real writer, with a log of what was asked for; `bitrateVerweigern` makes every opening
// with a bit rate fail, `allesVerweigern` every opening.
struct Protokoll {
    // One entry per attempt to open a file, nullopt standing for an attempt without a bit rate.
    // Both lists grow together, so the same index describes the same attempt.
    QList<std::optional<int>> bitraten;
    QList<AudioFormat> formate;
    bool bitrateVerweigern = false;
    bool allesVerweigern = false;
};

// The returned function keeps its own reference to the log, so a test can go on reading the
// entries while the recording holds the factory.
AudioDateiSchreiber::Fabrik mitProtokoll(std::shared_ptr<Protokoll> protokoll)
{
    return [protokoll](const QString& pfad, const AudioFormat& format, std::optional<int> bitrate) {
        // Logged before the decision to refuse, so refused attempts count too; the tests of the
        // retry order depend on that.
        protokoll->bitraten.append(bitrate);
        protokoll->formate.append(format);
        // `bitrate` is tested for being present, not for its value: with `bitrateVerweigern` set,
        // the attempt carrying nullopt still reaches the real writer.
        if (protokoll->allesVerweigern || (protokoll->bitrateVerweigern && bitrate))
            return AudioDateiSchreiber::Oeffnung(
                tl::unexpected(AudioDateiSchreiber::Fehler{QStringLiteral("verweigert"), false}));
        return FfmpegAacSchreiber::oeffnen(pfad, format, bitrate);
    };
}

// The buffers it took.
int schreibeSekunden(DictationAudioFile& datei, const AudioFormat& format, double sekunden, quint32 block = 2048)
{
    // The fraction of a frame is cut off: 0.7731 s at 16000 Hz is 12369.6, so 12369 frames are
    // written. Tests that compare lengths exactly must repeat this truncation.
    const auto gesamt = quint64(sekunden * format.abtastrate);
    int puffer = 0;
    // The last block is shortened to what is left, and still counts as a buffer. Half a second at
    // 48000 Hz is 24000 frames: eleven blocks of 2048 make 22528, a twelfth carries the other
    // 1472, and 12 is returned.
    for (quint64 ab = 0; ab < gesamt; ab += block, ++puffer)
        datei.schreiben(sinus(format, quint32(std::min<quint64>(block, gesamt - ab)), 440, 0.5f, ab));
    return puffer;
}

// The types of the top-level boxes of an MP4 file, in order; none when the last one runs past the
// end of the file (what a write cut short leaves, and no reader gets past).
std::optional<QList<QByteArray>> kaesten(const QString& pfad)
{
    // Walks the file from box to box: each starts with a 32-bit big-endian size that includes the
    // header, followed by a four-byte type. Adding the size to the position leads to the next box,
    // and the walk succeeds only if it lands exactly on the end of the file. An empty file gives
    // an empty list, not nullopt.
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray d = f.readAll();
    QList<QByteArray> typen;
    qint64 pos = 0;
    while (pos < d.size()) {
        if (d.size() - pos < 8)
            return std::nullopt;
        quint64 groesse = qFromBigEndian<quint32>(d.constData() + pos);
        // A size of 1 means that the real size follows the type as a 64-bit number. With fewer
        // than 16 bytes left that number can't be read, so the size stays 1 and the check below
        // rejects it.
        if (groesse == 1 && d.size() - pos >= 16)
            groesse = qFromBigEndian<quint64>(d.constData() + pos + 8);
        // Anything under 8 could not even hold its own header; a size of 0 in particular would
        // keep the loop on the same spot forever. The upper bound is what detects a box that was
        // cut short.
        if (groesse < 8 || groesse > quint64(d.size() - pos))
            return std::nullopt;
        typen.append(d.mid(pos + 4, 4));
        pos += qint64(groesse);
    }
    return typen;
}

mode_t modus(const QString& pfad)
{
    // Zeroed first, so that a failed stat yields mode 0, which matches neither of the permissions
    // the test expects.
    struct stat info {};
    ::stat(QFile::encodeName(pfad).constData(), &info);
    // Masks out the file type bits, leaving the nine permission bits for owner, group and others.
    return info.st_mode & 0777;
}

} // namespace

// Qt needs both types registered before they can be columns of a test table and be fetched with
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(DictationAudioFile::Bilanz)
Q_DECLARE_METATYPE(AudioFormat)

class TestDictationAudioFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateiLiegtPrivatUndHeisstDiktat()
    {
        // No buffer is written in this test: with a usable format the file must exist as soon as
        // the object does, or its mode could not be read below.
        DictationAudioFile datei(mono48);
        const QFileInfo info(datei.url());
        // In the data folder, not the runtime folder: a reboot must not take a crash's leftover.
        QCOMPARE(info.absolutePath(), Pfade::datenOrdner() + QStringLiteral("/laufend"));
        QCOMPARE(DictationAudioFile::aufnahmeOrdner(), info.absolutePath());
        QVERIFY(QRegularExpression(
                    QStringLiteral("^diktat-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m4a$"))
                    .match(info.fileName())
                    .hasMatch());
        QCOMPARE(modus(info.absolutePath()), mode_t(0700));
        QCOMPARE(modus(datei.url()), mode_t(0600));
        // Created while the first is still alive and with the same format, so only the generated
        // name can keep the two apart.
        DictationAudioFile zweite(mono48);
        QVERIFY(zweite.url() != datei.url());
    }

    void aufnahmeKommtUnveraendertZurueck_data()
    {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<double>("sekunden");
        QTest::addColumn<quint32>("block");
        QTest::addRow("48 kHz mono") << mono48 << 4.0 << 2048u;
        QTest::addRow("44.1 kHz stereo, kurze Bloecke") << stereo44 << 1.5 << 441u;
        QTest::addRow("16 kHz mono, krumme Laenge") << AudioFormat{16000, 1} << 0.7731 << 4096u;
        // The recording must still succeed at a rate the encoder refuses. Its file then holds
        // 96000 frames for the 192000 written, while the summary keeps naming the format that was
        // asked for.
        QTest::addRow("192 kHz, vom Kodierer nicht genommen") << AudioFormat{192000, 1} << 1.0 << 4096u;
    }

    void aufnahmeKommtUnveraendertZurueck()
    {
        QFETCH(AudioFormat, format);
        QFETCH(double, sekunden);
        QFETCH(quint32, block);
        DictationAudioFile datei(format);
        schreibeSekunden(datei, format, sekunden, block);
        const auto bilanz = datei.schliessen();
        const auto frames = quint64(sekunden * format.abtastrate);
        // Compared with the whole frames written rather than with `sekunden`: in the 16 kHz row
        // that is 12369 / 16000 = 0.7730625 s, not 0.7731 s.
        QCOMPARE(bilanz.sekunden, double(frames) / format.abtastrate);
        QCOMPARE(bilanz.format, format.text());
        QCOMPARE(bilanz.schreibfehler, 0);
        // The size is taken from the file after closing, so the summary must include whatever
        // closing itself still wrote.
        QCOMPARE(bilanz.bytes, QFileInfo(bilanz.url).size());
        QVERIFY(bilanz.bytes > 0);

        const auto dauer = AufnahmeLeser::dauer(bilanz.url);
        QVERIFY(dauer);
        QVERIFY2(std::abs(*dauer - bilanz.sekunden) < 0.001, qPrintable(QString::number(*dauer)));

        // Decoded in its own format: the length written, the lead-in gone (the first samples
        // already carry the sine), the level of the sine (0.5 / sqrt 2) throughout.
        const auto inhalt = AufnahmeLeser::lesen(bilanz.url);
        QVERIFY2(inhalt.has_value(), inhalt ? "" : qPrintable(inhalt.error()));
        const quint64 erwartet = format.abtastrate == 192000 ? frames / 2 : frames; // written at 96 kHz
        // The difference is taken in signed numbers; with unsigned ones a file that is one frame
        // short would appear enormously long.
        QVERIFY2(std::abs(qint64(inhalt->laenge()) - qint64(erwartet)) <= 64,
                 qPrintable(QString::number(inhalt->laenge())));
        const quint32 zehntel = inhalt->laenge() / 10;
        QVERIFY(AudioTestHilfen::rms(*inhalt, 0, zehntel) > 0.3);
        QVERIFY(std::abs(AudioTestHilfen::rms(*inhalt, zehntel, inhalt->laenge() - zehntel) - 0.3536) <
                0.06); // AAC at 48 kbit/s adds some noise
        QCOMPARE(inhalt->format().kanaele, format.kanaele);

        // What the recognisers read: 16 kHz mono.
        const auto sprache = AufnahmeLeser::lesen(bilanz.url, AudioFormat::sprache());
        QVERIFY(sprache.has_value());
        QCOMPARE(sprache->format(), AudioFormat::sprache());
        QVERIFY(std::abs(double(sprache->laenge()) - sekunden * 16000) < 64);
    }

    void nachAbsturzBleibtDieDateiLesbar()
    {
        // A copy taken while the file is still being written is what a crash leaves behind.
        DictationAudioFile datei(mono48);
        schreibeSekunden(datei, mono48, 3.5);
        QTemporaryDir ordner;
        const QString kopie = ordner.filePath(QStringLiteral("absturz.m4a"));
        // Copied before schliessen, so the copy has only what had reached the file by then,
        // without anything that closing adds.
        QVERIFY(QFile::copy(datei.url(), kopie));
        const auto inhalt = AufnahmeLeser::lesen(kopie);
        QVERIFY2(inhalt.has_value(), inhalt ? "" : qPrintable(inhalt.error()));
        // 3.5 s went in but only 2 s are demanded, because the newest audio may still be waiting
        // in the writer when the copy is taken.
        QVERIFY2(inhalt->laenge() >= 2 * 48000, qPrintable(QString::number(inhalt->laenge())));
        QVERIFY(AudioTestHilfen::rms(*inhalt, 0, inhalt->laenge()) > 0.3);
        QVERIFY(*AufnahmeLeser::dauer(kopie) >= 2.0);
        datei.schliessen();
    }

    void erstesPufferformatKorrigiertDieDatei()
    {
        auto protokoll = std::make_shared<Protokoll>();
        // Declared before `datei`, so it is destroyed after it: the folder is not removed while
        // the recording may still have a file open in it.
        QTemporaryDir ordner;
        DictationAudioFile datei(mono48, ordner.path(), mitProtokoll(protokoll));
        // Remembered before the first buffer, since the switch to the other format has to keep the
        // path that callers may already have been given.
        const QString url = datei.url();
        schreibeSekunden(datei, stereo44, 1.0);
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.url, url);
        QCOMPARE(bilanz.formatKorrektur, std::optional(QStringLiteral("48000 Hz/1 Kan. → 44100 Hz/2 Kan.")));
        QCOMPARE(bilanz.format, QStringLiteral("44100 Hz/2 Kan."));
        // Replacing the file to suit the first buffer is a correction, reported in
        // `formatKorrektur`; it does not count as a deviation, nor is any buffer lost by it.
        QCOMPARE(bilanz.formatAbweichungen, 0);
        // Two openings: 48000 bit/s for the mono file made at construction, then 64000 bit/s for
        // the stereo file that replaces it.
        QCOMPARE(protokoll->bitraten, (QList<std::optional<int>>{48000, 64000}));
        QCOMPARE(AufnahmeLeser::format(url), std::optional(stereo44));
        QVERIFY(bilanz.beschreibung().endsWith(QStringLiteral("Format korrigiert: 48000 Hz/1 Kan. → 44100 Hz/2 Kan.")));
    }

    void ohneBrauchbaresFormatLegtDerErstePufferAn()
    {
        DictationAudioFile datei(AudioFormat{});
        // The path is already settled although there is nothing at it yet, so url() returning a
        // name is no proof that a file exists.
        QVERIFY(!QFileInfo::exists(datei.url()));
        QCOMPARE(datei.bilanz().format, QStringLiteral("kein Format"));
        schreibeSekunden(datei, mono48, 0.5);
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.formatKorrektur,
                 std::optional(QStringLiteral("erst beim ersten Puffer angelegt (48000 Hz/1 Kan.)")));
        QCOMPARE(bilanz.schreibfehler, 0);
        // 24000 frames in blocks of 2048 make 12 buffers. The one that caused the file to be
        // created is among them, so it was written and not used up by the detection.
        QCOMPARE(bilanz.geschriebenePuffer, 12);
        QVERIFY(QFileInfo::exists(bilanz.url));
    }

    void unbrauchbarePufferZaehlenAlsSchreibfehler()
    {
        DictationAudioFile datei(AudioFormat{});
        // A rate of 0 can't open a file, so unlike in the test above the first buffer does not
        // rescue the recording.
        const AudioFormat kaputt{0, 1};
        for (int i = 0; i < 3; ++i)
            datei.schreiben(*AudioPuffer::anlegen(kaputt, 512));
        QCOMPARE(datei.schreibfehler(), 3);
        const auto bilanz = datei.schliessen();
        // The text is set by the attempt, not by its success: no file came about, yet the
        // correction names the first buffer's format.
        QCOMPARE(bilanz.formatKorrektur,
                 std::optional(QStringLiteral("erst beim ersten Puffer angelegt (0 Hz/1 Kan.)")));
        QCOMPARE(bilanz.ersterFehler, std::optional(QStringLiteral("keine Datei anlegbar (0 Hz/1 Kan.)")));
        QCOMPARE(bilanz.bytes, 0);
        QCOMPARE(bilanz.format, QStringLiteral("kein Format"));
        QCOMPARE(bilanz.beschreibung(), QStringLiteral("0.00 s, 0 B, kein Format, 0 Puffer, 3 Schreibfehler, "
                                                       "Format korrigiert: erst beim ersten Puffer angelegt (0 Hz/1 "
                                                       "Kan.), erster Fehler: keine Datei anlegbar (0 Hz/1 Kan.)"));
    }

    // A rebuild mid-recording on a device of another format: its buffers are converted to the
    // file's format and written, so the file holds all that was said.
    void spaeterAbweichenderPufferWirdUmgewandelt_data()
    {
        QTest::addColumn<AudioFormat>("datei");
        QTest::addColumn<AudioFormat>("spaeter");
        QTest::addRow("44,1 kHz Stereo, dann 48 kHz Mono") << stereo44 << mono48;
        QTest::addRow("48 kHz Mono, dann 44,1 kHz Stereo") << mono48 << stereo44;
    }

    void spaeterAbweichenderPufferWirdUmgewandelt()
    {
        QFETCH(AudioFormat, datei);
        QFETCH(AudioFormat, spaeter);
        DictationAudioFile mitschnitt(datei);
        const int puffer = schreibeSekunden(mitschnitt, datei, 1.0) + schreibeSekunden(mitschnitt, spaeter, 2.0) +
                           schreibeSekunden(mitschnitt, datei, 0.5);
        const auto bilanz = mitschnitt.schliessen();
        QCOMPARE(bilanz.formatAbweichungen, 0);
        QCOMPARE(bilanz.schreibfehler, 0);
        // 80 buffers in both rows, for 2048 frames each: 22 + 47 + 11 when the file is 44.1 kHz,
        // 24 + 44 + 12 when it is 48 kHz. Converted buffers are counted as they arrived, whatever
        // their length afterwards.
        QCOMPARE(bilanz.geschriebenePuffer, puffer);
        QCOMPARE(bilanz.format, datei.text());
        QCOMPARE(bilanz.ersterFehler, std::nullopt);
        QVERIFY2(std::abs(bilanz.sekunden - 3.5) < 0.01, qPrintable(QString::number(bilanz.sekunden)));
        // Read from the file itself, to make sure that the other device's buffers did not cause it
        // to be created anew in their format.
        QCOMPARE(AufnahmeLeser::format(bilanz.url), std::optional(datei));
        // Decoded: as long as what was fed, and the other device's part carries its sine.
        const auto inhalt = AufnahmeLeser::lesen(bilanz.url);
        QVERIFY2(inhalt.has_value(), inhalt ? "" : qPrintable(inhalt.error()));
        QVERIFY2(std::abs(double(inhalt->laenge()) / datei.abtastrate - 3.5) < 0.01,
                 qPrintable(QString::number(inhalt->laenge())));
        const auto mitte = quint32(2.0 * datei.abtastrate);
        QVERIFY(AudioTestHilfen::rms(*inhalt, mitte - 4800, mitte + 4800) > 0.2);
    }

    void unumwandelbarerPufferWirdGezaehlt()
    {
        DictationAudioFile datei(mono48);
        schreibeSekunden(datei, mono48, 0.5);
        AudioPuffer ohneRate = *AudioPuffer::anlegen(AudioFormat{0, 1}, 512);
        ohneRate.setLaenge(512);
        // Only the first loss has its own result, which lets a caller report it once; later ones
        // return `verloren`.
        QCOMPARE(datei.schreiben(ohneRate), DictationAudioFile::Ausgang::ersterVerlust);
        QCOMPARE(datei.schreiben(ohneRate), DictationAudioFile::Ausgang::verloren);
        // A lost buffer does not end the recording: the next one that fits is written as usual.
        QCOMPARE(datei.schreiben(sinus(mono48, 2048)), DictationAudioFile::Ausgang::geschrieben);
        const auto bilanz = datei.schliessen();
        // With a file open, a buffer that can't be converted counts as a deviation. With no file
        // to write to, as in the test with three unusable buffers, it counts as a write error
        // instead.
        QCOMPARE(bilanz.formatAbweichungen, 2);
        // 12 buffers from the first half second and the one after the two losses; the lost ones
        // are not included.
        QCOMPARE(bilanz.geschriebenePuffer, 13);
        QCOMPARE(bilanz.format, QStringLiteral("48000 Hz/1 Kan."));
        QCOMPARE(bilanz.ersterFehler,
                 std::optional(QStringLiteral("Puffer 0 Hz/1 Kan. passt nicht zur Datei 48000 Hz/1 Kan.")));
        QVERIFY(!bilanz.speicherVoll);
    }

    // The file system fills up mid-recording: the first lost buffer is told at once, the cause is
    // a full disk, and what was written before stays readable.
    void vollePlatte()
    {
        // Declared before the recording, so it is torn down after it and the open file never loses
        // the file system under it.
        KleinesDateisystem platte(512);
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        DictationAudioFile datei(mono48, platte.pfad(), DictationAudioFile::standardFabrik());
        schreibeSekunden(datei, mono48, 3.0);
        // Makes sure that the losses below come from the full disk and not from something that
        // went wrong before.
        QCOMPARE(datei.schreibfehler(), 0);
        QVERIFY(platte.fuellen());
        QList<DictationAudioFile::Ausgang> ausgaenge;
        // Three more seconds in 71 buffers, far more than one fragment, so the writer has to go to
        // the disk while buffers are still arriving.
        for (quint64 ab = 0; ab < 48000 * 3; ab += 2048)
            ausgaenge.append(datei.schreiben(sinus(mono48, 2048, 440, 0.5f, ab)));
        // Within a fragment (about a second) the disk is found full.
        const qsizetype erster = ausgaenge.indexOf(DictationAudioFile::Ausgang::ersterVerlust);
        // Thirty buffers of 2048 frames are 1.28 s, a little more than one fragment. indexOf gives
        // -1 if no loss was reported at all, which the lower bound catches.
        QVERIFY2(erster >= 0 && erster < 30, qPrintable(QString::number(erster)));
        QCOMPARE(ausgaenge.count(DictationAudioFile::Ausgang::ersterVerlust), 1);
        const auto bilanz = datei.schliessen();
        QVERIFY(bilanz.speicherVoll);
        QVERIFY(bilanz.schreibfehler >= 1);
        QCOMPARE(bilanz.ersterFehler, std::optional(QStringLiteral("No space left on device")));
        platte.freigeben();
        QVERIFY(QFileInfo::exists(bilanz.url));
        const std::optional<double> lesbar = AufnahmeLeser::dauer(bilanz.url);
        // The two whole fragments before the one that did not fit.
        QVERIFY2(lesbar && *lesbar >= 1.9, qPrintable(QString::number(lesbar.value_or(-1))));
        // An exact comparison: the summary must give the length of what can be read, not the
        // longer time that was handed in.
        QCOMPARE(*lesbar, bilanz.sekunden);
    }

    // The disk fills at some point of a fragment, or only when the file is closed: the file ends
    // with its last whole fragment (the rest of one that did not fit would keep every reader from
    // the audio before it), reads back, and the summary's seconds are those it holds, not those
    // that were handed in.
    void vollePlatteEndetAmLetztenGanzenFragment_data()
    {
        QTest::addColumn<double>("vorher"); // seconds written before the disk is full
        QTest::addColumn<bool>("weiter");   // buffers keep coming after that
        // The times lie at different distances from the whole second, so the disk fills at
        // different points of a fragment; 2.0 puts it close to a border.
        for (const double vorher : {1.3, 2.0, 2.6, 3.1, 3.7})
            QTest::addRow("voll nach %.1f s", vorher) << vorher << true;
        // Nothing is written after the disk is full here, so the first error can only surface in
        // schliessen, and the summary it returns must already include it.
        QTest::addRow("voll erst beim Schliessen") << 2.9 << false;
    }

    void vollePlatteEndetAmLetztenGanzenFragment()
    {
        QFETCH(double, vorher);
        QFETCH(bool, weiter);
        KleinesDateisystem platte(512);
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        DictationAudioFile datei(mono48, platte.pfad(), DictationAudioFile::standardFabrik());
        const auto bisher = quint64(vorher * 48000);
        for (quint64 ab = 0; ab < bisher; ab += 2048)
            datei.schreiben(sinus(mono48, quint32(std::min<quint64>(2048, bisher - ab)), 440, 0.5f, ab));
        QCOMPARE(datei.schreibfehler(), 0);
        QVERIFY(platte.fuellen());
        // `weiter` sits in the loop condition: when it is false the body never runs. Otherwise
        // three more seconds follow, enough to force several fragments out.
        for (quint64 ab = bisher; weiter && ab < bisher + 3 * 48000; ab += 2048)
            datei.schreiben(sinus(mono48, 2048, 440, 0.5f, ab));
        const auto bilanz = datei.schliessen();
        QVERIFY(bilanz.speicherVoll);
        QVERIFY(bilanz.schreibfehler >= 1);
        QCOMPARE(bilanz.bytes, QFileInfo(bilanz.url).size());

        const std::optional<QList<QByteArray>> typen = kaesten(bilanz.url);
        QVERIFY2(typen, "the file ends inside a box");
        // Two header boxes and at least one pair of moof and mdat; with less there would be no
        // audio to read back.
        QVERIFY(typen->size() >= 4);
        QCOMPARE(typen->first(), QByteArray("ftyp"));
        QCOMPARE(typen->at(1), QByteArray("moov"));
        QCOMPARE(typen->last(), QByteArray("mdat"));
        // Takes the boxes after the header in pairs. A moof without its mdat at the end would give
        // a list of one, which does not equal the pair, so a half fragment fails here too.
        for (qsizetype i = 2; i < typen->size(); i += 2)
            QCOMPARE(typen->mid(i, 2), (QList<QByteArray>{"moof", "mdat"}));

        const auto inhalt = AufnahmeLeser::lesen(bilanz.url);
        QVERIFY2(inhalt.has_value(), inhalt ? "" : qPrintable(inhalt.error()));
        const double gelesen = double(inhalt->laenge()) / 48000;
        // Looser than the check of the container's own duration below, because the count of
        // decoded frames depends on how the decoder treats the edges: 0.03 s is 1440 frames.
        QVERIFY2(std::abs(gelesen - bilanz.sekunden) < 0.03,
                 qPrintable(QStringLiteral("%1 s read, %2 s told").arg(gelesen).arg(bilanz.sekunden)));
        QVERIFY2(std::abs(*AufnahmeLeser::dauer(bilanz.url) - bilanz.sekunden) < 0.001,
                 qPrintable(QString::number(bilanz.sekunden)));
        // The fragments of about a second before the disk filled are all there.
        // What is lost is the fragment the disk had no room for and what was still on its way into
        // it: at most about two seconds.
        QVERIFY2(bilanz.sekunden >= std::max(0.9, vorher - 2.1) && bilanz.sekunden <= vorher + 0.05,
                 qPrintable(QString::number(bilanz.sekunden)));
        QVERIFY(AudioTestHilfen::rms(*inhalt, 0, inhalt->laenge()) > 0.3);
    }

    // A disk already full when the recording starts: the loss is told as a full disk from the first
    // buffer on, and no broken file is left behind.
    void vollePlatteBeimAnlegen()
    {
        KleinesDateisystem platte(512);
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        // Filled before the recording is constructed, so that opening the file fails and not just
        // a later write.
        QVERIFY(platte.fuellen());
        DictationAudioFile datei(mono48, platte.pfad(), DictationAudioFile::standardFabrik());
        QCOMPARE(datei.schreiben(sinus(mono48, 2048)), DictationAudioFile::Ausgang::ersterVerlust);
        QCOMPARE(datei.schreiben(sinus(mono48, 2048, 440, 0.5f, 2048)), DictationAudioFile::Ausgang::verloren);
        const auto bilanz = datei.schliessen();
        QVERIFY(bilanz.speicherVoll);
        QCOMPARE(bilanz.schreibfehler, 2);
        QCOMPARE(bilanz.sekunden, 0.0);
        QCOMPARE(bilanz.ersterFehler,
                 std::optional(QStringLiteral("keine Datei anlegbar (48000 Hz/1 Kan.): No space left on device")));
        // QFileInfo gives 0 for a missing file as well as for an empty one, so either outcome
        // passes; a partly written header would not.
        QCOMPARE(QFileInfo(bilanz.url).size(), 0);
    }

    void verweigerteBitrateOeffnetOhne()
    {
        auto protokoll = std::make_shared<Protokoll>();
        protokoll->bitrateVerweigern = true;
        QTemporaryDir ordner;
        DictationAudioFile datei(stereo44, ordner.path(), mitProtokoll(protokoll));
        // The order matters: first with the bit rate meant for stereo, then once without any. Both
        // attempts belong to the constructor, as no buffer has been written yet.
        QCOMPARE(protokoll->bitraten, (QList<std::optional<int>>{64000, std::nullopt}));
        schreibeSekunden(datei, stereo44, 0.5);
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.schreibfehler, 0);
        QVERIFY(AufnahmeLeser::lesen(bilanz.url).has_value());
    }

    void ganzVerweigerteDateiVerliertNurZaehlbar()
    {
        auto protokoll = std::make_shared<Protokoll>();
        protokoll->allesVerweigern = true;
        QTemporaryDir ordner;
        DictationAudioFile datei(mono48, ordner.path(), mitProtokoll(protokoll));
        datei.schreiben(sinus(mono48, 2048));
        datei.schreiben(sinus(mono48, 2048));
        // Opened at creation (with and without bit rate) and again at the first buffer.
        QCOMPARE(protokoll->bitraten.size(), 4);
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.schreibfehler, 2);
        // The reason given by the factory is appended to the recording's own message, so the cause
        // of a refusal reaches the summary.
        QCOMPARE(bilanz.ersterFehler,
                 std::optional(QStringLiteral("keine Datei anlegbar (48000 Hz/1 Kan.): verweigert")));
    }

    void ohneOrdnerKeineDatei()
    {
        // The private folder could not be made: nothing is written anywhere else.
        auto protokoll = std::make_shared<Protokoll>();
        DictationAudioFile datei(mono48, QString(), mitProtokoll(protokoll));
        datei.schreiben(sinus(mono48, 2048));
        // An empty folder must stop the recording before it asks the factory for anything; the
        // buffer is then simply counted as a write error.
        QVERIFY(protokoll->bitraten.isEmpty());
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.url, QString());
        QCOMPARE(bilanz.schreibfehler, 1);
    }

    void leereDateiUndSchliessen()
    {
        DictationAudioFile datei(mono48);
        const auto live = datei.bilanz();
        // While the recording is open the size is reported as 0, even though the file already
        // exists; the real one comes with schliessen.
        QCOMPARE(live.bytes, 0);
        QCOMPARE(live.format, QStringLiteral("48000 Hz/1 Kan."));
        const auto bilanz = datei.schliessen();
        QCOMPARE(bilanz.geschriebenePuffer, 0);
        QCOMPARE(bilanz.sekunden, 0.0);
        QCOMPARE(bilanz.bytes, QFileInfo(bilanz.url).size());
        QVERIFY(bilanz.bytes > 0); // the empty container
        QCOMPARE(bilanz.beschreibung(), QStringLiteral("0.00 s, %1 B, 48000 Hz/1 Kan., 0 Puffer").arg(bilanz.bytes));
    }

    void nachDemSchliessen()
    {
        DictationAudioFile datei(mono48);
        schreibeSekunden(datei, mono48, 1.0);
        QCOMPARE(datei.bilanz().bytes, 0);
        QCOMPARE(datei.bilanz().sekunden, 1.0); // the length so far, 0 B while open
        const auto erste = datei.schliessen();
        datei.schreiben(sinus(mono48, 2048));
        // 48000 frames make 24 buffers. The one handed over after closing changes neither this
        // count nor the summary.
        QCOMPARE(datei.geschrieben(), 24);
        QCOMPARE(datei.bilanz(), erste);
        // A second close still reports the recording, not an empty one.
        const auto zweite = datei.schliessen();
        QCOMPARE(zweite, erste);
        QCOMPARE(zweite.sekunden, 1.0);
    }

    void beschreibung_data()
    {
        QTest::addColumn<DictationAudioFile::Bilanz>("bilanz");
        QTest::addColumn<QString>("text");
        DictationAudioFile::Bilanz sauber;
        sauber.sekunden = 12.5;
        sauber.bytes = 100000;
        sauber.format = QStringLiteral("48000 Hz/1 Kan.");
        sauber.geschriebenePuffer = 300;
        QTest::addRow("sauber") << sauber << QStringLiteral("12.50 s, 100000 B, 48000 Hz/1 Kan., 300 Puffer");
        auto alles = sauber;
        // Prints as 0.01: the seconds are rounded to two places, not cut off. The row also fixes
        // the order of the optional parts, which a fully clean recording leaves out.
        alles.sekunden = 0.005;
        alles.schreibfehler = 1;
        alles.formatAbweichungen = 7;
        alles.formatKorrektur = QStringLiteral("48000 Hz/1 Kan. → 44100 Hz/2 Kan.");
        alles.ersterFehler = QStringLiteral("No space left on device");
        QTest::addRow("alles") << alles
                               << QStringLiteral("0.01 s, 100000 B, 48000 Hz/1 Kan., 300 Puffer, 1 Schreibfehler, 7 "
                                                 "Formatabweichungen, Format korrigiert: 48000 Hz/1 Kan. → 44100 Hz/2 "
                                                 "Kan., erster Fehler: No space left on device");
        // Both counters are 0 here, so the first error must be printed because it is set, not
        // because something was counted.
        auto nurFehler = sauber;
        nurFehler.ersterFehler = QStringLiteral("x");
        QTest::addRow("nur erster Fehler")
            << nurFehler << QStringLiteral("12.50 s, 100000 B, 48000 Hz/1 Kan., 300 Puffer, erster Fehler: x");
    }

    void beschreibung()
    {
        QFETCH(DictationAudioFile::Bilanz, bilanz);
        QFETCH(QString, text);
        QCOMPARE(bilanz.beschreibung(), text);
    }

    void formatText_data()
    {
        QTest::addColumn<AudioFormat>("format");
        QTest::addColumn<QString>("text");
        QTest::addRow("ganz") << mono48 << QStringLiteral("48000 Hz/1 Kan.");
        // The rate is a floating-point number and its text drops the fraction, so 44100.9 becomes
        // 44100 and not 44101.
        QTest::addRow("Bruchteil abgeschnitten") << AudioFormat{44100.9, 2} << QStringLiteral("44100 Hz/2 Kan.");
        // Converting NaN or infinity to an integer is undefined in C++, so text() has to catch
        // both before it converts; they are shown as 0.
        QTest::addRow("keine Zahl") << AudioFormat{std::nan(""), 1} << QStringLiteral("0 Hz/1 Kan.");
        QTest::addRow("unendlich") << AudioFormat{INFINITY, 1} << QStringLiteral("0 Hz/1 Kan.");
    }

    void formatText()
    {
        QFETCH(AudioFormat, format);
        QFETCH(QString, text);
        QCOMPARE(format.text(), text);
    }

    void schreibenAusAnderemThread()
    {
        // The delivery thread writes while the main thread reads the counters and closes.
        auto datei = std::make_shared<DictationAudioFile>(mono48);
        ActiveFileBox box;
        box.setFile(datei);
        QThread* lieferung = QThread::create([&box] {
            for (quint64 ab = 0; ab < 48000 * 2; ab += 2048) {
                if (auto f = box.file())
                    f->schreiben(sinus(mono48, 2048, 440, 0.5f, ab));
            }
        });
        lieferung->start();
        while (!lieferung->isFinished())
            QVERIFY(datei->schreibfehler() == 0);
        // A QThread must not be destroyed while it still runs, hence the wait before the delete.
        lieferung->wait();
        delete lieferung;
        // Taking the file out hands it back and leaves the box empty, so a writer asking the box
        // afterwards gets null and skips its buffer.
        QCOMPARE(box.herausnehmen(), datei);
        QCOMPARE(box.file(), nullptr);
        // 96000 frames in blocks of 2048 are 46.875, hence 47 buffers: none was lost between the
        // two threads.
        QCOMPARE(datei->schliessen().geschriebenePuffer, 47);
    }

    void aufraeumen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("alterMinuten"); // -1: a dangling link, no date to read
        QTest::addColumn<bool>("ton");         // the file holds a recording with audio
        QTest::addColumn<bool>("bleibt");
        // The limit passed below is 3600 s, so 61 and 59 minutes lie just on either side of it.
        QTest::addRow("alte Aufnahme") << QStringLiteral("diktat-1.m4a") << 61 << false << false;
        QTest::addRow("junge Aufnahme") << QStringLiteral("diktat-2.m4a") << 59 << false << true;
        // This row and the next three are well past the limit but differ from the pattern in
        // ending, beginning, case or a leading dot. They must stay, since files that merely
        // resemble a recording are not to be deleted.
        QTest::addRow("alte wav") << QStringLiteral("diktat-3.wav") << 600 << false << true;
        QTest::addRow("anderer Anfang") << QStringLiteral("notiz-4.m4a") << 600 << false << true;
        QTest::addRow("Endung gross") << QStringLiteral("diktat-5.M4A") << 600 << false << true;
        QTest::addRow("versteckt") << QStringLiteral(".diktat-6.m4a") << 600 << false << true;
        // A matching name whose date can't be read counts as old and goes; otherwise such an entry
        // would never be cleared.
        QTest::addRow("Datum unlesbar") << QStringLiteral("diktat-7.m4a") << -1 << false << false;
        // A crash's leftover whose rescue failed at the start: the next start tries again.
        QTest::addRow("alte Aufnahme mit Ton") << QStringLiteral("diktat-8.m4a") << 600 << true << true;
    }

    void aufraeumen()
    {
        QFETCH(QString, name);
        QFETCH(int, alterMinuten);
        QFETCH(bool, ton);
        QFETCH(bool, bleibt);
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(name);
        const QDateTime jetzt = QDateTime::currentDateTimeUtc();
        if (alterMinuten < 0) {
            // The target `weg` is never created, so the link dangles and asking for its date
            // fails.
            QVERIFY(QFile::link(ordner.filePath(QStringLiteral("weg")), pfad));
        } else {
            if (ton) {
                QTemporaryDir anderswo;
                DictationAudioFile datei(mono48, anderswo.path(), DictationAudioFile::standardFabrik());
                schreibeSekunden(datei, mono48, 0.5);
                // Recorded in another folder and moved once closed, so the folder under test holds
                // just the one entry with the name from the table.
                QVERIFY(QFile::rename(datei.schliessen().url, pfad));
            } else {
                QFile datei(pfad);
                QVERIFY(datei.open(QIODevice::WriteOnly));
                datei.write("x");
            }
            const qint64 zeit = jetzt.addSecs(-60LL * alterMinuten).toSecsSinceEpoch();
            utimbuf stempel{zeit, zeit};
            // Set last, because writing to the file would make its modification time current
            // again.
            QCOMPARE(::utime(QFile::encodeName(pfad).constData(), &stempel), 0);
        }
        // The same `jetzt` from which the file's age was derived is passed in, so a slow run can't
        // push the 59-minute file over the limit.
        DictationAudioFile::aufraeumen(3600, ordner.path(), jetzt);
        // exists() follows links and is false for a dangling one, so without isSymLink() a link
        // that was left in place would pass for deleted.
        QCOMPARE(QFileInfo(pfad).isSymLink() || QFileInfo::exists(pfad), bleibt);
    }

    // The start's clean-up covers the recording folder and the runtime folder of earlier versions.
    void aufraeumenInBeidenOrdnern()
    {
        QStringList urls;
        for (const QString& ordner : {DictationAudioFile::aufnahmeOrdner(), DictationAudioFile::frueherOrdner()}) {
            DictationAudioFile alt(mono48, ordner, DictationAudioFile::standardFabrik());
            // Closed without a buffer, so the file is a container without audio. One with audio
            // would be kept whatever its age, as the table above shows, and the last check would
            // fail.
            alt.schliessen();
            urls.append(alt.url());
        }
        // Called without a folder, it goes through both. The files are only moments old, so an
        // hour's limit must leave them alone.
        DictationAudioFile::aufraeumen(3600);
        for (const QString& url : urls)
            QVERIFY(QFileInfo::exists(url));
        DictationAudioFile::aufraeumen(-1); // "older than a second from now": everything
        for (const QString& url : urls)
            QVERIFY(!QFileInfo::exists(url));
    }
};

// The class with Q_OBJECT is defined in a source file rather than a header, so the moc output has
// to be included at the end, after the class is complete.
WORTFANG_TEST_MAIN(TestDictationAudioFile)
#include "tst_DictationAudioFile.moc"
