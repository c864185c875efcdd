/*
 * Makes folders private in two ways: by mode bits for what already exists, and by a default ACL
 * for what is created later. `privatAnlegen` drives the rest: it makes the path level by level,
 * narrows the last folder if others can reach it, then sets the ACL. The ACL is built by hand as
 * the raw bytes of the extended attribute. No state is kept between calls.
 */
#include "grund/linux/Dateirechte.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// The kernel's format of "system.posix_acl_default" (linux/posix_acl_xattr.h): a version, then the
// entries sorted by tag, all little-endian.
constexpr quint32 aclVersion = 0x0002;
constexpr quint16 aclBesitzer = 0x01;
constexpr quint16 aclGruppe = 0x04;
constexpr quint16 aclAndere = 0x20;
constexpr quint32 aclOhneId = 0xFFFFFFFFu;

// Low byte first, whatever the machine's own byte order: 0x0102 is appended as 02 01.
void anhaengen16(QByteArray& b, quint16 wert)
{
    b.append(char(wert & 0xff));
    b.append(char(wert >> 8));
}

void anhaengen32(QByteArray& b, quint32 wert)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((wert >> (8 * i)) & 0xff));
}

// Each entry takes 8 bytes (tag 2, rights 2, id 4), so the result is 4 + 3 * 8 = 28 bytes. Rights
// 7 are read, write and execute; 0 is none. The table's order must stay ascending by tag.
QByteArray nurBesitzer()
{
    QByteArray b;
    anhaengen32(b, aclVersion);
    const quint16 eintraege[3][2] = {{aclBesitzer, 7}, {aclGruppe, 0}, {aclAndere, 0}};
    for (const auto& [tag, rechte] : eintraege) {
        anhaengen16(b, tag);
        anhaengen16(b, rechte);
        anhaengen32(b, aclOhneId);
    }
    return b;
}

bool ordnerAnlegen(const QByteArray& pfad)
{
    // `stat` follows links, so a link to a folder passes as a level; a plain file in the way gives
    // false.
    struct stat st {};
    if (::stat(pfad.constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (::mkdir(pfad.constData(), 0700) == 0)
        return true;
    // Another thread or process may have made it meanwhile.
    return errno == EEXIST && ::stat(pfad.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace Dateirechte {

int modus(const QString& pfad)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(pfad).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

bool privatVorgabeSetzen(const QString& ordner)
{
    const QByteArray acl = nurBesitzer();
    return ::setxattr(QFile::encodeName(ordner).constData(), "system.posix_acl_default", acl.constData(),
                      size_t(acl.size()), 0) == 0;
}

void verengen(const QString& ordner)
{
    ::chmod(QFile::encodeName(ordner).constData(), 0700);
    QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray pfad = QFile::encodeName(it.next());
        struct stat st {};
        // `chmod` follows links, so narrowing a link would change its target, which may lie
        // outside this folder.
        if (::lstat(pfad.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode))
            ::chmod(pfad.constData(), 0700);
        else if (st.st_mode & 077)
            ::chmod(pfad.constData(), st.st_mode & 07700);
    }
}

bool privatAnlegen(const QString& ordner)
{
    // A relative path is refused, since the loop below builds every level from the root: "/a/b"
    // gives "/a", then "/a/b".
    const QString sauber = QDir::cleanPath(ordner);
    if (sauber.isEmpty() || !QDir::isAbsolutePath(sauber))
        return false;
    // Every missing level is made here with 0700 (the XDG rules ask that of the base folders too).
    QString bisher;
    for (const QString& teil : sauber.split(u'/', Qt::SkipEmptyParts)) {
        bisher += u'/' + teil;
        if (!ordnerAnlegen(QFile::encodeName(bisher)))
            return false;
    }
    const int jetzt = modus(sauber);
    if (jetzt < 0)
        return false;
    // 0755 & 077 is 055, so the whole tree is walked; a folder already at 0700 gives 0 and skips
    // the walk.
    if (jetzt & 077)
        verengen(sauber);
    // The result is ignored on purpose of the contract: a file system without ACLs still gives
    // true.
    privatVorgabeSetzen(sauber);
    return true;
}

} // namespace Dateirechte
