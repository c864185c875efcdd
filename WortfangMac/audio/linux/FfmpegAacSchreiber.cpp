#include "audio/linux/FfmpegAacSchreiber.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "audio/linux/AufnahmeLeser.h"

#include <QFile>

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int rahmenGroesse = 1024; // the AAC frame
constexpr quint32 hoechstensKanaele = 8;

bool platteVoll(int systemFehler)
{
    return systemFehler == ENOSPC || systemFehler == EDQUOT;
}

AudioDateiSchreiber::Fehler fehlerAus(int fehler)
{
    std::array<char, AV_ERROR_MAX_STRING_SIZE> puffer{};
    av_strerror(fehler, puffer.data(), puffer.size());
    // The file protocol passes the system's error on: a full disk reads as ENOSPC, a full quota as EDQUOT.
    return {QString::fromUtf8(puffer.data()), platteVoll(AVUNERROR(fehler))};
}

AudioDateiSchreiber::Fehler fehlerAus(const QString& text)
{
    return {text, false};
}

// Creates (or empties) the file as private to the user before FFmpeg opens it, so the recording
// is never readable by others, not even for a moment. Why not, from the system's error.
std::optional<AudioDateiSchreiber::Fehler> privatAnlegen(const QString& pfad)
{
    const QByteArray name = QFile::encodeName(pfad);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int fehler = fd < 0 || ::fchmod(fd, 0600) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (fehler == 0)
        return std::nullopt;
    return fehlerAus(AVERROR(fehler));
}

// Why the file's output failed: its own error, else the status of the call.
int ausgabeFehler(const AVFormatContext* ausgabe, int status)
{
    return ausgabe->pb && ausgabe->pb->error < 0 ? ausgabe->pb->error : status;
}

} // namespace

int FfmpegAacSchreiber::kodiererRate(double quellRate)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    const int rate = quellRate > 0 && quellRate < double(INT_MAX) ? int(std::lround(quellRate)) : 0;
    if (!codec || !codec->supported_samplerates)
        return rate;
    int naechsteDarueber = 0;
    int hoechste = 0;
    for (const int* r = codec->supported_samplerates; *r; ++r) {
        if (*r == rate && double(rate) == quellRate)
            return rate;
        hoechste = std::max(hoechste, *r);
        if (*r > rate && (naechsteDarueber == 0 || *r < naechsteDarueber))
            naechsteDarueber = *r;
    }
    return naechsteDarueber ? naechsteDarueber : hoechste;
}

AudioDateiSchreiber::Oeffnung FfmpegAacSchreiber::oeffnen(const QString& pfad, const AudioFormat& format,
                                                          std::optional<int> bitrate)
{
    using tl::unexpected;
    if (!format.gueltig() || format.kanaele > hoechstensKanaele || format.abtastrate >= double(INT_MAX))
        return unexpected(fehlerAus(QStringLiteral("Format %1 nicht kodierbar").arg(format.text())));
    // The encoder's statistics at every close are of no use to anyone.
    static const bool leise = [] {
        if (av_log_get_level() > AV_LOG_WARNING)
            av_log_set_level(AV_LOG_WARNING);
        return true;
    }();
    Q_UNUSED(leise)
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return unexpected(fehlerAus(QStringLiteral("kein AAC-Kodierer")));
    if (auto fehler = privatAnlegen(pfad))
        return unexpected(*fehler);

    std::unique_ptr<FfmpegAacSchreiber> s(new FfmpegAacSchreiber);
    s->m_pfad = pfad;
    s->m_format = format;
    const QByteArray ziel = "file:" + QFile::encodeName(pfad);
    if (const int status = avformat_alloc_output_context2(&s->m_ausgabe, nullptr, "ipod", ziel.constData());
        status < 0 || !s->m_ausgabe)
        return unexpected(fehlerAus(status < 0 ? status : AVERROR(ENOMEM)));

    const int rate = kodiererRate(format.abtastrate);
    s->m_kodierer = avcodec_alloc_context3(codec);
    if (!s->m_kodierer)
        return unexpected(fehlerAus(AVERROR(ENOMEM)));
    AVCodecContext* k = s->m_kodierer;
    k->sample_fmt = AV_SAMPLE_FMT_FLTP;
    k->sample_rate = rate;
    av_channel_layout_default(&k->ch_layout, int(format.kanaele));
    if (bitrate)
        k->bit_rate = *bitrate;
    k->time_base = AVRational{1, rate};
    if (s->m_ausgabe->oformat->flags & AVFMT_GLOBALHEADER)
        k->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int status = avcodec_open2(k, codec, nullptr); status < 0)
        return unexpected(fehlerAus(status));

    s->m_strom = avformat_new_stream(s->m_ausgabe, nullptr);
    if (!s->m_strom)
        return unexpected(fehlerAus(AVERROR(ENOMEM)));
    if (const int status = avcodec_parameters_from_context(s->m_strom->codecpar, k); status < 0)
        return unexpected(fehlerAus(status));
    s->m_strom->time_base = k->time_base;

    if (double(rate) != format.abtastrate) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, int(format.kanaele));
        int status = swr_alloc_set_opts2(&s->m_wandler, &layout, AV_SAMPLE_FMT_FLTP, rate, &layout, AV_SAMPLE_FMT_FLTP,
                                         int(std::lround(format.abtastrate)), 0, nullptr);
        av_channel_layout_uninit(&layout);
        if (status >= 0)
            status = swr_init(s->m_wandler);
        if (status < 0)
            return unexpected(fehlerAus(status));
        s->m_gewandelt = av_frame_alloc();
        if (!s->m_gewandelt)
            return unexpected(fehlerAus(AVERROR(ENOMEM)));
    }

    if (const int status = avio_open(&s->m_ausgabe->pb, ziel.constData(), AVIO_FLAG_WRITE); status < 0)
        return unexpected(fehlerAus(status));
    // Fragments of about a second, each pushed to disk as soon as it is complete.
    s->m_ausgabe->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    AVDictionary* optionen = nullptr;
    av_dict_set(&optionen, "movflags", "empty_moov+default_base_moof", 0);
    av_dict_set(&optionen, "frag_duration", "1000000", 0);
    int kopf = avformat_write_header(s->m_ausgabe, &optionen);
    av_dict_free(&optionen);
    // The header on the disk now: a full disk shows at the press, not a second into the recording.
    if (kopf >= 0) {
        avio_flush(s->m_ausgabe->pb);
        kopf = ausgabeFehler(s->m_ausgabe, kopf);
    }
    if (kopf < 0) {
        // What the header left is no file at all; the writer's end cuts it away.
        s->m_defekt = fehlerAus(kopf);
        return unexpected(*s->m_defekt);
    }
    s->m_kopfGeschrieben = true;
    s->m_ganzBis = avio_tell(s->m_ausgabe->pb);

    s->m_fifo = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, int(format.kanaele), 4 * rahmenGroesse);
    s->m_rahmen = av_frame_alloc();
    s->m_paket = av_packet_alloc();
    if (!s->m_fifo || !s->m_rahmen || !s->m_paket)
        return unexpected(fehlerAus(AVERROR(ENOMEM)));
    s->m_rahmen->nb_samples = rahmenGroesse;
    s->m_rahmen->format = AV_SAMPLE_FMT_FLTP;
    s->m_rahmen->sample_rate = rate;
    if (const int status = av_channel_layout_copy(&s->m_rahmen->ch_layout, &k->ch_layout); status < 0)
        return unexpected(fehlerAus(status));
    if (const int status = av_frame_get_buffer(s->m_rahmen, 0); status < 0)
        return unexpected(fehlerAus(status));
    return s;
}

