/*
 * Forwards each engine call to the shared Whisper engine, the cloud client or the speech-model
 * status, and keeps no state of its own. Both transcriptions are coroutines that hold the started
 * task as a local until its result is there.
 */
#include "diktat/DiktatMotoren.h"

#include "audio/AppleModellStatus.h"
#include "audio/CloudTranscriber.h"
#include "audio/WhisperMac.h"

namespace {

class SystemMotoren final : public DiktatMotoren {
public:
    bool whisperBereit() override { return WhisperMac::shared().istBereit(); }
    void whisperLaden() override { WhisperMac::shared().ladenFallsNoetig(); }
    std::optional<QString> whisperLadefehler() override
    {
        const WhisperMac& w = WhisperMac::shared();
        const std::optional<WhisperFehler>& fehler = w.lastLoadError() ? w.lastLoadError() : w.letzterFehlschlag();
        if (!fehler)
            return std::nullopt;
        // Domain `X`, code 5 and description `y` become `X 5: y`.
        return fehler->domaene + u' ' + QString::number(fehler->code) + QStringLiteral(": ") + fehler->beschreibung;
    }
    QCoro::Task<std::optional<QString>> whisperTranskribiere(QString datei, QString sprache,
                                                             double fristOhneFortschrittSekunden, Abbruch abbruch,
                                                             std::function<void(double)> fortschritt) override
    {
        // The parameters are taken by value, so they live in the coroutine's frame across the
        // wait; `fortschritt` is moved on because nothing here needs it again.
        auto lauf = WhisperMac::shared().transkribiere(datei, sprache, fristOhneFortschrittSekunden, abbruch,
                                                       std::move(fortschritt));
        co_return co_await lauf;
    }
    QCoro::Task<tl::expected<QString, CloudTranscriberError>>
    cloudTranskribiere(QString datei, QString sprache, Abbruch abbruch,
                       std::shared_ptr<HttpAufruf::Netzwarten> netzwarten) override
    {
        auto lauf = CloudTranscriber::transkribiere(datei, sprache, std::nullopt, abbruch, nullptr, netzwarten);
        co_return co_await lauf;
    }
    void sprachmodellPruefen() override { AppleModellStatus::shared().pruefen(); }
};

} // namespace

DiktatMotoren& DiktatMotoren::system()
{
    // Built on the first call and shared by every later one, so the reference stays valid until
    // the program exits.
    static SystemMotoren motoren;
    return motoren;
}
