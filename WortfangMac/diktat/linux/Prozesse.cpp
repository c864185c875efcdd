#include "diktat/linux/Prozesse.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <climits>
#include <functional>
#include <unistd.h>

namespace Prozesse {

namespace {

// Far deeper than any process tree of a desktop; a loop in what /proc shows ends here.
constexpr int maxTiefe = 128;

QString procPfad(qint32 pid, const char* datei)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1StringView(datei));
}

// The target of a link as the kernel gives it ("/usr/bin/x", "socket:[12345]"); empty when unreadable.
QByteArray linkZiel(const QString& pfad)
{
    char puffer[PATH_MAX];
    const ssize_t n = ::readlink(QFile::encodeName(pfad).constData(), puffer, sizeof puffer);
    if (n <= 0)
        return QByteArray();
    return QByteArray(puffer, n);
}

} // namespace

std::optional<QString> programmDatei(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray ziel = linkZiel(procPfad(pid, "exe"));
    if (ziel.isEmpty())
        return std::nullopt;
    return QFile::decodeName(ziel);
}

std::optional<qint32> elternteil(qint32 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile stat(procPfad(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, the last ')' ends it.
    const QByteArray zeile = stat.read(4096);
    const qsizetype ende = zeile.lastIndexOf(')');
    if (ende < 0)
        return std::nullopt;
    const QList<QByteArray> felder = zeile.mid(ende + 1).simplified().split(' ');
    if (felder.size() < 2)
        return std::nullopt;
    bool gut = false;
    const qint32 eltern = felder.at(1).toInt(&gut);
    if (!gut)
        return std::nullopt;
    return eltern;
}

namespace {

// Whether `kind` descends from `ahn`, its parents looked up through `eltern`.
bool stammtAb(qint32 kind, qint32 ahn, const std::function<std::optional<qint32>(qint32)>& eltern)
{
    if (kind <= 0 || ahn <= 0 || kind == ahn)
        return false;
    qint32 p = kind;
    for (int i = 0; i < maxTiefe; ++i) {
        const std::optional<qint32> e = eltern(p);
        if (!e || *e <= 0)
            return false;
        if (*e == ahn)
            return true;
        if (*e == p)
            return false;
        p = *e;
    }
    return false;
}

// The window's process and the other are one program: the same, a descendant, or the same
// executable (`fensterDatei`, read once by whoever asks for many).
bool einProgramm(qint32 fensterProzess, qint32 anderer, const std::function<std::optional<qint32>(qint32)>& eltern,
                 const std::function<std::optional<QString>()>& fensterDatei)
{
    if (fensterProzess <= 0 || anderer <= 0)
        return false;
    if (fensterProzess == anderer || stammtAb(anderer, fensterProzess, eltern))
        return true;
    const std::optional<QString> datei = fensterDatei();
    return datei && programmDatei(anderer) == datei;
}

} // namespace

bool nachfahre(qint32 kind, qint32 ahn)
{
    return stammtAb(kind, ahn, &elternteil);
}

bool einProgramm(qint32 fensterProzess, qint32 anderer)
{
    return einProgramm(fensterProzess, anderer, &elternteil,
                       [fensterProzess] { return programmDatei(fensterProzess); });
}

QList<qint32> programmProzesse(qint32 fensterProzess)
{
    // Every process's parent and the window's executable are read once, not once per process.
    QHash<qint32, qint32> eltern;
    const QStringList eintraege = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& eintrag : eintraege) {
        bool zahl = false;
        const qint32 pid = eintrag.toInt(&zahl);
        if (!zahl)
            continue;
        if (const std::optional<qint32> e = elternteil(pid))
            eltern.insert(pid, *e);
    }
    const auto elternAus = [&eltern](qint32 pid) -> std::optional<qint32> {
        const auto it = eltern.constFind(pid);
        return it == eltern.cend() ? std::nullopt : std::optional<qint32>(*it);
    };
    const std::optional<QString> datei = programmDatei(fensterProzess);
    QList<qint32> prozesse;
    for (auto it = eltern.cbegin(); it != eltern.cend(); ++it) {
        if (einProgramm(fensterProzess, it.key(), elternAus, [&datei] { return datei; }))
            prozesse.append(it.key());
    }
    std::sort(prozesse.begin(), prozesse.end());
    return prozesse;
}

QList<quint64> sockets(qint32 pid)
{
    QList<quint64> inodes;
    if (pid <= 0)
        return inodes;
    const QDir ordner(procPfad(pid, "fd"));
    const QStringList eintraege = ordner.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& eintrag : eintraege) {
        const QByteArray ziel = linkZiel(ordner.filePath(eintrag));
        if (!ziel.startsWith("socket:[") || !ziel.endsWith(']'))
            continue;
        bool gut = false;
        const quint64 inode = ziel.mid(8, ziel.size() - 9).toULongLong(&gut);
        if (gut)
            inodes.append(inode);
    }
    return inodes;
}

} // namespace Prozesse
