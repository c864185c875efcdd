#pragma once

#include "audio/EingabeEinheit.h"
#include "audio/EingabeMotor.h"

#include <QAudioDevice>
#include <QThread>

#include <memory>

class QAudioSource;
class QtTapSenke;
class PulseVerbindung;

// The fallback capture path on Qt Multimedia's QAudioSource, which runs on its own tap thread and
// writes into a QtTapSenke there. Qt 6.4 neither reports device changes nor a vanished device
// (it just stops delivering), so the configuration observer listens to the sound server for the
// source being recorded. The engine is also the unit a chosen microphone is assigned to: the
// device is looked up among Qt's inputs by its source name. Main thread except the tap.
class QtEingabeMotor final : public EingabeMotor, public EingabeEinheit {
public:
    QtEingabeMotor();
    ~QtEingabeMotor() override;

    AudioFormat eingabeFormat() const override;
    AudioFormat ausgabeFormat() const override { return eingabeFormat(); }
    std::optional<double> streamAbtastrate() const override;
    EingabeEinheit* eingabeEinheit() override { return this; }
    void tapInstallieren(quint32 frames, const AudioFormat& format,
                         std::function<void(const PufferRef&)> block) override;
    void tapEntfernen() override;
    void vorbereiten() override {}
    std::optional<EngineStartFehler> starten() override;
    void stoppen() override;
    void setKonfigurationsBeobachter(std::function<void()> beobachter) override;

    qint32 geraetSetzen(quint32 geraet) override;
    std::optional<quint32> geraetLesen() const override { return m_geraet; }

private:
    QAudioDevice geraet() const;
    void aufTapThread(const std::function<void()>& arbeit);
    void konfigurationGeaendert();

    PulseVerbindung& m_verbindung;
    QThread m_tapThread;
    QObject* m_arbeiter;
    // On the tap thread.
    QAudioSource* m_quelle = nullptr;
    QtTapSenke* m_tap = nullptr;

    quint32 m_tapFrames = 0;
    AudioFormat m_tapFormat;
    std::function<void(const PufferRef&)> m_tapBlock;
    quint32 m_geraet = keinGeraet;
    QString m_geraetName;
    std::function<void()> m_beobachter;
    quint64 m_beobachtung = 0;
    std::shared_ptr<int> m_lebt = std::make_shared<int>(0);
};
