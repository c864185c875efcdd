/*
 * Spares a repeated checksum run by comparing a small JSON note with the model file's present size
 * and time. A check first tries the note; if that does not fit, it deletes the note, hashes the
 * file and writes a new one on success. A caller that has already verified the bytes can write the
 * note directly.
 */
#include "audio/PruefVermerk.h"

#include "audio/Pruefsumme.h"
#include "grund/AtomareDatei.h"
#include "grund/DiagnoseLog.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace {

struct Stempel {
    qint64 groesse = -1;
    qint64 geaendert = -1;
    bool operator==(const Stempel&) const = default;
};

std::optional<Stempel> stempel(const QString& modell)
{
    const QFileInfo info(modell);
    if (!info.isFile())
        return std::nullopt;
    return Stempel{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

// A failed write is logged and not passed on, so the result of the check does not depend on the
// note.
void schreiben(const QString& modell, const QByteArray& sha1, const Stempel& s)
{
    const QJsonObject o{{QStringLiteral("sha1"), QString::fromLatin1(sha1.toLower())},
                        {QStringLiteral("groesse"), s.groesse},
                        {QStringLiteral("geaendert"), s.geaendert}};
    const QString ziel = PruefVermerk::datei(modell);
    // No sync: a note lost in a crash only costs the next load one more check of the file.
    const AtomareDatei::Vorgaben vorgaben{AtomareDatei::Haltbarkeit::fluechtig, 0600};
    if (const auto fehler = AtomareDatei::schreiben(ziel, QJsonDocument(o).toJson(QJsonDocument::Compact), vorgaben))
        DiagnoseLog::schreiben(QStringLiteral("Prüfvermerk: ") + QFileInfo(ziel).fileName() +
                               QStringLiteral(" nicht geschrieben: ") + fehler->grund());
}

bool vermerkt(const QString& modell, const QByteArray& erwartet, const Stempel& s)
{
    QFile f(PruefVermerk::datei(modell));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(f.read(4096)).object();
    // A missing number reads as -2, which no file size equals, so a broken or incomplete note does
    // not fit and the file is hashed.
    return o.value(QStringLiteral("sha1")).toString().toLatin1() == erwartet.toLower() &&
           o.value(QStringLiteral("groesse")).toInteger(-2) == s.groesse &&
           o.value(QStringLiteral("geaendert")).toInteger(-2) == s.geaendert;
}

} // namespace

namespace PruefVermerk {

QString datei(const QString& modell)
{
    return modell + QStringLiteral(".geprueft");
}

bool stimmt(const QString& modell, const QByteArray& erwartet, const std::atomic<bool>* abbruch)
{
    const std::optional<Stempel> vorher = stempel(modell);
    if (!vorher || erwartet.isEmpty())
        return false;
    if (vermerkt(modell, erwartet, *vorher))
        return true;
    // Removed before the long read, so a mismatch or an abort leaves no outdated note behind.
    QFile::remove(datei(modell));
    if (!Pruefsumme::stimmt(modell, erwartet, abbruch))
        return false;
    // Noted only when the file did not change while it was read.
    if (stempel(modell) == vorher)
        schreiben(modell, erwartet, *vorher);
    return true;
}

// Hashes nothing itself: the caller vouches for sha1. Call it once the file is complete at its
// final path, since a later change of size or time makes the note useless.
void merken(const QString& modell, const QByteArray& sha1)
{
    if (const std::optional<Stempel> s = stempel(modell))
        schreiben(modell, sha1, *s);
}

} // namespace PruefVermerk
