#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Outcome of a secret-store call. The numbers are those the log lines have always shown, so old
// and new logs read the same: 0 success, -25300 no such item, -25291 no secret store reachable,
// -25308 the store is locked or did not answer in time, -25293 any other refusal.
enum class TresorStatus : int {
    ok = 0,
    nichtGefunden = -25300,
    keinDienst = -25291,
    gesperrt = -25308,
    abgelehnt = -25293,
};

// The platform's secret store, one item per account of one service. Synchronous, callable from
// any thread; every call ends within the implementation's time limit, whatever the store does.
//
// Three answers are kept apart: the item is there (ok), the store itself says it holds no such
// item (nichtGefunden), or the store cannot say (any other status: locked, gone, silent, refused).
// A locked keyring hides its items; that is never "not found", so nobody may take a locked answer
// for an empty store, and a removal counts only when a later read says nichtGefunden.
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
