/*
 * Resamples and remixes planar float buffers through libswresample. `convert` hands back a buffer
 * that already fits, and otherwise reuses or builds a context, allocates the output and lets the
 * resampler fill it. The context carries samples over from one call to the next, so the buffers of
 * one stream must arrive in order and through the same object.
 */
#include "audio/BufferConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <array>
#include <climits>
#include <cmath>
#include <limits>

struct BufferConverter::Kontext {
    SwrContext* swr = nullptr;
    AudioFormat eingang;
    AudioFormat ausgang;
    // `swr_free` accepts a null context, so a `Kontext` abandoned halfway through setup cleans up
    // as well.
    ~Kontext() { swr_free(&swr); }
};

namespace {

// The resampler's own limit on channels.
constexpr quint32 hoechstensKanaele = 64;

// Our formats are rates in Hz as doubles; the resampler takes whole Hz.
int ganzeRate(double rate)
{
    // Written as a negation so that NaN is turned down too. The 0 tells `convert` that the rate is
    // unusable; a rate below 0.5 also rounds to it.
    if (!(rate > 0 && rate < double(INT_MAX)))
        return 0;
    return int(std::lround(rate));
}

} // namespace

BufferConverter::BufferConverter() = default;
BufferConverter::~BufferConverter() = default;

quint32 BufferConverter::ausgabeKapazitaet(double quellRate, double zielRate, quint32 frames)
{
    // 1024 frames from 48000 to 16000 Hz come to 341.33, so there is room for 342.
    const double kapazitaet = std::ceil(zielRate / quellRate * double(frames));
    // Catches NaN as well as negative values; an infinite result is capped below.
    if (!(kapazitaet >= 0))
        return 0;
    return quint32(std::min(kapazitaet, double(std::numeric_limits<quint32>::max())));
}

tl::expected<PufferRef, BufferConverter::ConvError> BufferConverter::convert(const PufferRef& quelle,
                                                                             const AudioFormat& ziel)
{
    if (quelle->format() == ziel)
        return quelle;

    const AudioFormat eingang = quelle->format();
    const bool wiederverwenden = m_converter && m_converter->ausgang == ziel && m_converter->eingang == eingang;
    if (!wiederverwenden) {
        // The old context goes before the checks, along with the samples it still held. After a
        // failure none is left, and the next call that needs converting tries again.
        m_converter.reset();
        if (!eingang.gueltig() || !ziel.gueltig() || ganzeRate(eingang.abtastrate) <= 0 ||
            ganzeRate(ziel.abtastrate) <= 0 || eingang.kanaele > hoechstensKanaele || ziel.kanaele > hoechstensKanaele)
            return tl::unexpected(ConvError{ConvError::Fall::cannotCreateConverter, std::nullopt});
        auto kontext = std::make_unique<Kontext>();
        AVChannelLayout layoutEin, layoutAus;
        av_channel_layout_default(&layoutEin, int(eingang.kanaele));
        av_channel_layout_default(&layoutAus, int(ziel.kanaele));
        // The output side comes before the input side in this call.
        int status = swr_alloc_set_opts2(&kontext->swr, &layoutAus, AV_SAMPLE_FMT_FLTP, ganzeRate(ziel.abtastrate),
                                         &layoutEin, AV_SAMPLE_FMT_FLTP, ganzeRate(eingang.abtastrate), 0, nullptr);
        av_channel_layout_uninit(&layoutEin);
        av_channel_layout_uninit(&layoutAus);
        if (status >= 0 && ziel.kanaele == 1 && eingang.kanaele > 1) {
            // Down to mono as the mean of all channels: a correlated stereo signal keeps its level
            // instead of gaining 3 dB and clipping, and a mic that is live on one side only is
            // still heard.
            std::array<double, hoechstensKanaele> matrix{};
            // One weight per input channel for the single output channel: stereo gets 0.5 each, so
            // samples of 0.8 and 0.4 become 0.6. The matrix must be set before `swr_init`.
            matrix.fill(1.0 / double(eingang.kanaele));
            status = swr_set_matrix(kontext->swr, matrix.data(), int(eingang.kanaele));
        }
        if (status >= 0)
            status = swr_init(kontext->swr);
        if (status < 0)
            return tl::unexpected(ConvError{ConvError::Fall::cannotCreateConverter, std::nullopt});
        kontext->eingang = eingang;
        kontext->ausgang = ziel;
        // Stored and counted only once initialised, so a kept context is always ready to use.
        m_converter = std::move(kontext);
        ++m_angelegteKontexte;
    }

    const quint32 kapazitaet = ausgabeKapazitaet(eingang.abtastrate, ziel.abtastrate, quelle->laenge());
    auto ausgabe = AudioPuffer::anlegen(ziel, kapazitaet);
    if (!ausgabe)
        return tl::unexpected(ConvError{ConvError::Fall::cannotAllocateBuffer, std::nullopt});

    // The output buffer is the only allocation of a call.
    std::array<const uint8_t*, hoechstensKanaele> ein{};
    // Planar audio needs one pointer per channel; entries past the channel count stay null.
    std::array<uint8_t*, hoechstensKanaele> aus{};
    for (quint32 k = 0; k < eingang.kanaele; ++k)
        ein[k] = reinterpret_cast<const uint8_t*>(quelle->kanal(k));
    for (quint32 k = 0; k < ziel.kanaele; ++k)
        aus[k] = reinterpret_cast<uint8_t*>(ausgabe->kanal(k));

    // Never a call without input: that would flush the resampler and end the stream.
    const int geschrieben = swr_convert(m_converter->swr, aus.data(), int(std::min<quint32>(kapazitaet, INT_MAX)),
                                        ein.data(), int(quelle->laenge()));
    if (geschrieben < 0)
        return tl::unexpected(ConvError{ConvError::Fall::failed, geschrieben});
    // The resampler may give fewer frames than there is room for, as its filter holds some back,
    // so the length is what it really wrote.
    ausgabe->setLaenge(quint32(geschrieben));
    return std::make_shared<const AudioPuffer>(std::move(*ausgabe));
}
