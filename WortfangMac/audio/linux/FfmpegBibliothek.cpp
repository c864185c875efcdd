/*
 * Opens the four FFmpeg shared libraries while the program runs and defines FFmpeg functions under
 * their own names, so the other audio code calls them as usual and the program still runs where
 * FFmpeg is absent. A call enters one of the C functions, which on its first use asks `symbol` for
 * the real address; that goes through `geladen`, which opens the libraries once for the whole
 * process. The addresses found are then kept, so later calls cost little more than a jump. No
 * set-up call is required: `laden` tells whether FFmpeg is there, and `vorladen` moves the cost of
 * opening it to a background thread.
 */
#include "audio/linux/FfmpegBibliothek.h"

#include "grund/DiagnoseLog.h"

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// The values 0 to 3 index `Geladen::handle`, so their order must match the list of names in
// `geladen`. Reordering only one of the two would look functions up in the wrong library.
enum class Bibliothek { util, codec, format, resample };

// The handles are never closed, because the forwarding functions keep raw addresses into the
// libraries until the process ends.
struct Geladen {
    void* handle[4] = {nullptr, nullptr, nullptr, nullptr};
    // True only when all four libraries opened. After a failure part way, the handles opened
    // before it stay set and usable although this is false.
    bool ok = false;
};

// Builds the name with the major version in it: "avutil" and 59 give "libavutil.so.59". There is
// no directory in it, so the system's loader searches its usual paths.
QByteArray dateiName(const char* name, int fassung)
{
    return QByteArray("lib") + name + ".so." + QByteArray::number(fassung);
}

// Opens the libraries on the first call and returns the same result from then on. Threads that
// arrive during the first call wait until it is finished, so none of them sees half-filled
// handles. A failure is kept as well: FFmpeg installed while the program runs is found only after
// a restart.
const Geladen& geladen()
{
    // Static storage lets the lambda below use it without a capture. It has no destructor to run,
    // so a detached loading thread does not meet a destroyed object at exit.
    static Geladen g;
    static std::once_flag einmal;
    std::call_once(einmal, [] {
        // The major versions the headers were written for: another major is another interface.
        const QByteArray namen[4] = {
            dateiName("avutil", LIBAVUTIL_VERSION_MAJOR), dateiName("avcodec", LIBAVCODEC_VERSION_MAJOR),
            dateiName("avformat", LIBAVFORMAT_VERSION_MAJOR), dateiName("swresample", LIBSWRESAMPLE_VERSION_MAJOR)};
        // Set before the loop and withdrawn by the first library that fails.
        g.ok = true;
        // avutil comes first because the other three depend on it; the loader then finds it
        // already open.
        for (int i = 0; i < 4; ++i) {
            // RTLD_NOW resolves the library's function references here, so an incomplete
            // installation fails at this point and not in the middle of a recording. RTLD_LOCAL
            // keeps its names out of the lookups of libraries loaded later.
            g.handle[i] = ::dlopen(namen[i].constData(), RTLD_NOW | RTLD_LOCAL);
            if (!g.handle[i]) {
                g.ok = false;
                // `dlerror` describes the latest failure and clears it when read, so it has to be
                // asked before any other dl call.
                DiagnoseLog::schreiben(QStringLiteral("FFmpeg nicht ladbar: ") + QString::fromLocal8Bit(::dlerror()) +
                                       QStringLiteral(" — keine Aufnahmedateien"));
                // The remaining libraries are not tried and their handles stay null. With the
                // single run above, this also limits the log to one such message per process.
                break;
            }
        }
    });
    return g;
}

// The address of a function in one library, or null when that library is not open or does not have
// the name. The first call from anywhere triggers the loading, and so may block on the disk.
void* symbol(Bibliothek bibliothek, const char* name)
{
    const Geladen& g = geladen();
    void* handle = g.handle[int(bibliothek)];
    // The check for null is essential: glibc takes a null handle as RTLD_DEFAULT and searches the
    // whole program. That could return the forwarding function of the same name defined below,
    // which would then call itself without end.
    return handle ? ::dlsym(handle, name) : nullptr;
}

} // namespace

namespace FfmpegBibliothek {

// The first call does the loading and blocks for it; later calls just read the stored result.
bool laden()
{
    return geladen().ok;
}

// Returns at once. Whoever needs FFmpeg before the thread is done waits inside `geladen` for the
// same loading, so nothing is opened twice and no order of calls is needed.
void vorladen()
{
    // The result is dropped here because `geladen` keeps it. The thread is detached since nobody
    // waits for it.
    std::thread([] { laden(); }).detach();
}

} // namespace FfmpegBibliothek

