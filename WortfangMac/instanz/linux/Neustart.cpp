/*
 * Hands the old process id to the new copy as a pair of command-line arguments. `starten` builds
 * the pair, `vorgaenger` takes it out of the new copy's arguments, and `abwarten` holds that copy
 * until the old process has ended or the time is up.
 */
#include "instanz/linux/Neustart.h"

#include "grund/DiagnoseLog.h"
#include "instanz/EinzelInstanz.h"

#include <QProcess>

namespace Neustart {

std::optional<QString> starten(const QString& programm, qint64 eigenePid)
{
    QProcess prozess;
    prozess.setProgram(programm);
    prozess.setArguments({argument(), QString::number(eigenePid)});
    if (prozess.startDetached())
        return std::nullopt;
    return prozess.errorString();
}

std::optional<qint32> vorgaenger(const QStringList& argumente)
{
    const qsizetype stelle = argumente.indexOf(argument());
    // With three arguments and the flag at index 2, 2 + 1 >= 3: no id follows, so there is no
    // predecessor.
    if (stelle < 0 || stelle + 1 >= argumente.size())
        return std::nullopt;
    bool ok = false;
    const qint32 pid = argumente.at(stelle + 1).toInt(&ok);
    if (!ok || pid < 1)
        return std::nullopt;
    return pid;
}

bool abwarten(InstanzUmgebung& umgebung, qint32 pid, std::chrono::milliseconds frist)
{
    if (!umgebung.laeuftNoch(pid))
        return true;
    // Asked only after `laeuftNoch`: an ended process has no executable to compare and would give
    // false instead of true.
    if (!umgebung.istUnsereAnwendung(pid))
        return false;
    const bool beendet = EinzelInstanz::warteAufEnde(umgebung, pid, frist);
    DiagnoseLog::schreiben(QStringLiteral("Neustart: Vorgänger (PID ") + QString::number(pid) + QStringLiteral(") ") +
                           (beendet ? QStringLiteral("beendet") : QStringLiteral("läuft noch — Start geht weiter")));
    return beendet;
}

} // namespace Neustart
