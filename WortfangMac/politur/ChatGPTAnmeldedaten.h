#pragma once

#include "politur/ChatGPTAuth.h"

#include <QCoroTask>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// The ChatGPT login's four keychain accounts, and a disconnect that holds before they are gone.
// A disconnect (the user's, or a refresh the token endpoint finally refused) is a setting first:
// from then on the tokens are never used, however long a locked keyring keeps them, and they are
// removed as soon as the keychain confirms it (at once, or at a later start or visit of the
// settings). Only a new login that reads back from the keychain ends it. Writes and removals of the
// tokens never overlap, and a removal never takes the tokens of a login stored after it began.
//
// One shared instance; its tasks run on the main thread and ask the keychain on a thread of their
// own. The statics may run anywhere.
class ChatGPTAnmeldedaten {
public:
    enum class Stand {
        verbunden,
        getrennt,
        unbekannt, // the keychain cannot say (locked, gone, silent)
    };
    enum class Anlass { anmeldung, erneuerung };

    static ChatGPTAnmeldedaten& shared();
    static QStringList konten();

    static Stand stand();
    // The refresh token; empty without a usable login.
    static QString erneuerungsToken();

    // Stores the four accounts in their order. True when the refresh token reads back from the
    // keychain; a login then ends an earlier disconnect. A renewal stores nothing once the user
    // has disconnected.
    QCoro::Task<bool> sichern(ChatGPTAuth::TokenAntwort antwort, QString kontoId, Anlass anlass);
    // Holds at once; true when the keychain confirms that the tokens are gone.
    QCoro::Task<bool> trennen();
    // Removes what an earlier disconnect left; true when nothing is left to remove.
    QCoro::Task<bool> aufraeumen();

private:
    ChatGPTAnmeldedaten() = default;

    QMutex m_sperre;
    std::atomic<quint64> m_anmeldungen{0};
};
