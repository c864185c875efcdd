#include "grund/linux/Signale.h"

#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Everything the crash handler needs is prepared before a crash: it may only use calls that are
// safe inside a signal handler.
char absturzOrdner[1024];
char prozess[64];
int beendenRohr[2] = {-1, -1};

// The main thread's stack, taken by its own signal handler when the watchdog is about to end a
// hung process from another thread. -1: not taken.
pthread_t hauptthread;
std::atomic<bool> hauptthreadBekannt{false};
void* hauptStapel[64];
std::atomic<int> hauptStapelTiefe{-1};

// A real-time signal: nothing else in the program uses it, and nothing sends it by accident.
int stapelSignal()
{
    return SIGRTMIN + 3;
}

void anhaengen(char*& p, const char* ende, const char* text)
{
    while (*text && p < ende)
        *p++ = *text++;
}

void zahlAnhaengen(char*& p, const char* ende, long zahl, int breite = 0)
{
    char ziffern[24];
    int n = 0;
    const bool negativ = zahl < 0;
    unsigned long u = negativ ? 0UL - (unsigned long)zahl : (unsigned long)zahl;
    do {
        ziffern[n++] = char('0' + u % 10);
        u /= 10;
    } while (u && n < 20);
    while (n < breite && n < 20)
        ziffern[n++] = '0';
    if (negativ && p < ende)
        *p++ = '-';
    while (n > 0 && p < ende)
        *p++ = ziffern[--n];
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

struct Zeitpunkt {
    long jahr, monat, tag, stunde, minute, sekunde;
};

// UTC calendar fields from seconds since 1970 without gmtime (not async-signal-safe).
Zeitpunkt zerlegen(long sekunden)
{
    Zeitpunkt z{};
    long tage = sekunden / 86400;
    const long rest = sekunden % 86400;
    z.stunde = rest / 3600;
    z.minute = (rest % 3600) / 60;
    z.sekunde = rest % 60;
    // Howard Hinnant's days-to-civil.
    tage += 719468;
    const long era = (tage >= 0 ? tage : tage - 146096) / 146097;
    const long doe = tage - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    z.tag = doy - (153 * mp + 2) / 5 + 1;
    z.monat = mp < 10 ? mp + 3 : mp - 9;
    z.jahr = yoe + era * 400 + (z.monat <= 2 ? 1 : 0);
    return z;
}

// "YYYY-MM-DD", then `vorZeit`, then hour, minute and second with `zeitTrenner` between them.
void zeitpunktAnhaengen(char*& p, const char* ende, const Zeitpunkt& z, const char* vorZeit, const char* zeitTrenner)
{
    zahlAnhaengen(p, ende, z.jahr, 4);
    anhaengen(p, ende, "-");
    zahlAnhaengen(p, ende, z.monat, 2);
    anhaengen(p, ende, "-");
    zahlAnhaengen(p, ende, z.tag, 2);
    anhaengen(p, ende, vorZeit);
    zahlAnhaengen(p, ende, z.stunde, 2);
    anhaengen(p, ende, zeitTrenner);
    zahlAnhaengen(p, ende, z.minute, 2);
    anhaengen(p, ende, zeitTrenner);
    zahlAnhaengen(p, ende, z.sekunde, 2);
}

void beimAbsturz(int sig)
{
    const long jetzt = long(::time(nullptr));
    const Zeitpunkt zeit = zerlegen(jetzt);

    char pfad[1200];
    char* p = pfad;
    const char* ende = pfad + sizeof pfad - 1;
    anhaengen(p, ende, absturzOrdner);
    anhaengen(p, ende, "/");
    anhaengen(p, ende, prozess);
    anhaengen(p, ende, "-");
    zeitpunktAnhaengen(p, ende, zeit, "-", "");
    anhaengen(p, ende, "-");
    zahlAnhaengen(p, ende, long(::getpid()));
    anhaengen(p, ende, ".absturz");
    *p = 0;

    const int fd = ::open(pfad, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char kopf[512];
        char* k = kopf;
        const char* kende = kopf + sizeof kopf;
        anhaengen(k, kende, "Prozess: ");
        anhaengen(k, kende, prozess);
        anhaengen(k, kende, "\nPID: ");
        zahlAnhaengen(k, kende, long(::getpid()));
        anhaengen(k, kende, "\nVersion: " WORTFANG_VERSION "\nSignal: ");
        zahlAnhaengen(k, kende, sig);
        anhaengen(k, kende, " (");
        anhaengen(k, kende, signalName(sig));
        anhaengen(k, kende, ")\nZeit: ");
        zeitpunktAnhaengen(k, kende, zeit, "T", ":");
        anhaengen(k, kende, "Z\n\n");
        [[maybe_unused]] const ssize_t n = ::write(fd, kopf, size_t(k - kopf));
        // A hang ended by the watchdog: where the main thread stood comes first, the watchdog's
        // own stack after it.
        const int hauptTiefe = hauptStapelTiefe.load();
        if (hauptTiefe > 0) {
            const char titel[] = "Hauptthread:\n";
            [[maybe_unused]] const ssize_t m = ::write(fd, titel, sizeof titel - 1);
            ::backtrace_symbols_fd(hauptStapel, hauptTiefe, fd);
            [[maybe_unused]] const ssize_t l = ::write(fd, "\n", 1);
        }
        const char stapelTitel[] = "Stapel:\n";
        [[maybe_unused]] const ssize_t s = ::write(fd, stapelTitel, sizeof stapelTitel - 1);
        void* rahmen[64];
        const int anzahl = ::backtrace(rahmen, 64);
        ::backtrace_symbols_fd(rahmen, anzahl, fd);
        ::close(fd);
    }
    // The handler was installed with SA_RESETHAND: this raise takes the default course.
    ::raise(sig);
}

void beimStapelWunsch(int)
{
    const int alt = errno;
    hauptStapelTiefe.store(::backtrace(hauptStapel, 64));
    errno = alt;
}

void beimBeenden(int sig)
{
    const char c = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(beendenRohr[1], &c, 1);
}

} // namespace