// The FFmpeg functions this program calls, each forwarding to the loaded library; a function that
// cannot be found fails as FFmpeg's own do.
extern "C" {

// The pattern of the functions below: the signature repeats the header's, `Zeiger` repeats it as a
// pointer type, and `ziel` holds the address found. The alias must be changed along with the
// signature, because the cast from `void*` accepts any function type and a mismatch would only
// show as a broken call.
AVAudioFifo* av_audio_fifo_alloc(enum AVSampleFormat sample_fmt, int channels, int nb_samples)
{
    using Zeiger = AVAudioFifo* (*)(enum AVSampleFormat sample_fmt, int channels, int nb_samples);
    // Looked up once, on the first call, with the thread-safe initialisation of a local static. A
    // null result is kept too, so a missing function is not searched for again.
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_audio_fifo_alloc"));
    return ziel ? ziel(sample_fmt, channels, nb_samples) : nullptr;
}

// With no function to call there is nothing to free either, as the matching allocator comes from
// the same library.
void av_audio_fifo_free(AVAudioFifo* af)
{
    using Zeiger = void (*)(AVAudioFifo * af);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_audio_fifo_free"));
    if (ziel)
        ziel(af);
}

int av_audio_fifo_read(AVAudioFifo* af, void** data, int nb_samples)
{
    using Zeiger = int (*)(AVAudioFifo * af, void** data, int nb_samples);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_audio_fifo_read"));
    // A negative result is below any requested count, so a caller that tests for fewer samples
    // than it asked for, as `rahmenKodieren` does, notices the failure without a separate check.
    return ziel ? ziel(af, data, nb_samples) : AVERROR(ENOSYS);
}

int av_audio_fifo_size(AVAudioFifo* af)
{
    using Zeiger = int (*)(AVAudioFifo * af);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_audio_fifo_size"));
    // On Linux this is -38, which reads as neither a full frame nor a remainder: the loop in
    // `rahmenKodieren` ends at once instead of spinning.
    return ziel ? ziel(af) : AVERROR(ENOSYS);
}

int av_audio_fifo_write(AVAudioFifo* af, void** data, int nb_samples)
{
    using Zeiger = int (*)(AVAudioFifo * af, void** data, int nb_samples);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_audio_fifo_write"));
    return ziel ? ziel(af, data, nb_samples) : AVERROR(ENOSYS);
}

int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src)
{
    using Zeiger = int (*)(AVChannelLayout * dst, const AVChannelLayout* src);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_channel_layout_copy"));
    return ziel ? ziel(dst, src) : AVERROR(ENOSYS);
}

void av_channel_layout_default(AVChannelLayout* ch_layout, int nb_channels)
{
    using Zeiger = void (*)(AVChannelLayout * ch_layout, int nb_channels);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_channel_layout_default"));
    if (ziel)
        ziel(ch_layout, nb_channels);
}

void av_channel_layout_uninit(AVChannelLayout* channel_layout)
{
    using Zeiger = void (*)(AVChannelLayout * channel_layout);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_channel_layout_uninit"));
    if (ziel)
        ziel(channel_layout);
}

void av_dict_free(AVDictionary** m)
{
    using Zeiger = void (*)(AVDictionary * *m);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_dict_free"));
    if (ziel)
        ziel(m);
}

int av_dict_set(AVDictionary** pm, const char* key, const char* value, int flags)
{
    using Zeiger = int (*)(AVDictionary * *pm, const char* key, const char* value, int flags);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_dict_set"));
    return ziel ? ziel(pm, key, value, flags) : AVERROR(ENOSYS);
}

int av_find_best_stream(AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                        const AVCodec** decoder_ret, int flags)
{
    using Zeiger = int (*)(AVFormatContext * ic, enum AVMediaType type, int wanted_stream_nb, int related_stream,
                           const AVCodec** decoder_ret, int flags);
    // In libavformat despite the plain `av_` prefix. The prefix does not tell the library; the
    // handle named here has to be one through which the function can be found.
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "av_find_best_stream"));
    return ziel ? ziel(ic, type, wanted_stream_nb, related_stream, decoder_ret, flags) : AVERROR(ENOSYS);
}

AVFrame* av_frame_alloc(void)
{
    using Zeiger = AVFrame* (*)(void);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_frame_alloc"));
    // Null is also what FFmpeg returns when memory runs out, so `oeffnen` reports both as ENOMEM.
    return ziel ? ziel() : nullptr;
}

