#pragma once

#include "audio/HALEinheit.h"

#include <QString>

#include <vector>

#include <pulse/channelmap.h>
#include <pulse/def.h>
#include <pulse/mainloop-api.h>
#include <pulse/sample.h>
#include <pulse/stream.h>

#include <optional>

class PulseVerbindung;

// The own input path on the sound server: one record stream, connected corked to the chosen
// source at its own rate in float samples (at most two channels, taken 1:1 from the source's
// first channels), never moved to another source (when its source or the server goes, the stream
// ends and the listener reports it). The read callback runs on the connection's thread, collects
// what the server sends into blocks of at least the box's minimum (2048 frames) and hands those to
// the box, at most the maximum frame count each; it takes no lock of ours and allocates nothing. A
// source that runs at a low latency for another program sends a few milliseconds at a time:
// handed on one by one, each would wake the delivery queue.
//
// A wind-down counts samples, not answers: it ends once the stream has delivered what its source
// made up to the stop (the time since the start, less the stream's own gap), or sends as it
// records again after the stop. The server may answer a question before it sends what it holds
// for the stream (a busy or stalled server has a queue of it), so an answer says nothing about
// what is still on its way.
class PulseHALEinheit final : public HALEinheit {
public:
    // Null when the sound server cannot be reached.
    static std::unique_ptr<HALEinheit> anlegen();
    ~PulseHALEinheit() override;

    qint32 geraetSetzen(quint32 geraet) override;
    std::optional<quint32> geraetLesen() const override { return m_geraet; }
    tl::expected<quint32, qint32> standardEingabe() override;
    tl::expected<AudioFormat, qint32> hardwareFormatLesen() override;
    qint32 clientFormatSetzen(const AudioFormat& format) override;
    qint32 kanalkarteSetzen(const std::vector<quint32>& karte) override;
    qint32 eingabeRueckrufSetzen(std::shared_ptr<HALKaestchen> kaestchen) override;
    qint32 maximumFramesSetzen(quint32 frames) override;
    qint32 initialisieren() override;
    void deinitialisieren() override;
    qint32 starten() override;
    void stoppen() override;
    void ausklingen(std::function<void()> fertig) override;
    double fehlzeit() const override;
    double seitStart() const override;
    void lauschen(quint32 geraet, std::function<void()> aenderung) override;
    void lauschenBeenden() override;

private:
    explicit PulseHALEinheit(PulseVerbindung& verbindung);
    static void lesenRueckruf(pa_stream* strom, size_t, void* selbst);
    static void stromZustand(pa_stream* strom, void* selbst);
    static void ausgesetztGeaendert(pa_stream* strom, void* selbst);
    static void ruheAbgelaufen(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* selbst);
    // Under the loop lock: whether the wind-down has what it waits for; ends it then.
    void ausklangPruefen();
    // Under the loop lock: the stream has delivered what it owed (`restLesen` false: what came after
    // that stays unread), or is gone; the rest goes to the box, then `fertig`.
    void ausklangBeenden(bool restLesen = true);
    // Under the loop lock: `frames` read at `jetzt`; the stream's gap measured anew.
    void rueckstandNehmen(pa_usec_t jetzt, quint64 frames);
    void weckerStellen(pa_usec_t wann);
    void weckerLoesen();
    // Under the loop lock: collects everything readable, hands full blocks to the box.
    void lesen();
    void sammeln(const float* proben, quint32 frames);
    // Hands what is collected to the box (at stop, however little it is).
    void weitergeben();
    qint32 korken(bool zu);

    PulseVerbindung& m_verbindung;
    quint32 m_geraet = keinGeraet;
    QString m_geraetName;
    std::vector<int> m_quellPositionen;
    pa_sample_spec m_spec{};
    pa_channel_map m_karte{};
    bool m_ohneUmmischen = false;
    pa_buffer_attr m_puffer{};
    quint32 m_maxFrames = 4096;
    // Interleaved frames collected for the box; room for `m_maxFrames`, made before the stream runs.
    std::vector<float> m_sammlung;
    quint32 m_gesammelt = 0;
    std::shared_ptr<HALKaestchen> m_kaestchen;
    pa_stream* m_strom = nullptr;
    // The stream has been corked for good; nothing more is read.
    bool m_gekorkt = false;
    // A wind-down under way, whom to tell once it is done, and the moment of the stop it was asked
    // for (kept afterwards: the stream's running time ends there); whether the source was suspended
    // at the stop or since, and whether the stream sends as it records again after the stop. While
    // the source is suspended, the timer that ends it once the stream stayed quiet.
    bool m_ausklingend = false;
    std::function<void()> m_ausklang;
    std::optional<pa_usec_t> m_ausklangStopp;
    bool m_ausklangAusgesetzt = false;
    bool m_ausklangLebt = false;
    pa_time_event* m_ruheWecker = nullptr;
    // When the stream started, the frames read since, and when the last came (pa_rtclock_now).
    pa_usec_t m_beginn = 0;
    quint64 m_gelesen = 0;
    pa_usec_t m_letzteDaten = 0;
    // Since when the source is suspended.
    std::optional<pa_usec_t> m_ausgesetztSeit;
    // The stream's gap (s): the least of the time since the start less what came, since its last
    // pause; what it never made, as the stream shows it.
    std::optional<double> m_rueckstand;
    quint64 m_beobachtung = 0;
};
