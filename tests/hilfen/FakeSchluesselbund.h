#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QThread>

#include <optional>

class SchluesselbundDienst;

// A keyring on a D-Bus bus that speaks the Secret Service's wire protocol as GNOME Keyring does
// (org.freedesktop.secrets: one collection "login" under the alias "default", "plain" sessions
// only), for tests of code that goes through libsecret. It can be locked, dismiss or hold its
// unlock prompt, never answer, or leave the bus in the middle of a call; a new one on the same bus
// is the restarted daemon (it starts empty). It can also play other keyrings: one without a
// default collection (made through a prompt, as GNOME Keyring does on a first use), KeePassXC with
// a second, open database that holds the alias, or one that raises its own unlock window from a
// search or asks before each change.
//
// It runs on a thread of its own with its own connection, so the test's thread may block in a
// synchronous libsecret call while the fake answers. Every method below may be called from any
// other thread (the test's, or one it starts while its own waits in libsecret) and returns once
// the fake's thread has done it.
//
// libsecret 0.20.5 never returns from a call whose unlock prompt is open when the service leaves
// the bus (also after its cancellable was cancelled: it dismisses the prompt, and GNOME Keyring
// dies of that; `wartet`, then `verschwindet` for "Dismiss" plays it). A test of that case makes
// the call on a thread it can leave behind.
class FakeSchluesselbund {
public:
    enum class Verhalten {
        normal,       // answers as GNOME Keyring does; a prompt for a locked collection unlocks it
        verborgen,    // locks the collection; an unlock prompt is dismissed at once (the user pressed Escape)
        entsperrbar,  // locks the collection; an unlock prompt completes with the objects unlocked
        wartet,       // locks the collection; an unlock prompt stays open (the password dialog waits) until
                      // it is dismissed, or entsperren() (the user typed the password) completes it
        stumm,        // holds every method call without an answer, until the fake leaves the bus or another
                      // behaviour is set (the held calls are then answered as that one answers them)
        verschwindet, // leaves the bus on the next method call, without answering it
    };

    // The values items of `setzen` carry: "service" (unless given) and libsecret's "xdg:schema".
    static QString standardDienst() { return QStringLiteral("de.lorvanke.tondeck"); }
    static QString schema() { return QStringLiteral("de.lorvanke.tondeck"); }

    // Connects to the bus (empty: DBUS_SESSION_BUS_ADDRESS) and takes the name
    // org.freedesktop.secrets, waiting a few seconds for an earlier owner to be gone.
    explicit FakeSchluesselbund(const QString& busAdresse = {});
    ~FakeSchluesselbund(); // leaves the bus
    FakeSchluesselbund(const FakeSchluesselbund&) = delete;
    FakeSchluesselbund& operator=(const FakeSchluesselbund&) = delete;

    // Whether it holds the name now.
    bool imBus() const;
    // stumm and verschwindet come on top of what a prompt does (set before, normal at first);
    // `nurMethode` (a D-Bus member name such as "GetSecrets") limits them to the calls of that
    // method. Any of the others ends them.
    void setVerhalten(Verhalten verhalten, const QString& nurMethode = {});
    // The collection's lock, as the method Lock and a completed unlock prompt set it. entsperren()
    // also completes the prompts and windows that are open (the user typed the password, or agreed).
    void sperren();
    void entsperren();
    bool gesperrt() const;
    // The user pressed Escape in the prompts that are open.
    void promptAbweisen();
    // False: a search lists nothing of the locked collection, neither as locked nor as unlocked
    // (as KeePassXC does with a locked database). True by default (as GNOME Keyring does).
    void setListetGesperrte(bool listet);
    // False: a search lists every item as unlocked, and GetSecrets hands out none of them (a store
    // that lists what it will not give). True by default.
    void setGibtGeheimnisseHeraus(bool gibt);
    // True: there is no collection "login" and no alias "default" (before any item is set) until
    // CreateCollection's prompt, answered as an unlock prompt is, makes it (open).
    void setOhneSammlung(bool ohne);
    // True: a second collection, always open, holds the alias "default" and takes new items, while
    // "login" keeps its items and its lock (KeePassXC with two databases, the other one active).
    void setZweiteSammlung(bool zweite);
    // True: a search while no collection is open raises the keyring's own unlock window (logged as
    // "Suchfenster") and waits for it: entsperren() lets it find, promptAbweisen() finds nothing.
    void setSucheFragt(bool fragt);
    // True: Delete and CreateItem answer with a prompt of the keyring's own (a confirmation),
    // answered as an unlock prompt is; the change is made when the person agrees.
    void setFragtBeimAendern(bool fragt);
    // An item of the collection "login" with these attributes, replacing one with the same.
    void setzen(const QString& konto, const QByteArray& daten, const QString& dienst = standardDienst());
    // The secret it holds now for that account, locked or not.
    std::optional<QByteArray> wert(const QString& konto, const QString& dienst = standardDienst()) const;
    // The members called so far, in order ("OpenSession", "GetAll", "SearchItems", "Unlock", "Prompt", ...).
    QStringList aufrufe() const;
    // Leaves the bus now (the daemon went away): calls still held get no answer from it.
    void verlassen();

private:
    QThread m_faden;
    SchluesselbundDienst* m_dienst;
};
