/*
 * Opens a recording with FFmpeg and reports its format, its duration or its decoded samples as
 * floats. Each of the three public functions opens its own Datei, so they share no state and need
 * no order among themselves. When reading, packets go from the container to the decoder; its
 * frames are trimmed at the front and the end, converted to the target format and gathered per
 * channel, and only then copied into one AudioPuffer.
 */
#include "audio/linux/AufnahmeLeser.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <QFile>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr qint64 aacVorlauf = 1024;

QString fehlerText(int fehler)
{
    // av_strerror also writes a generic text for codes it does not know, so the buffer is usable
    // without checking its result.
    std::array<char, AV_ERROR_MAX_STRING_SIZE> puffer{};
    av_strerror(fehler, puffer.data(), puffer.size());
    return QString::fromUtf8(puffer.data());
}

// An opened file with its audio stream.
struct Datei {
    // Owned by this object and closed once in the destructor, so use a Datei in place and do not
    // copy it. Closing also copes with null, which is what a failed open leaves here.
    AVFormatContext* format = nullptr;
    int strom = -1;
    const AVCodec* codec = nullptr;

    ~Datei() { avformat_close_input(&format); }

    // Returns the error text on failure and nullopt on success, so a result that tests true means
    // the file did not open.
    std::optional<QString> oeffnen(const QString& pfad)
    {
        // The explicit protocol keeps FFmpeg from reading a name with a colon, such as "a:b.wav",
        // as a protocol of its own.
        const QByteArray name = "file:" + QFile::encodeName(pfad);
        int status = avformat_open_input(&format, name.constData(), nullptr, nullptr);
        if (status >= 0)
            status = avformat_find_stream_info(format, nullptr);
        // On success the status is the index of the chosen stream, not just zero, and codec is set
        // to a decoder for it.
        if (status >= 0)
            status = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (status < 0)
            return fehlerText(status);
        strom = status;
        return std::nullopt;
    }

    // Valid only after oeffnen has succeeded; before that format is null and strom is -1.
    AVStream* audio() const { return format->streams[strom]; }

    // Samples the encoder put in front of the audio. A fragmented file records none of it and
    // starts at 0, so for AAC the encoder's 1024-sample priming is cut here; a file that names
    // its lead-in (an edit list) has it skipped by the decoder already.
    qint64 vorlauf() const
    {
        const AVStream* s = audio();
        if (s->codecpar->codec_id != AV_CODEC_ID_AAC || s->codecpar->initial_padding > 0 ||
            (s->start_time != AV_NOPTS_VALUE && s->start_time < 0))
            return 0;
        return aacVorlauf;
    }

    // The length in samples of the file's own rate without the lead-in, as the container states
    // it (the last frame is padded, so decoding gives more); nullopt when it does not.
    std::optional<qint64> laenge() const
    {
        const AVStream* s = audio();
        if (s->duration == AV_NOPTS_VALUE || s->duration <= 0 || s->codecpar->sample_rate <= 0)
            return std::nullopt;
        // Converts from ticks of the stream's time base to samples: 10000 ticks of 1/1000 s at
        // 48000 Hz are 480000 samples, and 478976 once a lead-in of 1024 is taken off. A stream
        // shorter than its lead-in gives 0.
        const qint64 proben = av_rescale_q(s->duration, s->time_base, AVRational{1, s->codecpar->sample_rate});
        return std::max<qint64>(0, proben - vorlauf());
    }
};

} // namespace

