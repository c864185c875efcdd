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
// removed as soon as the keychain confirms it (at once, or when the keyring is unlocked, or at a
// later start). Only a new login that reads back from the keychain ends it.
//
// Each login and each disconnect starts a new `fassung`. What began under an earlier one (a renewal
// waiting for the token endpoint, a removal waiting for its turn) stores, removes and hands out
// nothing after it. Writes and removals of the tokens never overlap.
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

    static ChatGPTAnmeldedaten& shared();
    static QStringList konten();

    static Stand stand();
    // The refresh token; empty without a usable login.
    static QString erneuerungsToken();

    // Counts the logins and disconnects so far; main thread.
    quint64 fassung() const { return m_fassung; }
    // Whether what began under `fassung` still holds: no login or disconnect since, no disconnect
    // mark.
    bool gilt(quint64 fassung) const;

    // A login the user completed: stores the four accounts in their order (the keyring may ask
    // its unlock password). True when the refresh token reads back from the keychain; the login
    // then ends an earlier disconnect.
    QCoro::Task<bool> anmelden(ChatGPTAuth::TokenAntwort antwort, QString kontoId);
    // A renewal's tokens, stored only while the login it began under still holds. Never prompts.
    QCoro::Task<bool> erneuert(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 seit);
    // The user's disconnect: holds at once; true when the keychain confirms that the tokens are
    // gone (the keyring may ask its unlock password, and is waited for).
    QCoro::Task<bool> trennen();
    // Removes what an earlier disconnect left, without asking anyone to unlock the keyring; true
    // when nothing is left to remove.
    QCoro::Task<bool> aufraeumen();

private:
    ChatGPTAnmeldedaten() = default;
    QCoro::Task<bool> sichern(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 fassung, bool anmeldung);
    QCoro::Task<bool> entfernen(bool aufWunsch);

    QMutex m_sperre;
    std::atomic<quint64> m_fassung{0};
    // The fassung the last disconnect began; a removal goes only while no login came after it.
    std::atomic<quint64> m_getrenntSeit{0};
};
