#pragma once

#include <QList>
#include <QString>

#include <optional>

// What /proc tells of this machine's processes: a process's executable and parent, and whether two
// processes are one program. Any thread; every call reads /proc anew, so an ended process is seen at
// once. A process of another user reads as unknown.
namespace Prozesse {

// The executable of a process, its path resolved; none when unreadable.
std::optional<QString> programmDatei(qint32 pid);
// The parent of a process; none when unreadable.
std::optional<qint32> elternteil(qint32 pid);
// Whether `kind` descends from `ahn` (a child, a grandchild, ...).
bool nachfahre(qint32 kind, qint32 ahn);
// Whether `anderer` is a process of the program that `fensterProzess` (the process owning a window)
// belongs to: the same process, one it started (a helper or child with an X connection of its own),
// or one of the same executable.
bool einProgramm(qint32 fensterProzess, qint32 anderer);
// Every running process that is of the program of `fensterProzess` (see `einProgramm`).
QList<qint32> programmProzesse(qint32 fensterProzess);
// The socket inodes among a process's open files.
QList<quint64> sockets(qint32 pid);

} // namespace Prozesse
