#pragma once

#include "grund/GeheimTresor.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret. Items carry
// the attributes "service" and "account"; new ones land in the default collection. There is never
// a plain-text fallback.
//
// Every call runs on a thread of its own and the caller waits for it only up to the time limit: a
// keyring that never answers, a daemon that goes away mid-call or an unlock prompt nobody answers
// leaves the caller with `gesperrt`, and what the call had not yet sent is not changed afterwards.
// libsecret's work is never cancelled: a cancelled unlock makes libsecret dismiss the keyring's
// prompt and answer its own call twice, and GNOME Keyring 42 aborts on a prompt dismissed while it
// unlocks. A prompt the caller gave up on stays for the user to answer.
//
// A call from the window's thread does not wait again on a keyring that let a call run out within
// the last seconds (`stilleZeit`): it answers `gesperrt` at once, until a call is answered again.
//
// A locked item is unlocked through the keyring's own prompt, one prompt at a time (GNOME Keyring
// also fails on unlocks that overlap). A call made while a prompt of the same daemon is open, or
// from the window's thread (the prompt waits on the user; the window must not), answers `gesperrt`
// at once instead. Each call opens its own connection to the service, so a daemon that restarted
// is reached by the next call, and may prompt: libsecret never returns from a prompt whose daemon
// went away, so that prompt's thread stays behind, and with it the old daemon's turn.
class SecretServiceTresor final : public GeheimTresor {
public:
    // Runs on the caller's thread: returns once the call has ended (`ende`) or the time limit has
    // passed, whichever comes first.
    using Frist = std::function<void(std::stop_token ende)>;

    static constexpr std::chrono::seconds stilleZeit{10};

    explicit SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit = std::chrono::seconds(3));
    SecretServiceTresor(QString dienst, Frist frist);

    Gelesen lesen(const QString& konto) override;
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override;
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override;
    TresorStatus loeschen(const QString& konto) override;

private:
    struct Auftrag;
    template <typename T>
    T ausfuehren(std::function<T(const Auftrag&)> arbeit, T zuSpaet);
    TresorStatus schreiben(const QString& konto, const QByteArray& daten, bool nurVorhandenes);

    QByteArray m_dienst;
    Frist m_frist;
    // The daemons (by their unique bus name) with a prompt open; shared with the calls' threads,
    // which may outlive this object.
    struct Prompts;
    std::shared_ptr<Prompts> m_prompts;
    // Until when the window's thread does not wait on the keyring (steady clock), 0: it does.
    std::shared_ptr<std::atomic<qint64>> m_stillBis = std::make_shared<std::atomic<qint64>>(0);
};
