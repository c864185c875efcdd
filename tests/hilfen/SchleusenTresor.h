#pragma once

#include "TestTresor.h"

#include "grund/GeheimTresor.h"

#include <QSemaphore>

#include <atomic>

// A store whose next read or write does its work and then waits at a gate until the test opens
// it: the answer of a call still on its way while others go on.
class SchleusenTresor final : public GeheimTresor {
public:
    TestTresor innen;
    enum class Art { keine, lesen, schreiben };

    // The next call of that kind stops at the gate; `angekommen` says when it is there.
    void anhalten(Art art) { m_anhalten = art; }
    void angekommen() { m_angekommen.acquire(); }
    void oeffnen() { m_offen.release(); }

    Gelesen lesen(const QString& konto) override
    {
        const Gelesen gelesen = innen.lesen(konto);
        warten(Art::lesen);
        return gelesen;
    }
    TresorStatus aktualisieren(const QString& konto, const QByteArray& daten) override
    {
        const TresorStatus status = innen.aktualisieren(konto, daten);
        warten(Art::schreiben);
        return status;
    }
    TresorStatus hinzufuegen(const QString& konto, const QByteArray& daten) override
    {
        return innen.hinzufuegen(konto, daten);
    }
    TresorStatus loeschen(const QString& konto) override { return innen.loeschen(konto); }

private:
    void warten(Art art)
    {
        Art erwartet = art;
        if (!m_anhalten.compare_exchange_strong(erwartet, Art::keine))
            return;
        m_angekommen.release();
        m_offen.acquire();
    }

    std::atomic<Art> m_anhalten{Art::keine};
    QSemaphore m_angekommen;
    QSemaphore m_offen;
};