namespace Signale {

void absturzberichteSchreiben(const QString& prozessName)
{
    const QByteArray ordner = QFile::encodeName(Pfade::absturzOrdner());
    const QByteArray name = prozessName.toUtf8();
    std::strncpy(absturzOrdner, ordner.constData(), sizeof absturzOrdner - 1);
    std::strncpy(prozess, name.constData(), sizeof prozess - 1);

    // backtrace() loads libgcc on first use, which allocates: do that now, not inside a crash.
    void* probe[1];
    ::backtrace(probe, 1);

    static char stapel[64 * 1024];
    stack_t alternativ{};
    alternativ.ss_sp = stapel;
    alternativ.ss_size = sizeof stapel;
    ::sigaltstack(&alternativ, nullptr);

    struct sigaction aktion {};
    aktion.sa_handler = beimAbsturz;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(sig, &aktion, nullptr);

    struct sigaction wunsch {};
    wunsch.sa_handler = beimStapelWunsch;
    sigemptyset(&wunsch.sa_mask);
    wunsch.sa_flags = SA_RESTART | SA_ONSTACK;
    ::sigaction(stapelSignal(), &wunsch, nullptr);
    hauptthread = ::pthread_self();
    hauptthreadBekannt = true;
}

bool hauptthreadStapelFesthalten(std::chrono::milliseconds frist)
{
    if (!hauptthreadBekannt || ::pthread_equal(hauptthread, ::pthread_self()))
        return false;
    hauptStapelTiefe = -1;
    if (::pthread_kill(hauptthread, stapelSignal()) != 0)
        return false;
    // A thread stuck in the kernel runs its handler only once it comes back out.
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (hauptStapelTiefe.load() < 0) {
        if (std::chrono::steady_clock::now() >= ende)
            return false;
        ::usleep(5000);
    }
    return true;
}

void beendenUeberEreignisschleife()
{
    if (beendenRohr[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, beendenRohr) != 0)
        return;
    auto* melder = new QSocketNotifier(beendenRohr[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(melder, &QSocketNotifier::activated, melder, [] {
        char c = 0;
        if (::read(beendenRohr[0], &c, 1) == 1)
            DiagnoseLog::schreiben(QStringLiteral("Signal ") + QString::fromLatin1(signalName(c)) +
                                   QStringLiteral(": Wortfang wird beendet"));
        QCoreApplication::quit();
    });
    struct sigaction aktion {};
    aktion.sa_handler = beimBeenden;
    sigemptyset(&aktion.sa_mask);
    aktion.sa_flags = SA_RESTART;
    // SIGHUP: the session ends (systemd sends it after SIGTERM) or the terminal closes.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &aktion, nullptr);
}

} // namespace Signale
