#include "grund/AtomareDatei.h"

#include "grund/Format.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fehler = AtomareDatei::Fehler;
using Schritt = Fehler::Schritt;

// Not through a link: one left standing at the target is another user's, and its file is not ours.
std::optional<int> vorhandenerModus(const QByteArray& ziel)
{
    struct stat st {};
    if (::lstat(ziel.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return int(st.st_mode & 07777);
}

// A new, empty file beside the target that nobody else can have opened.
int anlegen(const QByteArray& ziel, int modus, QByteArray& neu)
{
    for (int versuch = 0; versuch < 8; ++versuch) {
        neu = ziel + ".neu-" + QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 36);
        const int fd = ::open(neu.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(modus));
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The rename itself is on disk only once the folder is synced. A failure here leaves the new file
// in place already, so it is not reported as a lost save.
void ordnerSichern(const QByteArray& ziel)
{
    const QByteArray ordner = QFile::encodeName(QFileInfo(QFile::decodeName(ziel)).absolutePath());
    const int fd = ::open(ordner.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

namespace AtomareDatei {

bool allesSchreiben(int fd, QByteArrayView inhalt)
{
    qsizetype geschrieben = 0;
    while (geschrieben < inhalt.size()) {
        const ssize_t n = ::write(fd, inhalt.constData() + geschrieben, size_t(inhalt.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        geschrieben += n;
    }
    return true;
}

QString Fehler::grund() const
{
    if (fremdes)
        return ursache();
    return qt_error_string(fehlernummer);
}

QString Fehler::ursache() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("AtomareDatei", text); };
    if (fremdes)
        return EigeneDatei::Fehler{EigeneDatei::Fehler::Art::fremd, *fremdes, 0}.ursache();
    switch (fehlernummer) {
    case ENOSPC:
    case EDQUOT:
        return tr("Speicherplatz voll");
    case EACCES:
    case EPERM:
        return tr("keine Schreibberechtigung im Ordner");
    case EROFS:
        return tr("der Speicherort ist schreibgeschützt");
    default:
        return formatiert(tr("Fehler beim Schreiben (Systemfehler %1$lld)"), {qint64(fehlernummer)});
    }
}

namespace {

// The new content in a temporary file beside `ziel`, written, synced as asked and closed; none
// when that failed (the temporary file is gone then).
std::optional<Fehler> bereitlegen(const QByteArray& ziel, const QByteArray& inhalt, const Vorgaben& vorgaben,
                                  const std::optional<int>& modus, QByteArray& neu)
{
    const int fd = anlegen(ziel, modus.value_or(0666), neu);
    if (fd < 0)
        return Fehler{Schritt::anlegen, errno, std::nullopt};
    const auto scheitern = [&](Schritt schritt, bool offen) {
        const int nummer = errno;
        if (offen)
            ::close(fd);
        ::unlink(neu.constData());
        return Fehler{schritt, nummer, std::nullopt};
    };
    // The umask only narrows; an explicit or inherited mode is meant exactly.
    if (modus)
        ::fchmod(fd, mode_t(*modus));
    if (!allesSchreiben(fd, inhalt))
        return scheitern(Schritt::schreiben, true);
    if (vorgaben.haltbarkeit == Haltbarkeit::dauerhaft && ::fdatasync(fd) != 0)
        return scheitern(Schritt::sichern, true);
    // Some file systems (network, FUSE) report a failed write only here.
    if (::close(fd) != 0 && errno != EINTR)
        return scheitern(Schritt::sichern, false);
    return std::nullopt;
}

// Puts the prepared file at `ziel` unless something stands there. File systems without an
// exclusive rename take a hard link; those without hard links (some network and FUSE ones) get the
// content written into a file made exclusively at the name itself.
std::optional<Fehler> exklusivEinsetzen(const QByteArray& neu, const QByteArray& ziel, const QByteArray& inhalt,
                                        const Vorgaben& vorgaben, const std::optional<int>& modus)
{
    if (::renameat2(AT_FDCWD, neu.constData(), AT_FDCWD, ziel.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    int nummer = errno;
    if (nummer == EINVAL || nummer == ENOSYS) {
        if (::link(neu.constData(), ziel.constData()) == 0) {
            ::unlink(neu.constData());
            return std::nullopt;
        }
        nummer = errno;
    }
    ::unlink(neu.constData());
    if (nummer != EPERM && nummer != EOPNOTSUPP && nummer != ENOSYS && nummer != EINVAL)
        return Fehler{Schritt::ersetzen, nummer, std::nullopt};
    const int fd =
        ::open(ziel.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(modus.value_or(0666)));
    if (fd < 0)
        return Fehler{Schritt::ersetzen, errno, std::nullopt};
    const bool geschrieben =
        allesSchreiben(fd, inhalt) && (vorgaben.haltbarkeit != Haltbarkeit::dauerhaft || ::fdatasync(fd) == 0);
    nummer = errno;
    if (::close(fd) != 0 || !geschrieben) {
        // Half a new file is no file: it was made here a moment ago.
        ::unlink(ziel.constData());
        return Fehler{Schritt::schreiben, geschrieben ? EIO : nummer, std::nullopt};
    }
    return std::nullopt;
}

} // namespace

std::optional<Fehler> schreiben(const QString& pfad, const QByteArray& inhalt, const Vorgaben& vorgaben)
{
    const QByteArray ziel = QFile::encodeName(EigeneDatei::eigeneVerknuepfungenAufloesen(pfad));
    const std::optional<int> modus = vorgaben.modus ? vorgaben.modus : vorhandenerModus(ziel);
    QByteArray neu;
    if (std::optional<Fehler> fehler = bereitlegen(ziel, inhalt, vorgaben, modus, neu))
        return fehler;
    if (::rename(neu.constData(), ziel.constData()) != 0) {
        const int nummer = errno;
        ::unlink(neu.constData());
        return Fehler{Schritt::ersetzen, nummer, std::nullopt};
    }
    if (vorgaben.haltbarkeit == Haltbarkeit::dauerhaft)
        ordnerSichern(ziel);
    return std::nullopt;
}

std::optional<Fehler> neuAnlegen(const QString& pfad, const QByteArray& inhalt, const Vorgaben& vorgaben)
{
    const QByteArray ziel = QFile::encodeName(pfad);
    QByteArray neu;
    if (std::optional<Fehler> fehler = bereitlegen(ziel, inhalt, vorgaben, vorgaben.modus, neu))
        return fehler;
    if (std::optional<Fehler> fehler = exklusivEinsetzen(neu, ziel, inhalt, vorgaben, vorgaben.modus))
        return fehler;
    if (vorgaben.haltbarkeit == Haltbarkeit::dauerhaft)
        ordnerSichern(ziel);
    return std::nullopt;
}

std::optional<Fehler> anhaengen(const QString& pfad, const QByteArray& inhalt)
{
    const tl::expected<int, EigeneDatei::Fehler> geoeffnet = EigeneDatei::zumAnhaengenOeffnen(pfad);
    if (!geoeffnet) {
        const EigeneDatei::Fehler& f = geoeffnet.error();
        if (f.art == EigeneDatei::Fehler::Art::fremd)
            return Fehler{Schritt::pruefen, 0, f.fremdes};
        return Fehler{Schritt::anlegen, f.fehlernummer, std::nullopt};
    }
    const int fd = *geoeffnet;
    struct stat st {};
    const off_t vorher = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    if (!allesSchreiben(fd, inhalt)) {
        const int nummer = errno;
        // Half an entry would read as a broken one; the file goes back to what it was.
        if (vorher >= 0)
            static_cast<void>(::ftruncate(fd, vorher));
        ::close(fd);
        return Fehler{Schritt::schreiben, nummer, std::nullopt};
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int nummer = errno;
        // Cut through a descriptor opened as carefully: the name may stand for something else now.
        if (const tl::expected<int, EigeneDatei::Fehler> wieder = EigeneDatei::zumAnhaengenOeffnen(pfad)) {
            if (vorher >= 0)
                static_cast<void>(::ftruncate(*wieder, vorher));
            ::close(*wieder);
        }
        return Fehler{Schritt::sichern, nummer, std::nullopt};
    }
    return std::nullopt;
}

} // namespace AtomareDatei
