/*
 * Connects the dictation controller's microphone interface to the sound server. Device questions
 * go straight to `MacAudio`, while the server's state and the right to record come from the shared
 * `PulseVerbindung`. The object holds no state of its own.
 */
#include "diktat/Mikrofonzugang.h"

#include "audio/AudioSource.h"
#include "audio/MacAudio.h"
#include "audio/linux/PulseVerbindung.h"

#include <pulse/error.h>

namespace {

class SystemMikrofonzugang final : public Mikrofonzugang {
public:
    QList<MacAudioGeraet> eingabeGeraete() override { return MacAudio::eingabeGeraete(); }
    std::optional<MacAudioGeraet> geraet(const QString& uid) override { return MacAudio::geraet(uid); }
    std::optional<MacAudioGeraet> standardEingabe() override { return MacAudio::standardEingabe(); }
    std::optional<MacAudioGeraet> eingebautesMikrofon() override { return MacAudio::eingebautesMikrofon(); }
    std::optional<MacAudioGeraet> rueckfallGeraet(const QSet<QString>& ueberspringen) override
    {
        return MacAudio::rueckfallGeraet(ueberspringen);
    }
    std::optional<double> nominaleAbtastrate(quint32 id) override { return MacAudio::nominaleAbtastrate(id); }
    bool eingabegeraetSetzen(const std::optional<QString>& uid, AudioSource& quelle) override
    {
        return MacAudio::eingabegeraetSetzen(uid, quelle);
    }
    void geraeteBeobachten(std::function<void()> handler) override { MacAudio::geraeteBeobachten(std::move(handler)); }
    // The caller owns the new source.
    std::unique_ptr<AudioSource> quelleAnlegen() override { return std::make_unique<AudioSource>(); }
    Tonserverlage tonserverLage() override
    {
        using Zustand = PulseVerbindung::Zustand;
        // One reading fills all the fields below, so state, session number and answer ages belong
        // together.
        const PulseVerbindung::Lage lage = PulseVerbindung::geteilt().lage();
        // Whatever is neither `antwortet` nor `antwortetNicht` counts as `weg`.
        const Tonserverlage::Zustand zustand = lage.zustand == Zustand::antwortet ? Tonserverlage::Zustand::antwortet
                                               : lage.zustand == Zustand::antwortetNicht
                                                   ? Tonserverlage::Zustand::antwortetNicht
                                                   : Tonserverlage::Zustand::weg;
        return Tonserverlage{zustand, lage.sitzung, lage.antwortAlter, lage.antwortKamVor};
    }
    Erlaubnis erlaubnis() override
    {
        // There is no microphone permission outside sandboxes; only a server that turns this
        // process away counts as a refusal. Asked under the connection's lock like every other
        // use of it: a connect begun beside one still under way on another thread makes libpulse
        // abort the program.
        PulseVerbindung& verbindung = PulseVerbindung::geteilt();
        // Held until the function returns, so it covers both the connection attempt and the status
        // it reports.
        PulseVerbindung::Sperre sperre(verbindung);
        int status = 0;
        // Both conditions are needed: a server that is down or fails for another reason still
        // yields `erlaubt`, and its absence shows in `tonserverLage` instead. `nichtBestimmt` is
        // never returned here.
        if (!verbindung.bereit(&status) && status == PA_ERR_ACCESS)
            return Erlaubnis::verweigert;
        return Erlaubnis::erlaubt;
    }
    // With no permission to ask for, this finishes at once and shows no prompt.
    QCoro::Task<> erlaubnisAnfragen() override { co_return; }
};

} // namespace

Mikrofonzugang& Mikrofonzugang::system()
{
    // Created at the first call and shared by all later callers, who get a reference and must not
    // delete it.
    static SystemMikrofonzugang zugang;
    return zugang;
}
