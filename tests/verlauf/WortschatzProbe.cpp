// A small program around the application's own vocabulary code, for the test of two devices with
// separate homes: each call is one process of one device (its folders come from the environment).
//
//   wortfang_wortschatzprobe [--einrichten <ordner> <benutzer>] [--stand-vergessen] [--begriff <text>]
//                            [--regel <von> <zu>] [--abgleichen]
//
// --stand-vergessen: the device as after an update from a version that kept no stand of the sync.
//
// The steps run in this order; then the device's state is printed as one JSON object.
#include "WortschatzProbeRahmen.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "verlauf/Wortschatz.h"
#include "verlauf/WortschatzSync.h"

#include <QCoroTask>
#include <QFile>

namespace {

QCoro::Task<> ablauf(QStringList argumente)
{
    UserDefaults& s = UserDefaults::standard();
    for (qsizetype i = 1; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        if (a == u"--einrichten" && i + 2 < argumente.size()) {
            s.set(Einstellung::webdavAdresse.name(), argumente[++i]);
            s.set(Einstellung::webdavBenutzer.name(), argumente[++i]);
            s.set(WortschatzSync::schalterSchluessel, true);
        } else if (a == u"--stand-vergessen") {
            QFile::remove(WortschatzStand::standardDatei());
            s.remove(Einstellung::wortschatzAbgleichErsetzungen.name());
            s.remove(Einstellung::wortschatzAbgleichVokabular.name());
        } else if (a == u"--begriff" && i + 1 < argumente.size()) {
            Wortschatz::begriffAufnehmen(argumente[++i], s);
        } else if (a == u"--regel" && i + 2 < argumente.size()) {
            const QString von = argumente[++i];
            Wortschatz::ersetzungMerken(von, argumente[++i]);
        }
    }
    if (argumente.contains(QStringLiteral("--abgleichen")))
        co_await WortschatzSync::shared().abgleichen();
}

} // namespace

int main(int argc, char** argv)
{
    return wortschatzProbe(argc, argv, &ablauf);
}
