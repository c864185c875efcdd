/*
 * Turns writes of varying length into buffers of m_frames frames. writeData cuts the bytes into
 * whole frames, rahmenAnhaengen spreads each over the channels of the current buffer, and
 * ausliefern passes that on once it is full or the tap is removed.
 */
#include "audio/linux/QtTapSenke.h"

#include <cstring>

QtTapSenke::QtTapSenke(quint32 frames, const AudioFormat& format, std::function<void(const PufferRef&)> block)
    : m_frames(std::max<quint32>(frames, 1))
    , m_format(format)
    , m_block(std::move(block))
{
    m_rest.reserve(qsizetype(sizeof(float) * format.kanaele));
}

void QtTapSenke::abklemmen()
{
    // Has to come before the block is cleared, which ausliefern needs. The bytes of an unfinished
    // frame are not handed on.
    if (m_laufend && m_laufend->laenge() > 0)
        ausliefern();
    m_block = nullptr;
    m_laufend.reset();
}

qint64 QtTapSenke::writeData(const char* daten, qint64 laenge)
{
    const qsizetype rahmenBytes = qsizetype(sizeof(float) * m_format.kanaele);
    if (rahmenBytes == 0 || !m_block)
        return laenge;
    qint64 gelesen = 0;
    alignas(float) char rahmen[sizeof(float) * 64];
    const bool passt = rahmenBytes <= qsizetype(sizeof(rahmen));
    if (!passt)
        return laenge;
    // With stereo a frame is 8 bytes: after 3 kept bytes, a write of 20 gives 5 to complete that
    // frame and 8 for another, and leaves 7 for the next write.
    if (!m_rest.isEmpty()) {
        const qint64 fehlt = std::min<qint64>(rahmenBytes - m_rest.size(), laenge);
        m_rest.append(daten, qsizetype(fehlt));
        gelesen += fehlt;
        if (m_rest.size() < rahmenBytes)
            return laenge;
        std::memcpy(rahmen, m_rest.constData(), size_t(rahmenBytes));
        rahmenAnhaengen(reinterpret_cast<const float*>(rahmen));
        m_rest.clear();
    }
    while (laenge - gelesen >= rahmenBytes) {
        std::memcpy(rahmen, daten + gelesen, size_t(rahmenBytes));
        rahmenAnhaengen(reinterpret_cast<const float*>(rahmen));
        gelesen += rahmenBytes;
    }
    if (gelesen < laenge)
        m_rest.append(daten + gelesen, qsizetype(laenge - gelesen));
    return laenge;
}

void QtTapSenke::rahmenAnhaengen(const float* rahmen)
{
    if (!m_laufend) {
        auto neu = AudioPuffer::anlegen(m_format, m_frames);
        if (!neu)
            return;
        m_laufend = std::make_shared<AudioPuffer>(std::move(*neu));
    }
    const quint32 stelle = m_laufend->laenge();
    for (quint32 k = 0; k < m_format.kanaele; ++k)
        m_laufend->kanal(k)[stelle] = rahmen[k];
    m_laufend->setLaenge(stelle + 1);
    if (m_laufend->laenge() == m_frames)
        ausliefern();
}

void QtTapSenke::ausliefern()
{
    // Moved out before the call, so the next frame starts a new buffer and the one handed over is
    // not written again.
    const PufferRef fertig = std::move(m_laufend);
    m_laufend.reset();
    if (m_block)
        m_block(fertig);
}
