#pragma once

#include <QLockFile>
#include <QString>

#include <chrono>

// The lock file beside a settings file, shared by every process that writes it. A lock whose
// holder still runs is never broken, however long it is held: that writer may have read the file
// and be about to replace it, and writing beside it would lose its keys. Only a lock whose holder
// is gone (it crashed, the machine restarted) is taken over.
class Dateisperre {
public:
    explicit Dateisperre(const QString& pfad);
    ~Dateisperre();

    Dateisperre(const Dateisperre&) = delete;
    Dateisperre& operator=(const Dateisperre&) = delete;

    enum class Ergebnis {
        genommen,
        belegt,     // a running process holds it
        unmoeglich, // the lock file cannot be made (a read-only folder, a full disk)
    };
    // Waits at most `frist` for the lock.
    Ergebnis nehmen(std::chrono::milliseconds frist);
    bool gehalten() const { return m_sperre.isLocked(); }
    void freigeben();

private:
    // A lock file without a holder in it (cut short while it was written) after this long.
    static constexpr std::chrono::milliseconds leerVerwaist{10000};

    bool leereSperreRaeumen();

    const QString m_pfad;
    QLockFile m_sperre;
};
