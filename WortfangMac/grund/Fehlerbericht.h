#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The text of an error report the user can save and hand in; nothing is ever sent. Header rows,
// the system and machine, both diagnose-log files whole and the head of the newest crash report.
namespace Fehlerbericht {

using Zeile = QPair<QString, QString>; // label, value

QString erstellen(const QList<Zeile>& zeilen, const QDateTime& zeit, const QString& absturzOrdner,
                  const QString& prozessName);
// The newest "<prozessName>-*.absturz" by modification time; on equal times the later name.
std::optional<QString> neuesterAbsturzbericht(const QString& absturzOrdner, const QString& prozessName);

// Machine facts, or none when they cannot be read.
std::optional<QString> systemVersion(); // distribution and kernel
std::optional<QString> prozessorName(); // from /proc/cpuinfo
std::optional<QString> modellName();    // DMI product name

} // namespace Fehlerbericht

namespace DiagnoseLog {
// At most the first 8192 bytes or 61 lines of a crash report, marked when cut.
QString absturzAuszug(const QString& pfad);
} // namespace DiagnoseLog
