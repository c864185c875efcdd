#pragma once

#include "grund/Keychain.h"

#include <QString>

// The vocabulary sync's WebDAV password in the keychain, bound to what it was entered for: the
// origin of the folder's address (scheme, host, port) and the user name. It is handed out only for
// those; for any other server or user it counts as none, so a password can never travel to a
// server it was not typed for, whatever the settings say meanwhile. An entry from before the
// binding (the bare password) belongs to the address and user stored in the settings when it is
// first read from an open keyring, and is rewritten in the bound form then.
namespace WebDavPasswort {

struct Bindung {
    QString ursprung; // Basisadresse::ursprung of the folder's address
    QString benutzer;

    friend bool operator==(const Bindung&, const Bindung&) = default;
};

Bindung bindung(const QString& adresse, const QString& benutzer);

// The password for this folder address and user: ok with it, nichtGefunden when none is stored or
// the stored one belongs elsewhere, and otherwise the store's reason for not saying.
Keychain::Abfrage fuer(const QString& adresse, const QString& benutzer);
// What is stored, for whichever server: `status` as for Keychain::abfragen.
struct Eintrag {
    TresorStatus status = TresorStatus::nichtGefunden;
    std::optional<Bindung> fuer;
    std::optional<QString> passwort;
};
Eintrag lesen();
// The text the keychain holds for `passwort` typed for this folder and user.
QString gebunden(const QString& passwort, const Bindung& fuer);

} // namespace WebDavPasswort