void av_frame_free(AVFrame** frame)
{
    using Zeiger = void (*)(AVFrame * *frame);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_frame_free"));
    if (ziel)
        ziel(frame);
}

int av_frame_get_buffer(AVFrame* frame, int align)
{
    using Zeiger = int (*)(AVFrame * frame, int align);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_frame_get_buffer"));
    return ziel ? ziel(frame, align) : AVERROR(ENOSYS);
}

int av_frame_make_writable(AVFrame* frame)
{
    using Zeiger = int (*)(AVFrame * frame);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_frame_make_writable"));
    return ziel ? ziel(frame) : AVERROR(ENOSYS);
}

void av_frame_unref(AVFrame* frame)
{
    using Zeiger = void (*)(AVFrame * frame);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_frame_unref"));
    if (ziel)
        ziel(frame);
}

int av_get_bytes_per_sample(enum AVSampleFormat sample_fmt)
{
    using Zeiger = int (*)(enum AVSampleFormat sample_fmt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_get_bytes_per_sample"));
    // Zero is FFmpeg's own answer for an unknown sample format. A caller that divides by the size
    // has to rule it out first.
    return ziel ? ziel(sample_fmt) : 0;
}

int av_interleaved_write_frame(AVFormatContext* s, AVPacket* pkt)
{
    using Zeiger = int (*)(AVFormatContext * s, AVPacket * pkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "av_interleaved_write_frame"));
    // When the function runs it takes over the packet's data, even if it fails. When it is missing
    // the packet keeps its data, and the caller's later unref or free releases it.
    return ziel ? ziel(s, pkt) : AVERROR(ENOSYS);
}

int av_log_get_level(void)
{
    using Zeiger = int (*)(void);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_log_get_level"));
    // Zero is the quietest ordinary level (AV_LOG_PANIC), so the test in `oeffnen` for a level
    // above AV_LOG_WARNING is false and nothing is lowered.
    return ziel ? ziel() : 0;
}

void av_log_set_level(int level)
{
    using Zeiger = void (*)(int level);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_log_set_level"));
    if (ziel)
        ziel(level);
}

AVPacket* av_packet_alloc(void)
{
    using Zeiger = AVPacket* (*)(void);
    // The packet functions belong to libavcodec, while the frame functions belong to libavutil.
    // Looking this one up through `util` would find nothing, as libavutil does not depend on
    // libavcodec.
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "av_packet_alloc"));
    return ziel ? ziel() : nullptr;
}

void av_packet_free(AVPacket** pkt)
{
    using Zeiger = void (*)(AVPacket * *pkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "av_packet_free"));
    if (ziel)
        ziel(pkt);
}

// There is no result to report a failure with: without the function the timestamps stay in the
// source time base.
void av_packet_rescale_ts(AVPacket* pkt, AVRational tb_src, AVRational tb_dst)
{
    using Zeiger = void (*)(AVPacket * pkt, AVRational tb_src, AVRational tb_dst);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "av_packet_rescale_ts"));
    if (ziel)
        ziel(pkt, tb_src, tb_dst);
}

void av_packet_unref(AVPacket* pkt)
{
    using Zeiger = void (*)(AVPacket * pkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "av_packet_unref"));
    if (ziel)
        ziel(pkt);
}

int av_read_frame(AVFormatContext* s, AVPacket* pkt)
{
    using Zeiger = int (*)(AVFormatContext * s, AVPacket * pkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "av_read_frame"));
    // Negative like the end of the file, but not equal to AVERROR_EOF, so a caller can tell the
    // two apart by the value.
    return ziel ? ziel(s, pkt) : AVERROR(ENOSYS);
}

int64_t av_rescale_q(int64_t a, AVRational bq, AVRational cq)
{
    using Zeiger = int64_t (*)(int64_t a, AVRational bq, AVRational cq);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_rescale_q"));
    // Zero is also a valid result, so this failure cannot be recognised from the value alone. In
    // normal use 48000 ticks of 1/48000 become 1000 ticks of 1/1000.
    return ziel ? ziel(a, bq, cq) : 0;
}

int av_sample_fmt_is_planar(enum AVSampleFormat sample_fmt)
{
    using Zeiger = int (*)(enum AVSampleFormat sample_fmt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_sample_fmt_is_planar"));
    return ziel ? ziel(sample_fmt) : 0;
}

int av_strerror(int errnum, char* errbuf, size_t errbuf_size)
{
    using Zeiger = int (*)(int errnum, char* errbuf, size_t errbuf_size);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::util, "av_strerror"));
    // The buffer is left untouched here. `fehlerAus` fills its own with zeros beforehand, so the
    // error then has an empty text and not random bytes.
    return ziel ? ziel(errnum, errbuf, errbuf_size) : AVERROR(ENOSYS);
}

