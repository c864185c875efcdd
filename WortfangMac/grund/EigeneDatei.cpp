/*
 * Opens and reads files at paths where someone else may have placed something. Both lesen and
 * zumAnhaengenOeffnen go through oeffnen, which resolves links where the caller allows it, opens
 * without following a last link, and then checks type, owner and, for appending, the link count on
 * the open descriptor. Failures travel as a Fehler value, which ursache turns into text. The
 * descriptor is closed when a check or a read fails; lesen also closes it after success, while
 * zumAnhaengenOeffnen hands it to its caller.
 */
#include "grund/EigeneDatei.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fehler = EigeneDatei::Fehler;
using Fremdes = EigeneDatei::Fremdes;

constexpr int hoechstensVerknuepfungen = 40;

tl::unexpected<Fehler> fremd(Fremdes was)
{
    return tl::unexpected(Fehler{Fehler::Art::fremd, was, 0});
}

tl::unexpected<Fehler> systemFehler(int nummer)
{
    return tl::unexpected(
        Fehler{nummer == ENOENT ? Fehler::Art::fehlt : Fehler::Art::system, Fremdes::keineDatei, nummer});
}

// Never blocks: a FIFO or a device is opened without waiting for its other end and then refused.
tl::expected<int, Fehler> oeffnen(const QString& pfad, int zugriff, EigeneDatei::Verknuepfung verknuepfung,
                                  bool einzigerName)
{
    // Resolving and opening are two steps. O_NOFOLLOW below refuses a link put at the final name
    // in between, and also another user's link at which the resolution stopped.
    const QString ziel = verknuepfung == EigeneDatei::Verknuepfung::eigeneFolgen
                             ? EigeneDatei::eigeneVerknuepfungenAufloesen(pfad)
                             : pfad;
    const int fd =
        ::open(QFile::encodeName(ziel).constData(), zugriff | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int nummer = errno;
        // O_NOFOLLOW meets a link; a directory opened to write; a FIFO without a reader or a socket.
        if (nummer == ELOOP)
            return fremd(Fremdes::verknuepfung);
        if (nummer == EISDIR || nummer == ENXIO)
            return fremd(Fremdes::keineDatei);
        return systemFehler(nummer);
    }
    struct stat st {};
    // The reason is built as the argument, so errno is read before close can change it.
    const auto ablehnen = [fd](tl::unexpected<Fehler> grund) {
        ::close(fd);
        return grund;
    };
    // The checks ask the descriptor, not the path, so they judge the very file that was opened
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        return ablehnen(systemFehler(errno));
    if (!S_ISREG(st.st_mode))
        return ablehnen(fremd(Fremdes::keineDatei));
    if (st.st_uid != ::geteuid())
        return ablehnen(fremd(Fremdes::fremderBesitzer));
    if (einzigerName && st.st_nlink > 1)
        return ablehnen(fremd(Fremdes::mehrfachVerlinkt));
    // A regular file: its reads and writes are ordinary ones again.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

namespace EigeneDatei {

QString Fehler::ursache() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("EigeneDatei", text); };
    switch (art) {
    case Art::fehlt:
    case Art::system:
        return qt_error_string(fehlernummer);
    case Art::zuGross:
        return tr("sie ist größer als erwartet");
    case Art::fremd:
        break;
    }
    switch (fremdes) {
    case Fremdes::verknuepfung:
        return tr("an ihrer Stelle steht eine Verknüpfung");
    case Fremdes::keineDatei:
        return tr("an ihrer Stelle steht keine gewöhnliche Datei");
    case Fremdes::fremderBesitzer:
        return tr("sie gehört einem anderen Benutzer");
    case Fremdes::mehrfachVerlinkt:
        return tr("sie hat weitere Namen (harte Verknüpfungen)");
    }
    return QString();
}

QString eigeneVerknuepfungenAufloesen(const QString& pfad)
{
    QString aktuell = pfad;
    for (int schritt = 0; schritt < hoechstensVerknuepfungen; ++schritt) {
        const QByteArray name = QFile::encodeName(aktuell);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
            return aktuell;
        // Some file systems report length 0 for a link, hence the fallback of 4095. The extra byte
        // reveals a cut target: a length of 10 gets 11 bytes of room, and if readlink fills all
        // 11, the target has grown since lstat and the link is not followed.
        QByteArray ziel(qsizetype(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
        const ssize_t n = ::readlink(name.constData(), ziel.data(), size_t(ziel.size()));
        if (n <= 0 || n >= ziel.size())
            return aktuell;
        ziel.truncate(n);
        // A relative target is taken from the link's own folder.
        aktuell = QDir::cleanPath(QFileInfo(aktuell).absoluteDir().absoluteFilePath(QFile::decodeName(ziel)));
    }
    // Reached after 40 followed links. The path returned was itself a link when the walk began, so
    // O_NOFOLLOW in oeffnen refuses it.
    return pfad;
}

tl::expected<QByteArray, Fehler> lesen(const QString& pfad, Verknuepfung verknuepfung, std::optional<qint64> hoechstens)
{
    const tl::expected<int, Fehler> fd = oeffnen(pfad, O_RDONLY, verknuepfung, false);
    if (!fd)
        return tl::unexpected(fd.error());
    QByteArray inhalt;
    char puffer[65536];
    for (;;) {
        const ssize_t n = ::read(*fd, puffer, sizeof puffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int nummer = errno;
            ::close(*fd);
            return systemFehler(nummer);
        }
        if (n == 0)
            break;
        // Capped while it is read: the file may grow after a look at its size.
        if (hoechstens && inhalt.size() + n > *hoechstens) {
            ::close(*fd);
            // With a limit of 100000, reads of 65536 and 34464 bytes still pass. One more byte
            // fails, and what was read so far is dropped rather than returned cut.
            return tl::unexpected(Fehler{Fehler::Art::zuGross, Fremdes::keineDatei, 0});
        }
        inhalt.append(puffer, n);
    }
    ::close(*fd);
    return inhalt;
}

tl::expected<int, Fehler> zumAnhaengenOeffnen(const QString& pfad)
{
    return oeffnen(pfad, O_WRONLY | O_APPEND, Verknuepfung::nieFolgen, true);
}

} // namespace EigeneDatei
