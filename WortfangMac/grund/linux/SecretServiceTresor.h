#pragma once

#include "grund/GeheimTresor.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace SchluesselbundPrompt {
class Reihe;
}

// The freedesktop Secret Service (GNOME Keyring, KWallet, KeePassXC) through libsecret. Items carry
// the attributes "service" and "account"; an item is changed in the collection that holds it, a new
// one lands in the default collection, made where there is none. There is never a plain-text
// fallback.
//
// Every call runs on a thread of its own. The caller waits for the keyring only up to the time
// limit: one that never answers or goes away mid-call leaves the caller with `gesperrt`, and what
// the call had not yet sent is not changed afterwards. Once the keyring shows a prompt to a person
// (its unlock, a provider's own window before a change, the new default collection's password), the
// caller waits for their answer however long it takes, until the prompt ends or its daemon leaves
// the bus. Only a call the user asked for may show one (`TresorAnlass`), and the start-up's warm-up
// one, once; a call from the window's thread never does.
//
// Every prompt is driven here, libsecret's own handling replaced: libsecret never returns from a
// prompt whose daemon went away, and cancelling its unlock dismisses the prompt, which GNOME Keyring
// 42 aborts on while it unlocks. Nothing here ever dismisses a prompt. One prompt of a daemon is open
// at a time: a call the user asked for waits for an open one to end and then takes what it left; any
// other call answers `gesperrt` at once. A prompt the person refused ends the call.
//
// A locked item is never "not found", and neither is an empty search while a collection is locked:
// some keyrings (KeePassXC, for one) list nothing of a locked database. Nothing is searched while no
// collection is open, since such a search may make the service raise an unlock window of its own;
// where the call may ask, the locked collections are unlocked through the prompt first.
//
// A call from the window's thread does not wait again on a keyring that let a call run out within
// the last seconds (`stilleZeit`): it answers `gesperrt` at once, until a call is answered again.
// Each call opens its own connection to the service, so a daemon that restarted is reached by the
// next call.
class SecretServiceTresor final : public GeheimTresor {
public:
    // Runs on the caller's thread: returns once the call has ended (`ende`) or the time limit has
    // passed, whichever comes first.
    using Frist = std::function<void(std::stop_token ende)>;

    static constexpr std::chrono::seconds stilleZeit{10};

    explicit SecretServiceTresor(QString dienst, std::chrono::milliseconds zeitlimit = std::chrono::seconds(3));
    SecretServiceTresor(QString dienst, Frist frist);

    // Waits up to `frist` until no call of any store of this process still runs on its own thread;
    // false when one still does.
    static bool ruhig(std::chrono::milliseconds frist);
    // The end of the process: no call starts any more (each answers `gesperrt` at once, as one that
    // ran out), and those running get up to `frist` (see `ruhig`). A call still inside libsecret and
    // libgcrypt must not meet their memory torn down by the exit handlers under it.
    static bool abschliessen(std::chrono::milliseconds frist);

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
    // The daemons with a prompt open; shared with the calls' threads, which may outlive this object.
    std::shared_ptr<SchluesselbundPrompt::Reihe> m_prompts;
    // Until when the window's thread does not wait on the keyring (steady clock), 0: it does.
    std::shared_ptr<std::atomic<qint64>> m_stillBis = std::make_shared<std::atomic<qint64>>(0);
    // Whether the start-up's one prompt has been shown.
    std::shared_ptr<std::atomic<bool>> m_startGefragt = std::make_shared<std::atomic<bool>>(false);
};
