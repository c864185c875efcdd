#pragma once

#include "grund/GeteilterLauf.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// Hands the ChatGPT client a valid access token and the account id, renewing the token with the
// stored refresh token when it expires within 60 s or the backend refused it. A final rejection of
// the refresh token (400 to 403) ends the login: the four accounts are deleted and the login state
// says so. Keeps no token of its own: the login's accounts (ChatGPTAnmeldedaten) are its only
// state. One shared instance, main thread; concurrent callers share one renewal.
class ChatGPTTokenProvider {
public:
    struct Zugang {
        QString token;
        QString konto; // may be empty
        friend bool operator==(const Zugang&, const Zugang&) = default;
    };

    static ChatGPTTokenProvider& shared();

    // The pair for the next request; none without a login or when a needed renewal failed.
    QCoro::Task<std::optional<Zugang>> gueltigesToken();
    // Renews now, whatever the stored expiry; none when that fails.
    QCoro::Task<std::optional<Zugang>> erneuern();

private:
    ChatGPTTokenProvider() = default;
    static QCoro::Task<std::optional<Zugang>> erneuerungAusfuehren();

    GeteilterLauf<std::optional<Zugang>> m_erneuerung;
};
