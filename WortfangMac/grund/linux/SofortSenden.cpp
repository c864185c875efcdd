#include "grund/linux/SofortSenden.h"

#include <cerrno>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Verbinden = int (*)(int, const sockaddr*, socklen_t);

// The definition behind ours: the C library's, or a sanitizer's in front of it.
Verbinden naechstes()
{
    static const auto weiter = reinterpret_cast<Verbinden>(dlsym(RTLD_NEXT, "connect"));
    return weiter;
}

} // namespace

// Qt's sockets, and every other library's, call this one: the executable's definition comes first
// for the dynamic linker, and it is exported because the libraries in the link refer to it.
extern "C" int connect(int fd, const sockaddr* adresse, socklen_t laenge)
{
    if (adresse && (adresse->sa_family == AF_INET || adresse->sa_family == AF_INET6)) {
        // Set before the connection starts, so its very first bytes go out at once. A datagram
        // socket refuses the option; the caller must not see that refusal in errno.
        const int vorher = errno;
        const int ein = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &ein, sizeof ein);
        errno = vorher;
    }
    if (const Verbinden weiter = naechstes())
        return weiter(fd, adresse, laenge);
    return int(syscall(SYS_connect, fd, adresse, laenge));
}

namespace SofortSenden {

bool wirksam()
{
    return dlsym(RTLD_DEFAULT, "connect") == reinterpret_cast<void*>(&connect);
}

} // namespace SofortSenden
