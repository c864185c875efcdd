#pragma once

#include "audio/SprachErkenner.h"
#include "audio/linux/WhisperSprachpaket.h"
#include "audio/linux/WhisperStromSitzung.h"

#include <memory>

// The on-device recogniser of this machine: whisper.cpp in streaming sessions over the shared
// speech model of WhisperSprachpaket. Supported are whisper.cpp's languages, each as the BCP 47
// tags of its regions (the likely region first, then the regions ICU has data for), the language
// alone when ICU knows no region.
class WhisperStromErkenner final : public SprachErkenner {
public:
    struct Umgebung {
        WhisperSprachpaket::Umgebung paket = WhisperSprachpaket::Umgebung::system();
        WhisperStromSitzung::Takt takt;
    };

    WhisperStromErkenner();
    explicit WhisperStromErkenner(Umgebung umgebung);

    bool verfuegbar() const override { return true; }
    QCoro::Task<QStringList> unterstuetzteSprachen() override;
    std::optional<AudioFormat> besteAudioFormat() const override { return AudioFormat::sprache(); }
    std::unique_ptr<ErkennerSitzung> sitzung(const QString& tag) override;
    SprachInventar& inventar() override { return *m_paket; }

    WhisperSprachpaket& paket() { return *m_paket; }

    // The tags, computed once.
    static const QStringList& sprachListe();

private:
    Umgebung m_umgebung;
    std::shared_ptr<WhisperSprachpaket> m_paket;
};
