#pragma once

#include "grund/GeheimTresor.h"

#include <chrono>

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret's
// synchronous calls. Items carry the attributes "service" and "account" and land in the default
// collection. A call that does not finish within the time limit (a locked keyring waiting for its
// password prompt) is cancelled and reported as `gesperrt`; there is never a plain-text fallback.
class SecretServiceTresor final : public GeheimTresor {
public:
    explicit SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit = std::chrono::seconds(3));

    Gelesen lesen(const QString& konto) override;
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override;
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override;
    TresorStatus loeschen(const QString& konto) override;

private:
    TresorStatus speichern(const QString& konto, const QByteArray& daten);

    QByteArray m_dienst;
    std::chrono::milliseconds m_zeitlimit;
};
