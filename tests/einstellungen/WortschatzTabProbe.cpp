// One device of the vocabulary tab's test with two homes: the tab on the application's own entry
// points (the shared sync on the WebDAV folder of the settings), one process per call; its folders
// come from the environment.
//
//   wortfang_wortschatztabprobe [--einrichten <ordner> <benutzer>] [--aus] [--regel <von> <zu>]
//                               [--vokabular <text>] [--an] [--abgleichen]
//
// The steps run in the order given; then the device's state is printed as one JSON object.
#include "../verlauf/WortschatzProbeRahmen.h"

#include "einstellungen/WortschatzTab.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "verlauf/WortschatzSync.h"

#include <QCoroTask>
#include <QDeadlineTimer>

namespace {

// Switching on starts the account check and a run without waiting for them: wait for the outcome.
QCoro::Task<> laufAbwarten(const WortschatzSync& sync)
{
    const QDeadlineTimer frist(30000);
    while (!frist.hasExpired() && (sync.istAbgleichAktiv() || (!sync.letzterAbgleich() && !sync.letzterFehler()))) {
        co_await schlafen(Uhr::system(), std::chrono::milliseconds(20), Abbruch::nie());
    }
}

QCoro::Task<> ablauf(QStringList argumente)
{
    UserDefaults& s = UserDefaults::standard();
    EinstellungsUmgebung umgebung;
    umgebung.anbindungen = Anbindungen::system();
    WortschatzTab tab(umgebung);
    WortschatzSync& sync = WortschatzSync::shared();
    for (qsizetype i = 1; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        if (a == u"--einrichten" && i + 2 < argumente.size()) {
            s.set(Einstellung::webdavAdresse.name(), argumente[++i]);
            s.set(Einstellung::webdavBenutzer.name(), argumente[++i]);
            s.set(WortschatzSync::schalterSchluessel, true);
        } else if (a == u"--aus") {
            tab.setSyncAktiv(false);
        } else if (a == u"--an") {
            tab.setSyncAktiv(true);
            co_await laufAbwarten(sync);
        } else if (a == u"--regel" && i + 2 < argumente.size()) {
            tab.setNeuVon(argumente[++i]);
            tab.setNeuZu(argumente[++i]);
            tab.hinzufuegen();
        } else if (a == u"--vokabular" && i + 1 < argumente.size()) {
            tab.setVokabular(argumente[++i]);
        } else if (a == u"--abgleichen") {
            co_await sync.abgleichen();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return wortschatzProbe(argc, argv, &ablauf);
}
