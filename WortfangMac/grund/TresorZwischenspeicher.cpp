/*
 * Answers reads of a secret store from memory where it can and passes writes on to the store. Each
 * account has its remembered answer, a counter and a mutex for its writes. A read notes the
 * counter, asks the store without a lock and keeps the answer only if the counter has not moved; a
 * write moves it before and after.
 */
#include "grund/TresorZwischenspeicher.h"

#include <QMutexLocker>

namespace {

bool eindeutig(TresorStatus status)
{
    return status == TresorStatus::ok || status == TresorStatus::nichtGefunden;
}

} // namespace

GeheimTresor::Gelesen TresorZwischenspeicher::fragen(const QString& konto, bool gedaechtnis)
{
    quint64 stand = 0;
    {
        // Covers only the look into memory; a remembered answer returns from here without touching
        // the store.
        const QMutexLocker sperre(&m_sperre);
        const Konto& k = m_konten[konto];
        if (gedaechtnis && k.gemerkt)
            return *k.gemerkt;
        stand = k.stand;
    }
    // The store's own call runs outside the lock: a slow store must not hold up other accounts.
    const Gelesen gelesen = gedaechtnis ? m_innen.lesen(konto) : m_innen.nachfragen(konto);
    const QMutexLocker sperre(&m_sperre);
    // Looked up anew, since other accounts may have been added to the hash meanwhile and the
    // earlier reference need not hold.
    Konto& k = m_konten[konto];
    // A write or removal began meanwhile: this answer may be older than what the store holds now.
    if (k.stand != stand)
        return gelesen;
    if (eindeutig(gelesen.status))
        k.gemerkt = gelesen;
    else
        k.gemerkt.reset();
    return gelesen;
}

GeheimTresor::Gelesen TresorZwischenspeicher::lesen(const QString& konto)
{
    return fragen(konto, true);
}

GeheimTresor::Gelesen TresorZwischenspeicher::nachfragen(const QString& konto)
{
    return fragen(konto, false);
}

template <typename Schreiben>
TresorStatus TresorZwischenspeicher::schreiben(const QString& konto, const std::optional<QByteArray>& daten,
                                               Schreiben schreiben)
{
    std::shared_ptr<QMutex> reihe;
    {
        const QMutexLocker sperre(&m_sperre);
        reihe = m_konten[konto].schreiben;
    }
    // Taken before `m_sperre` and not while holding it, so a write waiting for its turn does not
    // block other accounts.
    const QMutexLocker nacheinander(reihe.get());
    {
        const QMutexLocker sperre(&m_sperre);
        Konto& k = m_konten[konto];
        ++k.stand;
        k.gemerkt.reset();
    }
    const TresorStatus status = schreiben();
    const QMutexLocker sperre(&m_sperre);
    Konto& k = m_konten[konto];
    // The second step catches reads that began during the write: from 4 the counter goes to 5,
    // such a read notes 5, and now it stands at 6, so its answer is not kept.
    ++k.stand;
    k.gemerkt.reset();
    // What the store holds now: what was written, or none after a removal it answered.
    if (daten ? status == TresorStatus::ok : eindeutig(status))
        k.gemerkt = Gelesen{daten ? TresorStatus::ok : TresorStatus::nichtGefunden, daten};
    return status;
}

TresorStatus TresorZwischenspeicher::aktualisieren(const QString& konto, const QByteArray& daten)
{
    return schreiben(konto, daten, [&] { return m_innen.aktualisieren(konto, daten); });
}

TresorStatus TresorZwischenspeicher::hinzufuegen(const QString& konto, const QByteArray& daten)
{
    return schreiben(konto, daten, [&] { return m_innen.hinzufuegen(konto, daten); });
}

TresorStatus TresorZwischenspeicher::loeschen(const QString& konto)
{
    return schreiben(konto, std::nullopt, [&] { return m_innen.loeschen(konto); });
}

bool TresorZwischenspeicher::gemerkt(const QString& konto)
{
    const QMutexLocker sperre(&m_sperre);
    // constFind adds no entry for an unknown account, as operator[] would.
    const auto it = m_konten.constFind(konto);
    return it != m_konten.constEnd() && it->gemerkt.has_value();
}

void TresorZwischenspeicher::vergessen()
{
    const QMutexLocker sperre(&m_sperre);
    for (Konto& k : m_konten) {
        // The entries stay in the hash: removing one would give its account a fresh mutex and a
        // counter of 0 while a write or read is still under way.
        ++k.stand;
        k.gemerkt.reset();
    }
}
