#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Outcome of a secret-store call. The numbers are those the log lines have always shown, so old
// and new logs read the same: 0 success, -25300 no such item, -25291 no secret store reachable,
// -25308 the store is locked or did not answer in time, -25307 there is no keyring to take a new
// item (none was made: its prompt was cancelled, or nobody was asked), -25293 any other refusal.
enum class TresorStatus : int {
    ok = 0,
    nichtGefunden = -25300,
    keinDienst = -25291,
    gesperrt = -25308,
    keinSchluesselbund = -25307,
    abgelehnt = -25293,
};

// Who a call to the secret store serves, set for the calling thread by `TresorAnlassBereich`.
// Only what the user asked for (a save, a removal, a sync from a button) may open the keyring's
// unlock prompt, and then waits for the person at it for as long as it is open. The start-up's
// warm-up may open one, once. Anything else (a dictation, a timer, a window becoming active, a
// renewal) never prompts: a locked keyring is told as locked instead. The window's thread never
// prompts, whatever it is marked with: it must not wait on a person.
enum class TresorAnlass {
    nebenbei,
    start,
    nutzer,
};

// This thread's mark; nebenbei unless a TresorAnlassBereich says otherwise.
TresorAnlass tresorAnlass();

// Marks the calls this thread makes while the object lives.
class TresorAnlassBereich {
public:
    explicit TresorAnlassBereich(TresorAnlass anlass);
    ~TresorAnlassBereich();
    TresorAnlassBereich(const TresorAnlassBereich&) = delete;
    TresorAnlassBereich& operator=(const TresorAnlassBereich&) = delete;

private:
    TresorAnlass m_vorher;
};

// The platform's secret store, one item per account of one service. Synchronous, callable from
// any thread. A store that does not answer is given up on within the implementation's time limit;
// a person answering a prompt of a call the user asked for is waited for.
//
// Three answers are kept apart: the item is there (ok), the store itself says it holds no such
// item (nichtGefunden), or the store cannot say (any other status: locked, gone, silent, refused).
// A locked keyring hides its items; that is never "not found", so nobody may take a locked answer
// for an empty store, and a removal counts only when a later read says nichtGefunden. Some
// keyrings list nothing of a locked database: "not found" holds only while no collection is locked.
class GeheimTresor {
public:
    virtual ~GeheimTresor() = default;

    struct Gelesen {
        TresorStatus status;
        std::optional<QByteArray> daten;
    };

    virtual Gelesen lesen(const QString& konto) = 0;
    // The store's own answer now, past whatever a layer on the way keeps in memory: for a check
    // that must not take an earlier answer for today's.
    virtual Gelesen nachfragen(const QString& konto) { return lesen(konto); }
    // Replaces the item's secret; nichtGefunden when there is none (nothing is written then).
    virtual TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) = 0;
    virtual TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) = 0;
    // ok when the item was removed, nichtGefunden when the store holds none; anything else leaves
    // the item where it was as far as the caller can tell.
    virtual TresorStatus loeschen(const QString& konto) = 0;
};