int av_write_trailer(AVFormatContext* s)
{
    using Zeiger = int (*)(AVFormatContext * s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "av_write_trailer"));
    return ziel ? ziel(s) : AVERROR(ENOSYS);
}

AVCodecContext* avcodec_alloc_context3(const AVCodec* codec)
{
    using Zeiger = AVCodecContext* (*)(const AVCodec* codec);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_alloc_context3"));
    return ziel ? ziel(codec) : nullptr;
}

const AVCodec* avcodec_find_encoder_by_name(const char* name)
{
    using Zeiger = const AVCodec* (*)(const char* name);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_find_encoder_by_name"));
    // This is where `oeffnen` notices a missing libavcodec: it gives up with its message about the
    // encoder before it has created or emptied any file.
    return ziel ? ziel(name) : nullptr;
}

void avcodec_free_context(AVCodecContext** avctx)
{
    using Zeiger = void (*)(AVCodecContext * *avctx);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_free_context"));
    // FFmpeg takes the address so that it can set the caller's pointer to null after freeing.
    // Without the function the pointer keeps its value.
    if (ziel)
        ziel(avctx);
}

int avcodec_open2(AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options)
{
    using Zeiger = int (*)(AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_open2"));
    return ziel ? ziel(avctx, codec, options) : AVERROR(ENOSYS);
}

int avcodec_parameters_from_context(AVCodecParameters* par, const AVCodecContext* codec)
{
    using Zeiger = int (*)(AVCodecParameters * par, const AVCodecContext* codec);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_parameters_from_context"));
    return ziel ? ziel(par, codec) : AVERROR(ENOSYS);
}

int avcodec_parameters_to_context(AVCodecContext* codec, const AVCodecParameters* par)
{
    using Zeiger = int (*)(AVCodecContext * codec, const AVCodecParameters* par);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_parameters_to_context"));
    return ziel ? ziel(codec, par) : AVERROR(ENOSYS);
}

int avcodec_receive_frame(AVCodecContext* avctx, AVFrame* frame)
{
    using Zeiger = int (*)(AVCodecContext * avctx, AVFrame * frame);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_receive_frame"));
    return ziel ? ziel(avctx, frame) : AVERROR(ENOSYS);
}

int avcodec_receive_packet(AVCodecContext* avctx, AVPacket* avpkt)
{
    using Zeiger = int (*)(AVCodecContext * avctx, AVPacket * avpkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_receive_packet"));
    // ENOSYS differs from EAGAIN and AVERROR_EOF, the two codes `senden` takes as a normal end of
    // its loop, so a missing function surfaces as an error and not as an encoder with nothing to
    // deliver.
    return ziel ? ziel(avctx, avpkt) : AVERROR(ENOSYS);
}

int avcodec_send_frame(AVCodecContext* avctx, const AVFrame* frame)
{
    using Zeiger = int (*)(AVCodecContext * avctx, const AVFrame* frame);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_send_frame"));
    // A null frame is passed on unchanged: it tells the encoder that the input is over, and both
    // `abschliessen` and `verloren` depend on that to empty it.
    return ziel ? ziel(avctx, frame) : AVERROR(ENOSYS);
}

int avcodec_send_packet(AVCodecContext* avctx, const AVPacket* avpkt)
{
    using Zeiger = int (*)(AVCodecContext * avctx, const AVPacket* avpkt);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::codec, "avcodec_send_packet"));
    // As with the encoder, a null packet is a meaningful argument, the signal to drain the
    // decoder, and must not be filtered out here.
    return ziel ? ziel(avctx, avpkt) : AVERROR(ENOSYS);
}

