#pragma once

#include "grund/Abbruch.h"
#include "politur/LokaleSitzung.h"
#include "politur/Modellantwort.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <tl/expected.hpp>

class Uhr;

// The on-device language model as the polish sees it. On Linux it is a language-model server on the
// user's own machine (llama-server, Ollama, LM Studio) that speaks the OpenAI chat interface; its
// address and model are settings. One shared instance (`LocalPolishService::modell`), on the main
// thread.
//
// Availability is a cached state: reading it never waits on the network. The implementation
// refreshes it in the background (at start, every 30 s, after a failed request and when the
// settings change) and signals every change.
class Sprachmodell : public QObject {
    Q_OBJECT
    Q_PROPERTY(Verfuegbarkeit verfuegbarkeit READ verfuegbarkeit NOTIFY verfuegbarkeitGeaendert)
public:
    enum class Verfuegbarkeit : quint8 {
        verfuegbar,
        ungeprueft,         // an address is set; its first check has not answered yet
        keineAdresse,       // no server set: the usual state, nothing is ever sent
        adresseUnzulaessig, // neither https nor http on this machine
        nichtErreichbar,    // nothing took the connection, or it dropped
        antwortetNicht,     // the server took the request but did not answer within the check's limit
        schluesselVerlangt, // the server wants a key (401, 403); the client sends none
        laedt,              // the server is still loading its model
        keinModell,         // the server offers no model
        modellUnbekannt,    // the chosen model is not among the server's
        keinOpenAIServer,   // something answers, but not the OpenAI interface
    };
    Q_ENUM(Verfuegbarkeit)

    // Why one request gave no text.
    struct Fehler {
        enum class Art : quint8 {
            nichtVerfuegbar, // nothing was sent
            keineVerbindung, // nothing listens at the address
            netz,            // no answer, or it broke off
            abgebrochen,     // the caller's token
            status,          // an HTTP error status
            antwort,         // an answer not in the OpenAI shape
            zuGross,         // an answer past the cap
            umleitung,       // a redirect not followed: away from this machine, or one after another
        };
        Art art = Art::netz;
        int status = 0;
        QString text; // for the log
    };
    using Antwort = tl::expected<Modellantwort, Fehler>;

    using QObject::QObject;
    ~Sprachmodell() override = default;

    virtual Verfuegbarkeit verfuegbarkeit() const = 0;
    // The model the requests name (the chosen one, else the server's first); empty while unknown.
    virtual QString modellName() const = 0;
    // One request: the session as system message and example turns, then `prompt` as the user's
    // message. The answer's text as the model wrote it, and why it stopped.
    virtual QCoro::Task<Antwort> antworten(LocalPolishService::Sitzung sitzung, QString prompt,
                                           LocalPolishService::Optionen optionen, Abbruch abbruch) = 0;
    // A one-token request on the session, so the server has its prefix ready; nobody awaits it.
    virtual void vorwaermen(const LocalPolishService::Sitzung& sitzung) = 0;
    // Refreshes the availability in the background now.
    virtual void pruefen() = 0;
    // Asks the server now (or waits for the check already under way) and returns once it has
    // answered, within the check's own limit; at once when no server is set. Ends early with the
    // token.
    virtual QCoro::Task<> nachpruefen(Abbruch abbruch) = 0;
    // The clock of the polish's time limits.
    virtual Uhr& uhr() = 0;

Q_SIGNALS:
    void verfuegbarkeitGeaendert();
    // A check has answered, whether or not the state changed; or there is nothing left to check.
    void geprueft();
};
