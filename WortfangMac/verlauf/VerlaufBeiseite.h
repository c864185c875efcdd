#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Puts what the history could not read aside, under a name of its own beside the history file:
// "<datei>.unlesbar-<time>", or with "-2", "-3", … when that name is taken. The side file is always
// made anew: whatever stands at a name (a file, a symbolic link, even one that points nowhere) is
// never written through or replaced, the next name is taken instead. Blocking; any thread.
namespace VerlaufBeiseite {

struct Ergebnis {
    std::optional<QString> pfad; // where it went; none when it failed
    int fehlernummer = 0;        // the system's error number of the failure
};

// A new side file holding `inhalt`, synced to disk; none is left behind when writing fails.
Ergebnis schreiben(const QString& datei, const QString& stempel, const QByteArray& inhalt);
// The history file itself moved to a side name.
Ergebnis umbenennen(const QString& datei, const QString& stempel);
// A copy of the history file under a side name, where it cannot be moved.
Ergebnis kopieren(const QString& datei, const QString& stempel);

} // namespace VerlaufBeiseite
