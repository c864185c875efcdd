#pragma once

#include "grund/HttpAufruf.h"
#include "politur/Antwortpruefung.h"
#include "politur/ChatGPTError.h"
#include "politur/ChatGPTStreamAntwort.h"
#include "politur/CleanupError.h"

#include <QString>

#include <tl/expected.hpp>

#include <variant>

// The time limit of a race ran out before the work ended.
struct Zeitueberschreitung {
    // It ran out while the model's answer was being checked: the network had answered in time.
    bool beiPruefung = false;
    friend bool operator==(const Zeitueberschreitung&, const Zeitueberschreitung&) = default;
};
// The caller cancelled (a discard, a new run): not a failure of the service.
struct Abgebrochen {
    friend bool operator==(const Abgebrochen&, const Abgebrochen&) = default;
};
// No answer came: refused, dropped, timed out, TLS. `text` is for the log and holds no secret.
struct Verbindungsfehler {
    QString text;
    Netzursache::Art ursache = Netzursache::Art::keineVerbindung; // what the user is told
    friend bool operator==(const Verbindungsfehler&, const Verbindungsfehler&) = default;
};
// Anything else that ends a request: an unreadable 200 answer, a refused redirect, an answer past
// its cap. `text` is for the log; `art` names the two the user is told as what they are.
struct AndererFehler {
    enum class Art : quint8 {
        sonst,
        zuGross,   // the service answered with more than the client reads
        umleitung, // the service sent the request on to an address it may not go to; not followed
    };
    QString text;
    Art art = Art::sonst;
    friend bool operator==(const AndererFehler&, const AndererFehler&) = default;
};

// An answer the check turned down for a reason of its own (cut off, far too long, a fact lost or
// changed): the model was asked and failed, so nothing is retried; the dispatch polishes by
// the rules. A blank answer and a meta answer keep their own failures.
struct VerworfeneAntwort {
    Antwortpruefung::Mangel mangel = Antwortpruefung::Mangel::abgeschnitten;
    QString grund; // for the log, without a word of the text
    friend bool operator==(const VerworfeneAntwort&, const VerworfeneAntwort&) = default;
};

// Every way a request to a language-model service can end without a text. The routes, the edit
// and the trial run turn it into their messages (`CleanupService::fehlerText`).
using KIFehler = std::variant<CleanupError, ChatGPTError, ChatGPTStreamAntwort::Fehler, Zeitueberschreitung,
                              Abgebrochen, Verbindungsfehler, AndererFehler, VerworfeneAntwort>;

template <typename T>
using KIErgebnis = tl::expected<T, KIFehler>;

// A failure of the outside-request kit in these terms: no answer is a connection failure, the
// caller's token a cancellation, a refused redirect or an oversized answer anything else.
KIFehler alsKIFehler(const HttpAufruf::Fehler& fehler);
// The failure as one log fragment (no secret in it).
QString protokollText(const KIFehler& fehler);
