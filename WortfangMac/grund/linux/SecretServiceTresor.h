#pragma once

#include "grund/GeheimTresor.h"

#include <chrono>
#include <functional>
#include <stop_token>

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret's
// synchronous calls. Items carry the attributes "service" and "account" and land in the default
// collection. A call that does not finish within the time limit (a locked keyring waiting for its
// password prompt) is cancelled and reported as `gesperrt`; there is never a plain-text fallback.
class SecretServiceTresor final : public GeheimTresor {
public:
    // Runs on a thread of its own beside each call: waits until the call has ended (`ende`) or the
    // time limit has passed, and answers true when the limit came first, which cancels the call.
    using Frist = std::function<bool(std::stop_token ende)>;

    explicit SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit = std::chrono::seconds(3));
    SecretServiceTresor(QString dienst, Frist frist);

    Gelesen lesen(const QString& konto) override;
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override;
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override;
    TresorStatus loeschen(const QString& konto) override;

private:
    TresorStatus speichern(const QString& konto, const QByteArray& daten);

    QByteArray m_dienst;
    Frist m_frist;
};
