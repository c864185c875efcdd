#pragma once

#include "audio/AudioDateiSchreiber.h"

struct AVAudioFifo;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwrContext;

// A recording file: AAC (FFmpeg's native encoder) in an .m4a container. The file is created with
// mode 0600 and written as fragmented MP4 (a fragment about every second, each flushed to disk),
// so a crash or power loss still leaves a playable file up to the last fragment; closing writes
// the trailer. Frames go through a FIFO into the encoder's 1024-sample frames. A source rate the
// encoder does not take (e.g. 192 kHz) is resampled to one it does; `format()` stays the source's.
//
// A write that fails (a full disk) may leave part of a fragment behind, which no reader gets past:
// the file is closed at once and cut back to its last whole fragment, and its length is then what
// reads back from it.
class FfmpegAacSchreiber final : public AudioDateiSchreiber {
public:
    static Oeffnung oeffnen(const QString& pfad, const AudioFormat& format, std::optional<int> bitrate);
    ~FfmpegAacSchreiber() override;

    AudioFormat format() const override { return m_format; }
    std::optional<Fehler> schreiben(const AudioPuffer& puffer) override;
    std::optional<Fehler> abschliessen() override;
    qint64 laenge() const override { return m_frames; }

    // The sample rate the encoder runs at for a source rate.
    static int kodiererRate(double quellRate);

private:
    FfmpegAacSchreiber() = default;
    std::optional<Fehler> fifoFuellen(const AudioPuffer& puffer);
    // Encodes full frames from the FIFO; with `rest` also the last partial frame.
    std::optional<Fehler> rahmenKodieren(bool rest);
    std::optional<Fehler> senden(AVFrame* rahmen);
    // After a failure: the file closed and cut back to `m_ganzBis`, its length read back.
    Fehler verloren(Fehler fehler);

    QString m_pfad;
    AudioFormat m_format;
    AVFormatContext* m_ausgabe = nullptr;
    AVCodecContext* m_kodierer = nullptr;
    AVStream* m_strom = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_rahmen = nullptr;
    AVPacket* m_paket = nullptr;
    SwrContext* m_wandler = nullptr;
    AVFrame* m_gewandelt = nullptr;
    bool m_kopfGeschrieben = false;
    qint64 m_pts = 0;
    qint64 m_frames = 0;
    // Bytes of the file that reached the disk whole: the header and every fragment written so far.
    qint64 m_ganzBis = 0;
    std::optional<Fehler> m_defekt;
};