namespace AufnahmeLeser {

std::optional<AudioFormat> format(const QString& pfad)
{
    Datei datei;
    if (datei.oeffnen(pfad))
        return std::nullopt;
    const AVCodecParameters* p = datei.audio()->codecpar;
    const AudioFormat f{double(p->sample_rate), quint32(std::max(0, p->ch_layout.nb_channels))};
    return f.gueltig() ? std::optional(f) : std::nullopt;
}

// Takes the length the container states and otherwise walks through the packets without decoding
// them.
std::optional<double> dauer(const QString& pfad)
{
    Datei datei;
    if (datei.oeffnen(pfad))
        return std::nullopt;
    const int rate = datei.audio()->codecpar->sample_rate;
    if (rate <= 0)
        return std::nullopt;
    if (const auto laenge = datei.laenge())
        return double(*laenge) / rate;
    // No length in the container: where the last packet ends.
    AVPacket* paket = av_packet_alloc();
    qint64 ende = 0;
    while (paket && av_read_frame(datei.format, paket) >= 0) {
        // Keeps the furthest end seen, in time base ticks. With a base of 1/48000, a last packet
        // at 47104 lasting 1024 ends at 48128; less a lead-in of 1024 that is 47104 samples, about
        // 0.98 s.
        if (paket->stream_index == datei.strom && paket->pts != AV_NOPTS_VALUE)
            ende = std::max<qint64>(ende, paket->pts + paket->duration);
        av_packet_unref(paket);
    }
    av_packet_free(&paket);
    const qint64 proben = av_rescale_q(ende, datei.audio()->time_base, AVRational{1, rate}) - datei.vorlauf();
    return double(std::max<qint64>(0, proben)) / rate;
}

tl::expected<AudioPuffer, QString> lesen(const QString& pfad, std::optional<AudioFormat> ziel)
{
    Datei datei;
    if (auto fehler = datei.oeffnen(pfad))
        return tl::unexpected(*fehler);

    AVCodecContext* dekoder = avcodec_alloc_context3(datei.codec);
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> dekoderBesitz(
        dekoder, [](AVCodecContext* k) { avcodec_free_context(&k); });
    // A failed allocation becomes an ordinary status, so the single check below covers all three
    // steps.
    int status = dekoder ? avcodec_parameters_to_context(dekoder, datei.audio()->codecpar) : AVERROR(ENOMEM);
    if (status >= 0)
        status = avcodec_open2(dekoder, datei.codec, nullptr);
    if (status < 0)
        return tl::unexpected(fehlerText(status));

    const AudioFormat eigen{double(dekoder->sample_rate), quint32(std::max(0, dekoder->ch_layout.nb_channels))};
    if (!eigen.gueltig())
        return tl::unexpected(QStringLiteral("kein gültiges Format"));
    const AudioFormat aus = ziel.value_or(eigen);
    // The rate must fit the int handed to the converter, and 64 channels is the size of the
    // pointer array ziele below. Raise both together.
    if (!aus.gueltig() || aus.abtastrate >= double(INT_MAX) || aus.kanaele > 64)
        return tl::unexpected(QStringLiteral("kein gültiges Zielformat"));

    SwrContext* wandler = nullptr;
    AVChannelLayout layoutAus;
    av_channel_layout_default(&layoutAus, int(aus.kanaele));
    status = swr_alloc_set_opts2(&wandler, &layoutAus, AV_SAMPLE_FMT_FLTP, int(std::lround(aus.abtastrate)),
                                 &dekoder->ch_layout, dekoder->sample_fmt, dekoder->sample_rate, 0, nullptr);
    // The converter holds its own copy of the layout, so this one can go whether or not the call
    // succeeded.
    av_channel_layout_uninit(&layoutAus);
    std::unique_ptr<SwrContext, void (*)(SwrContext*)> wandlerBesitz(wandler, [](SwrContext* s) { swr_free(&s); });
    if (status >= 0 && aus.kanaele == 1 && eigen.kanaele > 1) {
        // Mono as the mean of the channels, as BufferConverter does it.
        std::vector<double> matrix(eigen.kanaele, 1.0 / double(eigen.kanaele));
        // The matrix has to be set before swr_init. For stereo both weights are 0.5, so samples of
        // 0.8 and 0.2 become 0.5.
        status = swr_set_matrix(wandler, matrix.data(), int(eigen.kanaele));
    }
    if (status < 0 || swr_init(wandler) < 0)
        return tl::unexpected(QStringLiteral("keine Umwandlung möglich"));

    // The lead-in is counted in the file's own rate; cut it before converting.
    qint64 ueberspringen = datei.vorlauf();
    // Samples still wanted after the lead-in, in the file's own rate. This cuts the padding of the
    // last frame; without a stated length the limit never bites.
    qint64 rest = datei.laenge().value_or(std::numeric_limits<qint64>::max());
    std::vector<std::vector<float>> kanaele(aus.kanaele);
    std::array<uint8_t*, 64> ziele{};
    // Grows each channel by the most the converter may deliver, then shrinks it to what was
    // written: 1000 samples plus room for 400, of which 341 are filled, leaves 1341. The pointers
    // are taken anew each time because resizing may move the data. Null input with a count of 0
    // flushes the converter.
    auto anhaengen = [&](const uint8_t** ein, int anzahl) -> bool {
        const int platz = swr_get_out_samples(wandler, anzahl);
        if (platz <= 0)
            return true;
        const std::size_t bisher = kanaele[0].size();
        for (quint32 k = 0; k < aus.kanaele; ++k) {
            kanaele[k].resize(bisher + std::size_t(platz));
            ziele[k] = reinterpret_cast<uint8_t*>(kanaele[k].data() + bisher);
        }
        const int geschrieben = swr_convert(wandler, ziele.data(), platz, ein, anzahl);
        for (quint32 k = 0; k < aus.kanaele; ++k)
            kanaele[k].resize(bisher + std::size_t(std::max(0, geschrieben)));
        return geschrieben >= 0;
    };
    AVFrame* rahmen = av_frame_alloc();
    AVPacket* paket = av_packet_alloc();
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> rahmenBesitz(rahmen, [](AVFrame* f) { av_frame_free(&f); });
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> paketBesitz(paket, [](AVPacket* p) { av_packet_free(&p); });
    if (!rahmen || !paket)
        return tl::unexpected(QStringLiteral("kein Speicher"));

    auto rahmenAbholen = [&]() -> bool {
        // One packet may yield no frame or several, so this goes on until the decoder has none
        // ready.
        while (avcodec_receive_frame(dekoder, rahmen) >= 0) {
            int anzahl = rahmen->nb_samples;
            const int bytesProProbe = av_get_bytes_per_sample(AVSampleFormat(rahmen->format));
            const bool planar = av_sample_fmt_is_planar(AVSampleFormat(rahmen->format));
            std::array<const uint8_t*, AV_NUM_DATA_POINTERS> ein{};
            const int ebenen = planar ? std::min(rahmen->ch_layout.nb_channels, AV_NUM_DATA_POINTERS) : 1;
            // Bytes from one sample to the next within a plane. Interleaved 16-bit stereo steps by
            // 4, so skipping 100 samples moves 400 bytes; planar 16-bit audio steps by 2 in each
            // plane.
            const int schritt = planar ? bytesProProbe : bytesProProbe * rahmen->ch_layout.nb_channels;
            const int weg = int(std::min<qint64>(ueberspringen, anzahl));
            for (int e = 0; e < ebenen; ++e)
                ein[e] = rahmen->extended_data[e] + std::size_t(weg) * std::size_t(schritt);
            ueberspringen -= weg;
            // The front is cut first, then the end. With 300 samples left to take, a frame of 1024
            // gives 300, and later frames give 0 and are dropped without reaching the converter.
            anzahl = int(std::min<qint64>(anzahl - weg, rest));
            rest -= std::max(0, anzahl);
            const bool ok = anzahl <= 0 || anhaengen(ein.data(), anzahl);
            av_frame_unref(rahmen);
            if (!ok)
                return false;
        }
        return true;
    };

    while (av_read_frame(datei.format, paket) >= 0) {
        if (paket->stream_index == datei.strom) {
            // A broken packet (a file cut short) ends nothing: the rest is still read.
            avcodec_send_packet(dekoder, paket);
            // Frames are fetched after each packet because the decoder may refuse new input while
            // its output waits.
            if (!rahmenAbholen()) {
                av_packet_unref(paket);
                return tl::unexpected(QStringLiteral("Umwandlung fehlgeschlagen"));
            }
        }
        av_packet_unref(paket);
    }
    // The null packet tells the decoder that the input is over, so it releases the frames it holds
    // back. Only after these have been converted may the converter be flushed, or the tail would
    // be lost.
    avcodec_send_packet(dekoder, nullptr);
    if (!rahmenAbholen() || !anhaengen(nullptr, 0))
        return tl::unexpected(QStringLiteral("Umwandlung fehlgeschlagen"));

    const std::size_t laenge = kanaele[0].size();
    // The buffer's length is passed as 32 bits. At 16000 Hz that is enough for about 74 hours.
    if (laenge > std::size_t(UINT32_MAX))
        return tl::unexpected(QStringLiteral("zu lang"));
    auto puffer = AudioPuffer::anlegen(aus, quint32(laenge));
    if (!puffer)
        return tl::unexpected(QStringLiteral("kein Speicher"));
    for (quint32 k = 0; k < aus.kanaele; ++k)
        std::copy(kanaele[k].begin(), kanaele[k].end(), puffer->kanal(k));
    puffer->setLaenge(quint32(laenge));
    // The dereferenced result is an lvalue, so without std::move the return would not move the
    // buffer out.
    return std::move(*puffer);
}

} // namespace AufnahmeLeser
