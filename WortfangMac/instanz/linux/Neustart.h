#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

class InstanzUmgebung;

// Restarting the application from itself: a new copy of the running executable is started with
// the argument `--nach-ende <pid>`, and its single-instance guard waits for this process to end
// before it claims the session bus, so it never hands over to the copy that is quitting.
namespace Neustart {

inline QString argument()
{
    return QStringLiteral("--nach-ende");
}

// Starts the new copy, detached; the caller quits afterwards. None on success, else why it failed.
std::optional<QString> starten(const QString& programm, qint64 eigenePid);
// The process a restarted copy waits for: the number after `--nach-ende`, when it is one.
std::optional<qint32> vorgaenger(const QStringList& argumente);
// Waits until that process ended (at most `frist`), when it runs our executable; a foreign or
// vanished process is not waited for. True when the predecessor is gone.
bool abwarten(InstanzUmgebung& umgebung, qint32 pid, std::chrono::milliseconds frist);

} // namespace Neustart