FfmpegAacSchreiber::~FfmpegAacSchreiber()
{
    abschliessen();
    av_frame_free(&m_rahmen);
    av_frame_free(&m_gewandelt);
    av_packet_free(&m_paket);
    if (m_fifo)
        av_audio_fifo_free(m_fifo);
    swr_free(&m_wandler);
    avcodec_free_context(&m_kodierer);
    if (m_ausgabe) {
        if (m_ausgabe->pb)
            avio_closep(&m_ausgabe->pb);
        avformat_free_context(m_ausgabe);
    }
    // A header that failed leaves nothing behind but an empty file.
    if (m_defekt && !m_pfad.isEmpty() && m_ganzBis == 0) {
        [[maybe_unused]] const int gekuerzt = ::truncate(QFile::encodeName(m_pfad).constData(), 0);
    }
}

std::optional<AudioDateiSchreiber::Fehler> FfmpegAacSchreiber::abschliessen()
{
    if (!m_kopfGeschrieben)
        return m_defekt;
    m_kopfGeschrieben = false;
    std::optional<Fehler> fehler;
    if (m_wandler && m_fifo) {
        // The resampler's last few samples.
        AudioPuffer leer;
        fehler = fifoFuellen(leer);
    }
    if (!fehler && m_fifo && m_rahmen && m_paket)
        fehler = rahmenKodieren(true);
    if (!fehler && m_paket)
        fehler = senden(nullptr);
    if (!fehler) {
        // The last fragment and the index behind it.
        int status = av_write_trailer(m_ausgabe);
        if (status >= 0) {
            avio_flush(m_ausgabe->pb);
            status = ausgabeFehler(m_ausgabe, status);
        }
        if (status < 0)
            fehler = fehlerAus(status);
    }
    if (fehler)
        return verloren(*fehler);
    return std::nullopt;
}

std::optional<AudioDateiSchreiber::Fehler> FfmpegAacSchreiber::schreiben(const AudioPuffer& puffer)
{
    if (m_defekt)
        return m_defekt;
    if (!m_kopfGeschrieben)
        return fehlerAus(QStringLiteral("Datei ist geschlossen"));
    if (puffer.format() != m_format)
        return fehlerAus(QStringLiteral("Puffer %1 passt nicht zu %2").arg(puffer.format().text(), m_format.text()));
    if (puffer.laenge() == 0)
        return std::nullopt;
    std::optional<Fehler> fehler = fifoFuellen(puffer);
    if (!fehler)
        fehler = rahmenKodieren(false);
    if (fehler)
        return verloren(*fehler);
    // Counted once taken: what failed on its way is not in the file.
    m_frames += puffer.laenge();
    return std::nullopt;
}