int avformat_alloc_output_context2(AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name,
                                   const char* filename)
{
    using Zeiger =
        int (*)(AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_alloc_output_context2"));
    // `*ctx` is not written in this case, so the status has to be looked at before the pointer, as
    // `oeffnen` does.
    return ziel ? ziel(ctx, oformat, format_name, filename) : AVERROR(ENOSYS);
}

void avformat_close_input(AVFormatContext** s)
{
    using Zeiger = void (*)(AVFormatContext * *s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_close_input"));
    if (ziel)
        ziel(s);
}

int avformat_find_stream_info(AVFormatContext* ic, AVDictionary** options)
{
    using Zeiger = int (*)(AVFormatContext * ic, AVDictionary * *options);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_find_stream_info"));
    return ziel ? ziel(ic, options) : AVERROR(ENOSYS);
}

void avformat_free_context(AVFormatContext* s)
{
    using Zeiger = void (*)(AVFormatContext * s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_free_context"));
    if (ziel)
        ziel(s);
}

AVStream* avformat_new_stream(AVFormatContext* s, const AVCodec* c)
{
    using Zeiger = AVStream* (*)(AVFormatContext * s, const AVCodec* c);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_new_stream"));
    return ziel ? ziel(s, c) : nullptr;
}

int avformat_open_input(AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options)
{
    using Zeiger = int (*)(AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_open_input"));
    return ziel ? ziel(ps, url, fmt, options) : AVERROR(ENOSYS);
}

int avformat_write_header(AVFormatContext* s, AVDictionary** options)
{
    using Zeiger = int (*)(AVFormatContext * s, AVDictionary * *options);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avformat_write_header"));
    // FFmpeg replaces the dictionary with the options it did not use; here it stays as it was.
    // Either way it still belongs to the caller, who frees it.
    return ziel ? ziel(s, options) : AVERROR(ENOSYS);
}

int avio_closep(AVIOContext** s)
{
    using Zeiger = int (*)(AVIOContext * *s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avio_closep"));
    return ziel ? ziel(s) : AVERROR(ENOSYS);
}

// Returns nothing, even on a full disk. A failed write shows in the context's `error` field, which
// is why `ausgabeFehler` reads that after a flush.
void avio_flush(AVIOContext* s)
{
    using Zeiger = void (*)(AVIOContext * s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avio_flush"));
    if (ziel)
        ziel(s);
}

int avio_open(AVIOContext** s, const char* url, int flags)
{
    using Zeiger = int (*)(AVIOContext * *s, const char* url, int flags);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avio_open"));
    return ziel ? ziel(s, url, flags) : AVERROR(ENOSYS);
}

// Also what `avio_tell` asks.
int64_t avio_seek(AVIOContext* s, int64_t offset, int whence)
{
    using Zeiger = int64_t (*)(AVIOContext * s, int64_t offset, int whence);
    // `avio_tell` is an inline function in FFmpeg's header that seeks by 0 from the current
    // position, so it has no symbol of its own and needs this one.
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::format, "avio_seek"));
    return ziel ? ziel(s, offset, whence) : AVERROR(ENOSYS);
}

int swr_alloc_set_opts2(struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void* log_ctx)
{
    using Zeiger = int (*)(struct SwrContext * *ps, AVChannelLayout * out_ch_layout, enum AVSampleFormat out_sample_fmt,
                           int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt,
                           int in_sample_rate, int log_offset, void* log_ctx);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_alloc_set_opts2"));
    return ziel ? ziel(ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
                       log_offset, log_ctx)
                : AVERROR(ENOSYS);
}

int swr_convert(struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count)
{
    using Zeiger = int (*)(struct SwrContext * s, uint8_t * *out, int out_count, const uint8_t** in, int in_count);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_convert"));
    // A null `in` with a count of 0 goes through unchanged, since that is how `fifoFuellen`
    // fetches the resampler's last samples. Results are samples per channel, and a negative one is
    // an error.
    return ziel ? ziel(s, out, out_count, in, in_count) : AVERROR(ENOSYS);
}

void swr_free(struct SwrContext** s)
{
    using Zeiger = void (*)(struct SwrContext * *s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_free"));
    if (ziel)
        ziel(s);
}

int swr_get_out_samples(struct SwrContext* s, int in_samples)
{
    using Zeiger = int (*)(struct SwrContext * s, int in_samples);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_get_out_samples"));
    return ziel ? ziel(s, in_samples) : AVERROR(ENOSYS);
}

int swr_init(struct SwrContext* s)
{
    using Zeiger = int (*)(struct SwrContext * s);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_init"));
    return ziel ? ziel(s) : AVERROR(ENOSYS);
}

// Takes effect only between allocating the resampler and `swr_init`, which builds the mixing from
// the matrix.
int swr_set_matrix(struct SwrContext* s, const double* matrix, int stride)
{
    using Zeiger = int (*)(struct SwrContext * s, const double* matrix, int stride);
    static const auto ziel = reinterpret_cast<Zeiger>(symbol(Bibliothek::resample, "swr_set_matrix"));
    return ziel ? ziel(s, matrix, stride) : AVERROR(ENOSYS);
}

} // extern "C"
