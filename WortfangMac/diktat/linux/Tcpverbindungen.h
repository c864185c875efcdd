#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

// The established TCP connections of this machine's network namespace to one local port, from the
// kernel's tables (/proc/net/tcp and /proc/net/tcp6). The X server names no process for a client
// over TCP; these tables name the connections' sockets, and a socket names its process. Any thread.
namespace Tcpverbindungen {

// Both ends of a connection on this machine appear: the listening program's (`serverSeite`) and
// the client's.
struct Ende {
    bool serverSeite = false;
    quint64 inode = 0;
    friend bool operator==(const Ende&, const Ende&) = default;
};

// The ends of established connections with `port` on either side, from one table's text in the
// kernel's format; lines it cannot read are skipped.
QList<Ende> lesen(QByteArrayView tabelle, quint16 port);

// Whether every client connected over TCP to `port` is a process of the program of `fensterProzess`
// (`Prozesse::einProgramm`): true only when each connection's other end is on this machine and
// belongs to such a process, and at least one does. None when the tables cannot be read.
std::optional<bool> alleVomProgramm(quint16 port, qint32 fensterProzess);

} // namespace Tcpverbindungen
