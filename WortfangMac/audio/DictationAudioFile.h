#pragma once

#include "audio/AudioDateiSchreiber.h"
#include "audio/AudioFormat.h"
#include "audio/AudioPuffer.h"
#include "audio/BufferConverter.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The recording file of one dictation: AAC in "diktat-<UUID>.m4a" in the private recording folder
// (0700; the file itself 0600). Made on the main thread with the format the controller expects;
// the delivery thread writes every buffer; the main thread closes it. One lock serialises all
// three; a buffer that comes after the close is dropped. A buffer of another format (a rebuild on
// another device) is converted to the file's. A buffer the file loses is counted, the first
// problem kept as text, and the first loss told to the caller at once, so that it can end the
// recording. The object never deletes its file.
class DictationAudioFile {
public:
    struct Bilanz {
        QString url; // the file's absolute path
        int geschriebenePuffer = 0;
        int schreibfehler = 0;
        int formatAbweichungen = 0;
        double sekunden = 0; // frames written / sample rate
        qint64 bytes = 0;
        QString format; // "48000 Hz/1 Kan." or "kein Format"
        std::optional<QString> formatKorrektur;
        std::optional<QString> ersterFehler;
        bool speicherVoll = false; // a buffer was lost to a full file system

        // "12.50 s, 100000 B, 48000 Hz/1 Kan., 300 Puffer" and, when there are any, the errors,
        // deviations, correction and first error.
        QString beschreibung() const;
        bool operator==(const Bilanz&) const = default;
    };

    // Opens the file in the recording folder. Never fails: without a usable format the first buffer
    // opens it.
    explicit DictationAudioFile(const AudioFormat& format);
    // For tests: another folder and writer.
    DictationAudioFile(const AudioFormat& format, const QString& ordner, AudioDateiSchreiber::Fabrik fabrik);
    ~DictationAudioFile();

    DictationAudioFile(const DictationAudioFile&) = delete;
    DictationAudioFile& operator=(const DictationAudioFile&) = delete;

    // What became of a buffer: in the file (converted when its format differs), or lost; the
    // first lost one is told as such, once.
    enum class Ausgang { geschrieben, verloren, ersterVerlust };
    Ausgang schreiben(const AudioPuffer& puffer);
    Bilanz schliessen();
    // After closing the one made then; before, a live one (0 bytes).
    Bilanz bilanz() const;

    const QString& url() const { return m_url; }
    int schreibfehler() const;
    int formatAbweichungen() const;
    int geschrieben() const;

    // 48000 bit/s for one channel, 64000 for more.
    static int bitrate(quint32 kanaele);
    // The FFmpeg writer.
    static AudioDateiSchreiber::Fabrik standardFabrik();

    // Where running recordings are written: "laufend" in the data folder, private. Not the runtime
    // folder: a reboot or a power cut empties that, and with it a recording a crash left behind.
    static QString aufnahmeOrdner();
    // Where earlier versions wrote them (the runtime folder); their leftovers are looked for there.
    static QString frueherOrdner();

    // Deletes "diktat-*.m4a" in the recording folder and the earlier one whose modification time is
    // more than `alterSekunden` ago or cannot be read, unless it holds audio: a recording a crash
    // left behind whose rescue failed stays for the next start. Errors are ignored, nothing is
    // logged.
    static void aufraeumen(double alterSekunden);
    static void aufraeumen(double alterSekunden, const QString& ordner, const QDateTime& jetzt);
    // Recordings that a run which never ended (a crash, a kill) left in `ordner` (the recording
    // folder when empty): "diktat-…m4a" files that hold audio, newest first. The files are
    // fragmented, so what was written up to the last fragment reads back.
    static QStringList liegengeblieben(const QString& ordner = QString());

private:
    AudioDateiSchreiber::Oeffnung dateiAnlegen(const AudioFormat& format) const;
    // Under the lock: opens the file for `format`; why not is kept for the first buffer it loses.
    void oeffnen(const AudioFormat& format);
    void fehlerMerken(const QString& text);
    // Under the lock: a loss the writer gave a reason for.
    void verlustMerken(const AudioDateiSchreiber::Fehler& fehler);
    // Under the lock: the buffer into the open file of its format.
    Ausgang inDatei(const AudioPuffer& puffer);
    // Under the lock: a buffer was just lost.
    Ausgang verlust() const;
    // Under the lock: the one made at the close, before it a live one (0 bytes).
    Bilanz bilanzLocked() const;

    const QString m_url;
    const AudioDateiSchreiber::Fabrik m_fabrik;
    mutable QMutex m_lock;
    std::unique_ptr<AudioDateiSchreiber> m_file;
    bool m_closed = false;
    int m_schreibfehler = 0;
    int m_geschrieben = 0;
    int m_formatAbweichungen = 0;
    std::optional<QString> m_ersterFehler;
    std::optional<QString> m_formatKorrektur;
    // Why the file could not be opened, while it is not.
    std::optional<AudioDateiSchreiber::Fehler> m_oeffnenFehler;
    bool m_speicherVoll = false;
    std::optional<Bilanz> m_bilanzNachSchluss;
    // Buffers of another device into the file's format; its resampler runs on from buffer to buffer.
    BufferConverter m_wandler;
};
