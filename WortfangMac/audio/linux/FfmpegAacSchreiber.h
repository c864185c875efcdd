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
class FfmpegAacSchreiber final : public AudioDateiSchreiber {
public:
    static std::unique_ptr<AudioDateiSchreiber> oeffnen(const QString& pfad, const AudioFormat& format,
                                                        std::optional<int> bitrate);
    ~FfmpegAacSchreiber() override;

    AudioFormat format() const override { return m_format; }
    std::optional<Fehler> schreiben(const AudioPuffer& puffer) override;
    qint64 laenge() const override { return m_frames; }

    // The sample rate the encoder runs at for a source rate.
    static int kodiererRate(double quellRate);

private:
    FfmpegAacSchreiber() = default;
    std::optional<Fehler> fifoFuellen(const AudioPuffer& puffer);
    // Encodes full frames from the FIFO; with `rest` also the last partial frame.
    std::optional<Fehler> rahmenKodieren(bool rest);
    std::optional<Fehler> senden(AVFrame* rahmen);
    void abschliessen();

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
};
