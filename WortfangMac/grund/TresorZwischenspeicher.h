#pragma once

#include "grund/GeheimTresor.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <optional>

// Keeps what a secret store answered in memory (never on disk), so the dictation's path does not
// wait on the store for a key it has read before. A write or delete through this object replaces
// or drops the account's entry; `vergessen` drops all (a key changed elsewhere). Only definite
// answers are kept (found, not found); a locked or silent store is asked again next time. A kept
// answer says what the store held then, not that it still answers: `nachfragen` always asks it
// (and keeps what it says). Callable from any thread.
//
// What is kept is never older than the last write or removal of the account: a read that was
// under way while one began keeps nothing, and the writes and removals of one account run one
// after the other, so what is kept follows the order in which the store took them.
class TresorZwischenspeicher final : public GeheimTresor {
public:
    explicit TresorZwischenspeicher(GeheimTresor& innen)
        : m_innen(innen)
    {}

    Gelesen lesen(const QString& konto) override;
    Gelesen nachfragen(const QString& konto) override;
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override;
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override;
    TresorStatus loeschen(const QString& konto) override;

    void vergessen();
    // Whether `lesen` answers this account from memory, without asking the store.
    bool gemerkt(const QString& konto);

private:
    struct Konto {
        std::optional<Gelesen> gemerkt;
        // Counts the writes and removals begun and ended; a read keeps its answer only when it
        // has not moved meanwhile.
        quint64 stand = 0;
        std::shared_ptr<QMutex> schreiben = std::make_shared<QMutex>();
    };

    Gelesen fragen(const QString& konto, bool gedaechtnis);
    template <typename Schreiben>
    TresorStatus schreiben(const QString& konto, const std::optional<QByteArray>& daten, Schreiben schreiben);

    GeheimTresor& m_innen;
    QMutex m_sperre;
    QHash<QString, Konto> m_konten;
};
