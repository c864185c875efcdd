#pragma once

#include "grund/Abbruch.h"
#include "verlauf/WortschatzDatensatz.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>

#include <tl/expected.hpp>

// Where the vocabulary sync keeps its one record: the account check, fetching the record and
// saving it over the version that was fetched. On Linux a WebDAV folder (linux/WebDavWolke); the
// sync's tests use an in-memory double. Used on the main thread; every call can be cancelled
// through its token and then ends with `Fehlerart::abgebrochen`.
class WortschatzWolke {
public:
    // Whether the folder can be used now.
    enum class Konto {
        verfuegbar,
        nichtEingerichtet,      // no folder address set
        nichtAngemeldet,        // the server refused the login
        passwortFehlt,          // a user is set but no password is stored: no login was tried
        schluesselbundGesperrt, // a user is set but the keychain cannot say its password
        ordnerFehlt,            // the folder does not exist on the server
    };

    enum class Fehlerart {
        nichtErreichbar,        // no answer: refused, dropped, timed out
        nichtAngemeldet,        // the login was refused during a fetch or save
        nichtGefunden,          // there is no record yet
        konflikt,               // the record changed on the server since it was fetched
        server,                 // an answer the sync cannot use (a status such as 500 or 507)
        unlesbar,               // the record on the server is no JSON object
        zuGross,                // the record on the server is larger than the sync reads
        umleitung,              // a redirect away from the folder's origin, refused
        unsicher,               // the address is neither https nor http on the loopback address
        schluesselbundGesperrt, // the password cannot be read: the keychain is locked or silent
        zertifikat,             // the server's certificate is not trusted: no connection was made
        abgebrochen,
    };

    struct Fehler {
        Fehlerart art = Fehlerart::server;
        // A German sentence for the user and the log; never holds the password.
        QString beschreibung;
        // konflikt: the record as it is on the server now, when it could be read.
        std::optional<WortschatzDatensatz> serverDatensatz;
    };

    virtual ~WortschatzWolke() = default;

    virtual QCoro::Task<tl::expected<Konto, Fehler>> kontoStatus(Abbruch abbruch) = 0;
    // The record with its version tag; `nichtGefunden` when there is none.
    virtual QCoro::Task<tl::expected<WortschatzDatensatz, Fehler>> holen(Abbruch abbruch) = 0;
    // Saves the record over the version its tag names, or creates it when the tag is empty. A
    // record that changed in the meantime (or, on creation, exists already) is not overwritten:
    // `konflikt`, with the server's record when it could be fetched.
    virtual QCoro::Task<tl::expected<void, Fehler>> sichern(WortschatzDatensatz datensatz, Abbruch abbruch) = 0;
    // The server's clock now, as its latest answer told it; none before one did (or when it does
    // not tell). Every device dates its changes on this one clock, whatever its own says.
    virtual std::optional<QDateTime> serverJetzt() const { return std::nullopt; }
};
