#include "grund/TresorZwischenspeicher.h"

#include <QMutexLocker>

GeheimTresor::Gelesen TresorZwischenspeicher::lesen(const QString& konto)
{
    {
        const QMutexLocker sperre(&m_sperre);
        if (const auto it = m_gelesen.constFind(konto); it != m_gelesen.constEnd())
            return *it;
    }
    // The store's own call runs outside the lock: a slow store must not hold up other accounts.
    const Gelesen gelesen = m_innen.lesen(konto);
    merken(konto, gelesen);
    return gelesen;
}

GeheimTresor::Gelesen TresorZwischenspeicher::nachfragen(const QString& konto)
{
    const Gelesen gelesen = m_innen.nachfragen(konto);
    merken(konto, gelesen);
    return gelesen;
}

TresorStatus TresorZwischenspeicher::aktualisieren(const QString& konto, const QByteArray& daten)
{
    const TresorStatus status = m_innen.aktualisieren(konto, daten);
    merken(konto, status == TresorStatus::ok ? Gelesen{TresorStatus::ok, daten} : Gelesen{TresorStatus::abgelehnt, {}});
    return status;
}

TresorStatus TresorZwischenspeicher::hinzufuegen(const QString& konto, const QByteArray& daten)
{
    const TresorStatus status = m_innen.hinzufuegen(konto, daten);
    merken(konto, status == TresorStatus::ok ? Gelesen{TresorStatus::ok, daten} : Gelesen{TresorStatus::abgelehnt, {}});
    return status;
}

TresorStatus TresorZwischenspeicher::loeschen(const QString& konto)
{
    const TresorStatus status = m_innen.loeschen(konto);
    const bool weg = status == TresorStatus::ok || status == TresorStatus::nichtGefunden;
    merken(konto, weg ? Gelesen{TresorStatus::nichtGefunden, {}} : Gelesen{TresorStatus::abgelehnt, {}});
    return status;
}

bool TresorZwischenspeicher::gemerkt(const QString& konto)
{
    const QMutexLocker sperre(&m_sperre);
    return m_gelesen.contains(konto);
}

void TresorZwischenspeicher::vergessen()
{
    const QMutexLocker sperre(&m_sperre);
    m_gelesen.clear();
}

void TresorZwischenspeicher::merken(const QString& konto, const Gelesen& gelesen)
{
    const QMutexLocker sperre(&m_sperre);
    if (gelesen.status == TresorStatus::ok || gelesen.status == TresorStatus::nichtGefunden)
        m_gelesen.insert(konto, gelesen);
    else
        m_gelesen.remove(konto);
}
