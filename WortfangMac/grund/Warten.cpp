/*
 * Races a clock's timer against the caller's token and the program's end; the first to report to a
 * shared Zielsignal decides the result.
 */
#include "grund/Warten.h"

#include "grund/Feierabend.h"

QCoro::Task<bool> schlafen(Uhr& uhr, std::chrono::milliseconds dauer, Abbruch abbruch)
{
    const Abbruch& ende = Feierabend::abbruch();
    if (abbruch.abgebrochen() || ende.abgebrochen())
        co_return false;
    Zielsignal ziel;
    std::unique_ptr<Wecker> wecker = uhr.wecker();
    QObject::connect(wecker.get(), &Wecker::abgelaufen, &ziel, [&ziel] { ziel.melden(1); });
    const quint64 id = abbruch.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
    const quint64 endeId = ende.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
    wecker->starten(dauer, false);
    const int ausgang = co_await qCoro(&ziel, &Zielsignal::fertig);
    // Both callbacks capture the local `ziel`, so they are detached before this frame goes.
    abbruch.loesen(id);
    ende.loesen(endeId);
    // Outcome 0 stands for either cancellation; the caller cannot tell which.
    co_return ausgang == 1;
}

#include "moc_Warten.cpp"