AudioDateiSchreiber::Fehler FfmpegAacSchreiber::verloren(Fehler fehler)
{
    if (m_defekt)
        return *m_defekt;
    m_defekt = fehler;
    m_kopfGeschrieben = false;
    // What the encoder still holds goes nowhere now.
    if (m_kodierer && m_paket && avcodec_send_frame(m_kodierer, nullptr) >= 0) {
        while (avcodec_receive_packet(m_kodierer, m_paket) >= 0)
            av_packet_unref(m_paket);
    }
    // Nothing more goes to the file, then it ends where its last whole fragment ended: the rest of
    // one that did not fit would keep every reader from the fragments before it.
    if (m_ausgabe && m_ausgabe->pb)
        avio_closep(&m_ausgabe->pb);
    const QByteArray name = QFile::encodeName(m_pfad);
    if (::truncate(name.constData(), m_ganzBis) != 0)
        m_defekt->text +=
            QStringLiteral(" (Datei nicht gekürzt: ") + QString::fromLocal8Bit(std::strerror(errno)) + u')';
    // What the file holds is what the user is told and what is transcribed.
    const std::optional<double> sekunden = m_ganzBis > 0 ? AufnahmeLeser::dauer(m_pfad) : std::nullopt;
    m_frames = std::llround(sekunden.value_or(0.0) * m_format.abtastrate);
    return *m_defekt;
}

std::optional<AudioDateiSchreiber::Fehler> FfmpegAacSchreiber::fifoFuellen(const AudioPuffer& puffer)
{
    std::array<void*, hoechstensKanaele> ebenen{};
    int anzahl = int(puffer.laenge());
    if (m_wandler) {
        std::array<const uint8_t*, hoechstensKanaele> ein{};
        for (quint32 c = 0; c < puffer.format().kanaele; ++c)
            ein[c] = reinterpret_cast<const uint8_t*>(puffer.kanal(c));
        const int platz = swr_get_out_samples(m_wandler, anzahl);
        av_frame_unref(m_gewandelt);
        m_gewandelt->format = AV_SAMPLE_FMT_FLTP;
        m_gewandelt->nb_samples = std::max(platz, 1);
        if (av_channel_layout_copy(&m_gewandelt->ch_layout, &m_kodierer->ch_layout) < 0)
            return fehlerAus(QStringLiteral("kein Speicher"));
        if (const int status = av_frame_get_buffer(m_gewandelt, 0); status < 0)
            return fehlerAus(status);
        // Without input (at the end) this drains the resampler.
        anzahl = swr_convert(m_wandler, m_gewandelt->data, platz, anzahl ? ein.data() : nullptr, anzahl);
        if (anzahl < 0)
            return fehlerAus(anzahl);
        for (quint32 c = 0; c < m_format.kanaele; ++c)
            ebenen[c] = m_gewandelt->data[c];
    } else {
        for (quint32 c = 0; c < m_format.kanaele; ++c)
            ebenen[c] = const_cast<float*>(puffer.kanal(c));
    }
    if (anzahl > 0 && av_audio_fifo_write(m_fifo, ebenen.data(), anzahl) < anzahl)
        return fehlerAus(QStringLiteral("kein Speicher"));
    return std::nullopt;
}

std::optional<AudioDateiSchreiber::Fehler> FfmpegAacSchreiber::rahmenKodieren(bool rest)
{
    while (av_audio_fifo_size(m_fifo) >= rahmenGroesse || (rest && av_audio_fifo_size(m_fifo) > 0)) {
        const int anzahl = std::min(av_audio_fifo_size(m_fifo), rahmenGroesse);
        if (const int status = av_frame_make_writable(m_rahmen); status < 0)
            return fehlerAus(status);
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_rahmen->data), anzahl) < anzahl)
            return fehlerAus(QStringLiteral("FIFO leer"));
        m_rahmen->nb_samples = anzahl;
        m_rahmen->pts = m_pts;
        m_pts += anzahl;
        if (auto fehler = senden(m_rahmen))
            return fehler;
    }
    return std::nullopt;
}

std::optional<AudioDateiSchreiber::Fehler> FfmpegAacSchreiber::senden(AVFrame* rahmen)
{
    int status = avcodec_send_frame(m_kodierer, rahmen);
    if (status < 0)
        return fehlerAus(status);
    while ((status = avcodec_receive_packet(m_kodierer, m_paket)) >= 0) {
        av_packet_rescale_ts(m_paket, m_kodierer->time_base, m_strom->time_base);
        m_paket->stream_index = m_strom->index;
        status = ausgabeFehler(m_ausgabe, av_interleaved_write_frame(m_ausgabe, m_paket));
        if (status < 0)
            return fehlerAus(status);
        // Each packet is flushed, and the muxer writes whole fragments: all that is out is whole.
        m_ganzBis = avio_tell(m_ausgabe->pb);
    }
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
        return std::nullopt;
    return fehlerAus(status);
}
