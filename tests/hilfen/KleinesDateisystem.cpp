#include "KleinesDateisystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QString systemFehler(const char* was)
{
    return QString::fromLatin1(was) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool dateiSchreiben(const char* pfad, const QByteArray& inhalt)
{
    const int fd = ::open(pfad, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, inhalt.constData(), size_t(inhalt.size())) == inhalt.size();
    ::close(fd);
    return ok;
}

// The administrative right of a user namespace, raised only while mounting: held all along it
// would also override file modes and spoil the tests that check them.
bool verwaltungsrecht(bool an)
{
    __user_cap_header_struct kopf{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct daten[2]{};
    if (::syscall(SYS_capget, &kopf, daten) != 0)
        return false;
    daten[0].effective = an ? (1u << CAP_SYS_ADMIN) : 0;
    daten[1].effective = 0;
    return ::syscall(SYS_capset, &kopf, daten) == 0;
}

// Once per process: a mount namespace for the calling thread, private, so that nothing mounted in it
// propagates to the machine. Empty when it worked, else why not.
QString namensraumBetreten(bool& mitNutzerraum)
{
    static bool betreten = false;
    static bool nutzerraum = false;
    static QString fehler;
    if (!betreten && fehler.isEmpty()) {
        if (::geteuid() == 0) {
            if (::unshare(CLONE_NEWNS) != 0)
                fehler = systemFehler("unshare(CLONE_NEWNS)");
        } else {
            const QByteArray uid = QByteArray::number(::geteuid());
            const QByteArray gid = QByteArray::number(::getegid());
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                fehler = systemFehler("not root, and no user namespace: unshare(CLONE_NEWUSER)");
            } else {
                nutzerraum = true;
                if (!dateiSchreiben("/proc/self/setgroups", "deny") ||
                    !dateiSchreiben("/proc/self/uid_map", uid + ' ' + uid + " 1") ||
                    !dateiSchreiben("/proc/self/gid_map", gid + ' ' + gid + " 1"))
                    fehler = systemFehler("user namespace map");
            }
        }
        if (fehler.isEmpty() && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            fehler = systemFehler("mount --make-rprivate /");
        if (nutzerraum)
            verwaltungsrecht(false);
        betreten = fehler.isEmpty();
    }
    mitNutzerraum = nutzerraum;
    return fehler;
}

bool mitNutzerraum()
{
    bool nutzerraum = false;
    namensraumBetreten(nutzerraum);
    return nutzerraum;
}

// Without root the namespace is entered before `main`: the kernel grants a user namespace only to a
// process with one thread, and QtTest starts its watchdog thread before the first test function.
[[maybe_unused]] const bool vorMain = ::geteuid() != 0 && mitNutzerraum();

} // namespace

KleinesDateisystem::KleinesDateisystem(int kibibyte)
{
    if (!m_ordner.isValid()) {
        m_grund = QStringLiteral("no temporary folder");
        return;
    }
    bool nutzerraum = false;
    m_grund = namensraumBetreten(nutzerraum);
    if (!m_grund.isEmpty())
        return;
    if (nutzerraum)
        verwaltungsrecht(true);
    const QByteArray optionen = "size=" + QByteArray::number(kibibyte) + "k,mode=0700";
    m_eingehaengt = ::mount("tmpfs", QFile::encodeName(pfad()).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                            optionen.constData()) == 0;
    if (!m_eingehaengt)
        m_grund = systemFehler("mount -t tmpfs");
    if (nutzerraum)
        verwaltungsrecht(false);
}

KleinesDateisystem::~KleinesDateisystem()
{
    if (!m_eingehaengt)
        return;
    const bool nutzerraum = mitNutzerraum();
    if (nutzerraum)
        verwaltungsrecht(true);
    ::umount2(QFile::encodeName(pfad()).constData(), MNT_DETACH);
    if (nutzerraum)
        verwaltungsrecht(false);
}

bool KleinesDateisystem::fuellen()
{
    const QByteArray pfad = QFile::encodeName(this->pfad() + QStringLiteral("/fueller"));
    const int fd = ::open(pfad.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'x');
    ssize_t n = 0;
    do {
        n = ::write(fd, block.constData(), size_t(block.size()));
    } while (n > 0);
    const bool voll = errno == ENOSPC;
    ::close(fd);
    return voll;
}

void KleinesDateisystem::freigeben()
{
    QFile::remove(pfad() + QStringLiteral("/fueller"));
}

bool KleinesDateisystem::schreibschuetzen()
{
    if (!m_eingehaengt)
        return false;
    const bool nutzerraum = mitNutzerraum();
    if (nutzerraum)
        verwaltungsrecht(true);
    // The flags it was mounted with stay: a user namespace may not drop them.
    const bool ok = ::mount(nullptr, QFile::encodeName(pfad()).constData(), nullptr,
                            MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
    if (nutzerraum)
        verwaltungsrecht(false);
    return ok;
}
