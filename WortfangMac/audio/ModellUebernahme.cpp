/*
 * Takes over a model file the user already has: its SHA-1 decides which of the given targets it
 * is, and the result is that target's index. The size is checked first, then the whole file is
 * hashed, and only a match is copied, through a part file that is renamed into place. The work
 * blocks, so a coroutine wrapper runs it on the pool.
 */
#include "audio/ModellUebernahme.h"

#include "audio/ModellDownload.h"
#include "audio/PruefVermerk.h"
#include "audio/Pruefsumme.h"
#include "grund/Hintergrund.h"
#include "grund/Pfade.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace ModellUebernahme {

namespace {

tl::unexpected<Fehler> fehler(Fehler::Art art, const QString& text)
{
    return tl::unexpected(Fehler{art, text});
}

// Copies `quelle` to `ziel` through "<ziel>.part", checking the copied bytes against `sha1`.
tl::expected<void, Fehler> kopieren(const QString& quelle, const QString& ziel, const QByteArray& sha1)
{
    QFile von(quelle);
    if (!von.open(QIODevice::ReadOnly))
        return fehler(Fehler::Art::nichtLesbar, QStringLiteral("nicht lesbar: ") + von.errorString());
    if (Pfade::privat(QFileInfo(ziel).absolutePath()).isEmpty())
        return fehler(Fehler::Art::schreiben, QStringLiteral("Zielordner nicht anlegbar"));
    const QString teilPfad = ziel + QStringLiteral(".part");
    QFile teil(teilPfad);
    // Truncating drops what an earlier, interrupted copy left under this name.
    if (!teil.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fehler(Fehler::Art::schreiben, QStringLiteral("nicht schreibbar: ") + teil.errorString());
    teil.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const auto scheitern = [&](Fehler::Art art, const QString& text) {
        teil.close();
        QFile::remove(teilPfad);
        return fehler(art, text);
    };
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 gelesen = von.read(block.data(), block.size());
        if (gelesen < 0)
            return scheitern(Fehler::Art::nichtLesbar, QStringLiteral("Lesefehler: ") + von.errorString());
        if (gelesen == 0)
            break;
        // Hashes the very bytes written: the source is read a second time here and may have
        // changed since it was identified.
        hash.addData(QByteArrayView(block.constData(), gelesen));
        if (teil.write(block.constData(), gelesen) != gelesen)
            return scheitern(Fehler::Art::schreiben, QStringLiteral("Schreibfehler: ") + teil.errorString());
    }
    // QFile buffers writes, so a full disk may show only now; close() returns no result.
    if (!teil.flush())
        return scheitern(Fehler::Art::schreiben, QStringLiteral("Schreibfehler: ") + teil.errorString());
    teil.close();
    if (hash.result().toHex() != sha1.toLower())
        return scheitern(Fehler::Art::unbekannt, QStringLiteral("Datei änderte sich beim Kopieren"));
    // Part file and target share a folder, so the rename replaces an older target in one step.
    if (std::rename(QFile::encodeName(teilPfad).constData(), QFile::encodeName(ziel).constData()) != 0)
        return scheitern(Fehler::Art::schreiben, QStringLiteral("Umbenennen fehlgeschlagen"));
    return {};
}

} // namespace

tl::expected<int, Fehler> uebernehmen(const QString& quelle, const QList<Ziel>& ziele)
{
    const QFileInfo info(quelle);
    if (!info.isFile() || !info.isReadable())
        return fehler(Fehler::Art::nichtLesbar, QStringLiteral("keine lesbare Datei"));
    // A file far larger than every model it could be is not read at all.
    qint64 groesste = 0;
    // For 100,000,000 expected bytes the bound is 105,000,000, as 5 % exceeds the 4 MiB minimum.
    // Without targets it stays 0, and every file that is not empty is refused.
    for (const Ziel& z : ziele)
        groesste = std::max(groesste, ModellDownload::hoechstens(z.bytes));
    if (info.size() > groesste)
        return fehler(Fehler::Art::unbekannt, QStringLiteral("größer als jedes bekannte Modell (") +
                                                  QString::number(info.size()) + QStringLiteral(" B)"));
    const std::optional<QByteArray> summe = Pruefsumme::sha1(quelle);
    if (!summe)
        return fehler(Fehler::Art::nichtLesbar, QStringLiteral("nicht lesbar"));
    for (int i = 0; i < ziele.size(); ++i) {
        const Ziel& z = ziele.at(i);
        // A target without a checksum never matches; of several with the same one, the first wins.
        if (z.sha1.isEmpty() || *summe != z.sha1.toLower())
            continue;
        // The model in its own place needs no copy, only the note.
        if (QFileInfo(z.datei).canonicalFilePath() != info.canonicalFilePath()) {
            // A target that does not exist yet has an empty canonical path, so it counts as
            // different and is copied.
            if (const auto kopiert = kopieren(quelle, z.datei, z.sha1); !kopiert)
                return tl::unexpected(kopiert.error());
        }
        PruefVermerk::merken(z.datei, z.sha1);
        return i;
    }
    return fehler(Fehler::Art::unbekannt, QStringLiteral("Prüfsumme ") + QString::fromLatin1(*summe) +
                                              QStringLiteral(" gehört zu keinem bekannten Modell"));
}

QCoro::Task<tl::expected<int, Fehler>> uebernehmenImHintergrund(QString quelle, QList<Ziel> ziele)
{
    // The lambda holds its own copies, so the pool does not depend on the coroutine's frame.
    const QFuture<tl::expected<int, Fehler>> arbeit =
        imHintergrund([quelle, ziele] { return uebernehmen(quelle, ziele); });
    co_return co_await arbeit;
}

} // namespace ModellUebernahme
