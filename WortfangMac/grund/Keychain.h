#pragma once

#include "grund/GeheimTresor.h"

#include <QString>
#include <QStringList>

#include <optional>

// The user's secrets (API keys, login tokens), only in the platform's secret store under the
// service "de.lorvanke.tondeck". Synchronous, stateless, callable from any thread. Values are
// never logged: each one read or stored is masked in every log line (DiagnoseLog); failed writes
// log the numeric status.
namespace Keychain {

inline QString dienst()
{
    return QStringLiteral("de.lorvanke.tondeck");
}
inline QString cloudKonto()
{
    return QStringLiteral("cloud-asr-api-key");
}
inline QString cleanupKonto()
{
    return QStringLiteral("cleanup-api-key");
}
inline QString chatgptZugangKonto()
{
    return QStringLiteral("chatgpt-access-token");
}
inline QString chatgptErneuerungKonto()
{
    return QStringLiteral("chatgpt-refresh-token");
}
inline QString chatgptAblaufKonto()
{
    return QStringLiteral("chatgpt-token-expiry");
}
inline QString chatgptKontoIdKonto()
{
    return QStringLiteral("chatgpt-account-id");
}
// The password of the vocabulary sync's WebDAV folder.
inline QString webdavKonto()
{
    return QStringLiteral("webdav-passwort");
}

// What the store answered for an account: the text (ok), that it holds none (nichtGefunden), or
// why it cannot say (locked, no store, refused, no answer in time, not UTF-8: abgelehnt). Only
// nichtGefunden means absent; a locked keyring is never an empty one.
struct Abfrage {
    TresorStatus status = TresorStatus::nichtGefunden;
    std::optional<QString> wert;

    bool fehlt() const { return status == TresorStatus::nichtGefunden; }
    bool unbekannt() const { return status != TresorStatus::ok && status != TresorStatus::nichtGefunden; }
};
Abfrage abfragen(const QString& konto);
// The stored text; none when absent, unreadable, or not UTF-8.
std::optional<QString> lesen(const QString& konto);
// Trims the value; an empty value deletes the item instead. The store's answer to the write.
TresorStatus speichern(const QString& wert, const QString& konto);
// Stores the value exactly as given (a password may begin or end with a blank); an empty value
// deletes the item instead.
TresorStatus speichernWieGegeben(const QString& wert, const QString& konto);
// What the store answered: ok or nichtGefunden when it says the item is gone. Whoever must know
// that it is gone reads back with `nachschauen`.
TresorStatus loeschen(const QString& konto);
// Asks the store itself, past what is kept in memory, whether it holds the account: ok,
// nichtGefunden, or why it cannot say (locked, no store, refused, no answer in time).
TresorStatus nachschauen(const QString& konto);
// A write or removal that counts only once the store itself confirms it. Made on a thread marked
// with TresorAnlass::nutzer, it may show the keyring's unlock prompt and waits for the person.
enum class Bestaetigung {
    erledigt,
    nichtErreichbar,    // locked, gone, silent or refusing: nothing is claimed
    nichtUebernommen,   // the store answered, and still holds what was there before
    keinSchluesselbund, // there is no keyring to take it, and none was made: nothing stored
};
// Stores `wert` exactly as given (empty: removes it) and reads it back from the store itself.
Bestaetigung sichernBestaetigt(const QString& wert, const QString& konto);
// Deletes every one of `konten`; done only when the store itself then says none is there.
Bestaetigung loeschenBestaetigt(const QStringList& konten);
// Moves the legacy plain setting "apiKey" into "cleanup-api-key" (an existing secret wins; while
// the store cannot say whether one exists, nothing moves).
void migrieren();
// "chatgpt-token-expiry" (or that text given) as a number (C locale, whole text); 0 when absent or
// not a number.
double chatgptAblauf(const std::optional<QString>& text = lesen(chatgptAblaufKonto()));

// The store in use: the Secret Service (what it answered kept in memory) unless a test put its own
// in place.
GeheimTresor& tresor();
// Forgets what the Secret Service answered (a key was changed outside this process's writes).
void vergessen();
// Reads these accounts once so later reads need not wait on the store; for a background thread at
// start-up. A locked keyring may show its unlock prompt for it, once per process.
void vorlesen(const QStringList& konten);
// Whether reading these accounts waits on nothing: each was read before (or a test's store is in
// place). Then a caller on the main thread may read them there rather than on a worker.
bool ohneWarten(const QStringList& konten);

// Replaces the store for the lifetime of this object (tests only).
class TresorErsatz {
public:
    explicit TresorErsatz(GeheimTresor& ersatz);
    ~TresorErsatz();
    TresorErsatz(const TresorErsatz&) = delete;
    TresorErsatz& operator=(const TresorErsatz&) = delete;

private:
    GeheimTresor* m_vorher;
};

} // namespace Keychain
