#include "grund/AtomareDatei.h"

#include "grund/Format.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Fehler = AtomareDatei::Fehler;
using Schritt = Fehler::Schritt;

// The file a chain of symbolic links ends at; the path itself when there is none (or a loop).
QString zielAufloesen(const QString& pfad)
{
    QFileInfo info(pfad);
    int tiefe = 64;
    while (info.isSymLink() && --tiefe > 0)
        info.setFile(info.symLinkTarget());
    return tiefe > 0 ? info.filePath() : pfad;
}

std::optional<int> vorhandenerModus(const QByteArray& ziel)
{
    struct stat st {};
    if (::stat(ziel.constData(), &st) != 0 || !S_ISREG(st.st_mode))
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
    return qt_error_string(fehlernummer);
}

QString Fehler::ursache() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("AtomareDatei", text); };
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

std::optional<Fehler> schreiben(const QString& pfad, const QByteArray& inhalt, const Vorgaben& vorgaben)
{
    const QByteArray ziel = QFile::encodeName(zielAufloesen(pfad));
    const std::optional<int> modus = vorgaben.modus ? vorgaben.modus : vorhandenerModus(ziel);
    QByteArray neu;
    const int fd = anlegen(ziel, modus.value_or(0666), neu);
    if (fd < 0)
        return Fehler{Schritt::anlegen, errno};
    const auto scheitern = [&](Schritt schritt, bool offen) {
        const int nummer = errno;
        if (offen)
            ::close(fd);
        ::unlink(neu.constData());
        return Fehler{schritt, nummer};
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
    if (::rename(neu.constData(), ziel.constData()) != 0)
        return scheitern(Schritt::ersetzen, false);
    if (vorgaben.haltbarkeit == Haltbarkeit::dauerhaft)
        ordnerSichern(ziel);
    return std::nullopt;
}

std::optional<Fehler> anhaengen(const QString& pfad, const QByteArray& inhalt)
{
    const int fd = ::open(QFile::encodeName(pfad).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return Fehler{Schritt::anlegen, errno};
    struct stat st {};
    const off_t vorher = ::fstat(fd, &st) == 0 ? st.st_size : -1;
    if (!allesSchreiben(fd, inhalt)) {
        const int nummer = errno;
        // Half an entry would read as a broken one; the file goes back to what it was.
        if (vorher >= 0)
            static_cast<void>(::ftruncate(fd, vorher));
        ::close(fd);
        return Fehler{Schritt::schreiben, nummer};
    }
    if (::close(fd) != 0 && errno != EINTR) {
        const int nummer = errno;
        if (vorher >= 0)
            static_cast<void>(::truncate(QFile::encodeName(pfad).constData(), vorher));
        return Fehler{Schritt::sichern, nummer};
    }
    return std::nullopt;
}

} // namespace AtomareDatei
