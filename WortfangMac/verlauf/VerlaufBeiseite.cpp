#include "verlauf/VerlaufBeiseite.h"

#include "grund/AtomareDatei.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A name taken by a file or a link is passed by; past this many, something else is wrong.
constexpr int hoechstVersuche = 100;

QByteArray name(const QString& datei, const QString& stempel, int n)
{
    QString ziel = datei + QStringLiteral(".unlesbar-") + stempel;
    if (n > 1)
        ziel += u'-' + QString::number(n);
    return QFile::encodeName(ziel);
}

// Opens a side name that did not exist: O_EXCL fails on anything standing there, a dangling link
// included, and so never follows one.
int neuOeffnen(const QString& datei, const QString& stempel, QByteArray& pfad)
{
    for (int n = 1; n <= hoechstVersuche; ++n) {
        pfad = name(datei, stempel, n);
        const int fd =
            ::open(pfad.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes what `fuellen` gives into a new side file, synced; removes it again when that fails.
template <typename Fuellen>
VerlaufBeiseite::Ergebnis neuSchreiben(const QString& datei, const QString& stempel, Fuellen fuellen)
{
    QByteArray pfad;
    const int fd = neuOeffnen(datei, stempel, pfad);
    if (fd < 0)
        return {std::nullopt, errno};
    const bool ok = fuellen(fd) && ::fdatasync(fd) == 0;
    const int nummer = errno;
    if (::close(fd) != 0 || !ok) {
        const int fehler = ok ? errno : nummer;
        ::unlink(pfad.constData());
        return {std::nullopt, fehler};
    }
    return {QFile::decodeName(pfad), 0};
}

} // namespace

namespace VerlaufBeiseite {

Ergebnis schreiben(const QString& datei, const QString& stempel, const QByteArray& inhalt)
{
    return neuSchreiben(datei, stempel, [&inhalt](int fd) { return AtomareDatei::allesSchreiben(fd, inhalt); });
}

Ergebnis umbenennen(const QString& datei, const QString& stempel)
{
    const QByteArray von = QFile::encodeName(datei);
    for (int n = 1; n <= hoechstVersuche; ++n) {
        const QByteArray ziel = name(datei, stempel, n);
        // Never over what stands there. Where the file system cannot promise that in one step, a
        // hard link does (it fails on any name that exists), and the old name goes after it.
        if (::renameat2(AT_FDCWD, von.constData(), AT_FDCWD, ziel.constData(), RENAME_NOREPLACE) == 0)
            return {QFile::decodeName(ziel), 0};
        if (errno == EINVAL || errno == ENOSYS) {
            if (::link(von.constData(), ziel.constData()) == 0) {
                ::unlink(von.constData());
                return {QFile::decodeName(ziel), 0};
            }
        }
        if (errno != EEXIST)
            return {std::nullopt, errno};
    }
    return {std::nullopt, EEXIST};
}

Ergebnis kopieren(const QString& datei, const QString& stempel)
{
    const int quelle = ::open(QFile::encodeName(datei).constData(), O_RDONLY | O_CLOEXEC);
    if (quelle < 0)
        return {std::nullopt, errno};
    const Ergebnis e = neuSchreiben(datei, stempel, [quelle](int fd) {
        char puffer[65536];
        for (;;) {
            const ssize_t n = ::read(quelle, puffer, sizeof puffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!AtomareDatei::allesSchreiben(fd, QByteArrayView(puffer, n)))
                return false;
        }
    });
    ::close(quelle);
    return e;
}

} // namespace VerlaufBeiseite
