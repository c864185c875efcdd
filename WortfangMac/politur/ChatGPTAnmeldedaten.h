#pragma once

#include "grund/Keychain.h"
#include "politur/ChatGPTAuth.h"

#include <QCoroTask>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QObject;

// The ChatGPT login's four keychain accounts, and a disconnect that holds before they are gone.
// A disconnect (the user's, or a refresh the token endpoint finally refused) is a setting first:
// from then on the tokens are never used, however long a locked keyring keeps them, and they are
// removed as soon as the keychain confirms it (at once, or when the keyring is unlocked, or at a
// later start). Only a new login that reads back from the keychain ends it.
//
// A renewal the keychain does not take (locked) is kept in memory and stands for the login until
// it is stored: the token server may have retired the refresh token the keychain still holds.
// From that moment on the keyring is watched, and the renewal is stored as soon as it opens
// (whoever opens it, with no window of this program open); at the program's end it is tried once
// more. So are the tokens a disconnect could not remove yet.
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
    // One of the four accounts as the login stands: a renewal not stored yet first, none after a
    // disconnect, otherwise what the keychain answers.
    static Keychain::Abfrage abfragen(const QString& konto);
    // The refresh token; empty without a usable login.
    static QString erneuerungsToken();

    // Counts the logins and disconnects so far; main thread.
    quint64 fassung() const { return m_fassung; }
    // Whether what began under `fassung` still holds: no login or disconnect since, no disconnect
    // mark.
    bool gilt(quint64 fassung) const;

    // A login the user completed: stores the four accounts in their order (the keyring may ask
    // its unlock password, once: a refused write ends it). True when the refresh token reads back
    // from the keychain; the login then ends an earlier disconnect.
    QCoro::Task<bool> anmelden(ChatGPTAuth::TokenAntwort antwort, QString kontoId);
    // A renewal's tokens, stored (or kept in memory where the keychain does not take them) only
    // while the login it began under still holds; true then. Never prompts.
    QCoro::Task<bool> erneuert(ChatGPTAuth::TokenAntwort antwort, QString kontoId, quint64 seit);
    // A disconnect: holds at once; true when the keychain confirms that the tokens are gone. The
    // user's may ask the keyring's unlock password (and waits for it); any other asks nobody.
    QCoro::Task<bool> trennen(TresorAnlass anlass = TresorAnlass::nutzer);
    // Brings the keychain in line with the login where it lets it now, without asking anyone:
    // removes what an earlier disconnect left, stores a renewal it did not take. True when nothing
    // is left to do.
    QCoro::Task<bool> aufraeumen();

    // From the first call on, whenever the keyring's collections change (an unlock among them):
    // `nachholen`. Main thread (a call from elsewhere is passed to it).
    void wachen();
    // `aufraeumen`, one round at a time; a call during a round brings one more round after it, so
    // an unlock reported while a round still found the keyring locked is not missed. Each outcome
    // goes to what `beiNachgeholt` named. Main thread.
    QCoro::Task<> nachholen();
    // `aufruf` hears, after each `nachholen`, whether nothing was left to do; dropped with `kontext`.
    void beiNachgeholt(QObject* kontext, std::function<void(bool)> aufruf);
    // How long the program's end waits for the keyring to take a renewal still held.
    static constexpr std::chrono::milliseconds beendenFrist{3000};

private:
    struct Ausstehend {
        ChatGPTAuth::TokenAntwort antwort;
        QString kontoId;
        quint64 fassung = 0;
    };

    ChatGPTAnmeldedaten() = default;
    QCoro::Task<bool> sichern(std::optional<Ausstehend> neu, bool anmeldung);
    // The write itself, blocking: the given tokens, or without them the renewal held in memory.
    bool ablegen(const std::optional<Ausstehend>& neu, bool anmeldung);
    // The program ends: a renewal still held gets one more try.
    void beimBeenden();
    QCoro::Task<bool> entfernen(TresorAnlass anlass);
    std::optional<Ausstehend> ausstehend() const;

    QMutex m_sperre;
    std::atomic<quint64> m_fassung{0};
    // The fassung the last disconnect began; a removal goes only while no login came after it.
    std::atomic<quint64> m_getrenntSeit{0};
    mutable QMutex m_ausstehendSperre;
    std::optional<Ausstehend> m_ausstehend;

    // Main thread only.
    QObject* m_wache = nullptr;
    bool m_holtNach = false;
    bool m_nochmal = false;
    QList<std::pair<QPointer<QObject>, std::function<void(bool)>>> m_beiNachgeholt;
};
