#pragma once

#include "audio/AudioPuffer.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>

// The tap of the fallback engine: Qt Multimedia writes the captured interleaved float samples
// into this device on the tap thread; it cuts them into planar buffers of `frames` frames and
// hands each full one to the block. Lives and is used only on the tap thread.
class QtTapSenke final : public QIODevice {
public:
    QtTapSenke(quint32 frames, const AudioFormat& format, std::function<void(const PufferRef&)> block);

    // Hands on a partly filled buffer, then no further buffer goes out.
    void abklemmen();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* daten, qint64 laenge) override;

private:
    void rahmenAnhaengen(const float* rahmen);
    void ausliefern();

    const quint32 m_frames;
    const AudioFormat m_format;
    std::function<void(const PufferRef&)> m_block;
    std::shared_ptr<AudioPuffer> m_laufend;
    QByteArray m_rest; // a frame cut between two writes
};
