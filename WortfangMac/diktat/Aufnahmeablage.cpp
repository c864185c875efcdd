/*
 * Moves recordings into a folder and thins that folder out. ablegen looks for a free name and
 * leaves the move to verschieben, which goes through a temporary file beside the target, so that
 * the target name never stands for half a copy. ausduennen works independently of both, by
 * modification time. No state is kept between calls.
 */
#include "diktat/Aufnahmeablage.h"

#include "grund/Pfade.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

std::filesystem::path pfad(const QString& datei)
{
    return std::filesystem::path(QFile::encodeName(datei).toStdString());
}

} // namespace

namespace Aufnahmeablage {

std::optional<QString> verschieben(const QString& quelle, const QString& ziel)
{
    namespace fs = std::filesystem;
    const QFileInfo info(ziel);
    // Lies in the target's folder, so the second rename stays within one file system. The name
    // does not end in .m4a, so a leftover is not taken for a recording by ausduennen.
    const QString neben = info.absoluteDir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".teil-") +
                                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::error_code ec;
    bool kopiert = false;
    fs::rename(pfad(quelle), pfad(neben), ec);
    if (ec) {
        // Another file system: copy, and drop the source only when everything went well.
        ec.clear();
        fs::copy_file(pfad(quelle), pfad(neben), ec);
        if (ec) {
            const QString fehler = QString::fromStdString(ec.message());
            fs::remove(pfad(neben), ec);
            return fehler;
        }
        kopiert = true;
    }
    fs::rename(pfad(neben), pfad(ziel), ec);
    if (ec) {
        const QString fehler = QString::fromStdString(ec.message());
        std::error_code zurueck;
        // Undone the way it came: after a copy the source still exists and the copy goes; after a
        // rename the file gets its old name back.
        if (kopiert)
            fs::remove(pfad(neben), zurueck);
        else
            fs::rename(pfad(neben), pfad(quelle), zurueck);
        return fehler;
    }
    // A source that cannot be removed is no failure, since the target is already complete.
    if (kopiert)
        fs::remove(pfad(quelle), ec);
    return std::nullopt;
}

tl::expected<QString, QString> ablegen(const QString& aufnahme, const QString& ordner, const QString& basis)
{
    if (Pfade::privat(ordner).isEmpty())
        return tl::unexpected(QStringLiteral("Ordner ") + ordner + QStringLiteral(" nicht anlegbar"));
    const QDir dir(ordner);
    // Names have a resolution of one second; a second recording of the same second gets a number.
    QString ziel = dir.filePath(basis + QStringLiteral(".m4a"));
    // exists() follows links and is false for a dangling one, so the link itself is asked for too;
    // otherwise the move would replace it.
    for (int n = 2; QFileInfo::exists(ziel) || QFileInfo(ziel).isSymLink(); ++n)
        ziel = dir.filePath(basis + u'-' + QString::number(n) + QStringLiteral(".m4a"));
    if (const std::optional<QString> fehler = verschieben(aufnahme, ziel))
        return tl::unexpected(*fehler);
    return ziel;
}

void ausduennen(const QString& ordner, int hoechstens, const QString& schonen)
{
    const QDir dir(ordner);
    if (ordner.isEmpty() || !dir.exists())
        return;
    struct Datei {
        QString pfad;
        QDateTime datum;
    };
    std::vector<Datei> dateien;
    const QString geschont = schonen.isEmpty() ? QString() : QFileInfo(schonen).absoluteFilePath();
    bool geschontDa = false;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (info.suffix() != QStringLiteral("m4a"))
            continue;
        if (info.absoluteFilePath() == geschont) {
            geschontDa = true;
            continue;
        }
        QDateTime datum = info.lastModified();
        if (!datum.isValid())
            datum = QDateTime::fromMSecsSinceEpoch(0);
        dateien.push_back({info.absoluteFilePath(), datum});
    }
    // With hoechstens 3 and the spared file present, 2 places are left, so of 5 other files the 3
    // oldest go. The lower bound 0 keeps a negative number from wrapping in the unsigned type.
    const std::size_t platz = std::size_t(std::max(0, geschontDa ? hoechstens - 1 : hoechstens));
    if (dateien.size() <= platz)
        return;
    std::stable_sort(dateien.begin(), dateien.end(), [](const Datei& a, const Datei& b) { return a.datum < b.datum; });
    for (std::size_t i = 0; i < dateien.size() - platz; ++i)
        QFile::remove(dateien[i].pfad);
}

} // namespace Aufnahmeablage
