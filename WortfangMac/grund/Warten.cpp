#include "grund/Warten.h"

QCoro::Task<bool> schlafen(Uhr& uhr, std::chrono::milliseconds dauer, Abbruch abbruch)
{
    if (abbruch.abgebrochen())
        co_return false;
    Zielsignal ziel;
    std::unique_ptr<Wecker> wecker = uhr.wecker();
    QObject::connect(wecker.get(), &Wecker::abgelaufen, &ziel, [&ziel] { ziel.melden(1); });
    const quint64 id = abbruch.beiAbbruch(&ziel, [&ziel] { ziel.melden(0); });
    wecker->starten(dauer, false);
    const int ausgang = co_await qCoro(&ziel, &Zielsignal::fertig);
    abbruch.loesen(id);
    co_return ausgang == 1;
}
