/*
 * Holds secrets in a hash by account, which tests may fill and inspect directly. Each operation
 * checks the forced status first, so a forced failure leaves the entries as they were, and the two
 * counters show how often code under test went to the store.
 */
#pragma once

#include "grund/GeheimTresor.h"

#include <QHash>

// An in-memory secret store; `status` forces every call to fail with that status.
class TestTresor final : public GeheimTresor {
public:
    QHash<QString, QByteArray> eintraege;
    TresorStatus status = TresorStatus::ok;
    // Counts only writes that went through; a refused update or a deletion does not show here.
    int schreibvorgaenge = 0;
    // Counts every attempt, failed ones and misses included.
    int lesevorgaenge = 0;

    Gelesen lesen(const QString& konto) override
    {
        ++lesevorgaenge;
        if (status != TresorStatus::ok)
            return {status, std::nullopt};
        if (!eintraege.contains(konto))
            return {TresorStatus::nichtGefunden, std::nullopt};
        return {TresorStatus::ok, eintraege.value(konto)};
    }
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override
    {
        if (status != TresorStatus::ok)
            return status;
        // An update never creates an entry; the caller has to fall back to `hinzufuegen`.
        if (!eintraege.contains(konto))
            return TresorStatus::nichtGefunden;
        ++schreibvorgaenge;
        eintraege.insert(konto, daten);
        return TresorStatus::ok;
    }
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override
    {
        if (status != TresorStatus::ok)
            return status;
        ++schreibvorgaenge;
        // Replaces an entry that already exists instead of reporting a duplicate.
        eintraege.insert(konto, daten);
        return TresorStatus::ok;
    }
    TresorStatus loeschen(const QString& konto) override
    {
        if (status != TresorStatus::ok)
            return status;
        return eintraege.remove(konto) ? TresorStatus::ok : TresorStatus::nichtGefunden;
    }
};
