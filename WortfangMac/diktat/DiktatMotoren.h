#pragma once

#include "audio/CloudTranscriberError.h"
#include "grund/Abbruch.h"
#include "grund/HttpAufruf.h"

#include <QCoroTask>
#include <QString>

#include <tl/expected.hpp>

#include <functional>
#include <memory>
#include <optional>

// The recognition engines a finished recording can go to besides the on-device run: the local
// Whisper model and the cloud service with the user's key; and the speech-model check at launch.
// The application uses the shared Whisper engine and the cloud client (`system()`); tests put
// scripted engines in. Main thread.
class DiktatMotoren {
public:
    virtual ~DiktatMotoren() = default;

    virtual bool whisperBereit() = 0;
    // Starts loading the chosen model unless it loads or is loaded; does not wait.
    virtual void whisperLaden() = 0;
    // The error of the last load attempt, else of the last real load failure, as text.
    virtual std::optional<QString> whisperLadefehler() = 0;
    // The transcript (possibly empty), or none when the model is not ready, fails, goes
    // `fristOhneFortschrittSekunden` without moving on, or `abbruch` stops it (the engine then
    // stops within one of its steps). `fortschritt` hears how far the run has come (0 to 1).
    virtual QCoro::Task<std::optional<QString>> whisperTranskribiere(QString datei, QString sprache,
                                                                     double fristOhneFortschrittSekunden,
                                                                     Abbruch abbruch,
                                                                     std::function<void(double)> fortschritt) = 0;
    // The cloud transcript with the deadline the client sets itself; its time on the network is
    // added to `netzwarten`.
    virtual QCoro::Task<tl::expected<QString, CloudTranscriberError>>
    cloudTranskribiere(QString datei, QString sprache, Abbruch abbruch,
                       std::shared_ptr<HttpAufruf::Netzwarten> netzwarten) = 0;
    // Checks the on-device speech model of the dictation language (the status shown in settings).
    virtual void sprachmodellPruefen() = 0;

    static DiktatMotoren& system();
};
