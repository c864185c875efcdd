/*
 * Files recordings into two subfolders of the data folder and limits how much stays in each.
 * Aufnahmeablage does the filing, while this code picks the folder, the time in the name and what
 * follows a failure. Leftovers of ended runs pass through retten one by one, and vormerken then
 * notes each rescued one in the settings by its file name, with a known reason in a second
 * setting. vorgemerkteNehmen turns those notes back into paths and clears them. Discards have a
 * clean-up of their own, by age, number and total size.
 */
#include "diktat/Rettungsablage.h"

#include "audio/DictationAudioFile.h"
#include "diktat/Aufnahmeablage.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <vector>

// Only the clock's address is kept, so the clock must outlive this object.
Rettungsablage::Rettungsablage(Uhr& uhr)
    : m_uhr(&uhr)
{}

QString Rettungsablage::verworfenOrdner()
{
    return QDir(Pfade::datenOrdner()).filePath(QStringLiteral("verworfen"));
}

QString Rettungsablage::rettungsOrdner()
{
    return QDir(Pfade::datenOrdner()).filePath(QStringLiteral("gerettet"));
}

std::optional<QString> Rettungsablage::retten(const QString& aufnahme, const QDateTime& zeit) const
{
    // Every rescue keeps its own file: a second failure in a row must not replace the first.
    const auto ziel = Aufnahmeablage::ablegen(
        aufnahme, rettungsOrdner(), QStringLiteral("gerettet-") + zeitstempel(zeit.isValid() ? zeit : m_uhr->jetzt()));
    if (ziel) {
        Aufnahmeablage::ausduennen(rettungsOrdner(), hoechstens, *ziel);
        return *ziel;
    }
    // The recording stays in the recording folder, where the next start finds it again.
    DiagnoseLog::schreiben(QStringLiteral("Rettungsnetz fehlgeschlagen: ") + ziel.error());
    return std::nullopt;
}

std::optional<QString> Rettungsablage::verworfenAblegen(const QString& aufnahme) const
{
    const auto ziel = Aufnahmeablage::ablegen(aufnahme, verworfenOrdner(),
                                              QStringLiteral("verworfen-") + zeitstempel(m_uhr->jetzt()));
    if (ziel) {
        // Runs once the new file is in the folder, so that its size and the place it takes count
        // towards the limits.
        verworfeneAufraeumen();
        return *ziel;
    }
    // The recording stays where it was: the next start keeps it with the rescued ones.
    DiagnoseLog::schreiben(QStringLiteral("Verwurf-Netz: Übernahme gescheitert — ") + ziel.error());
    return std::nullopt;
}

void Rettungsablage::liegengebliebeneRetten() const
{
    QStringList liegen = DictationAudioFile::liegengeblieben();
    if (const QString frueher = DictationAudioFile::frueherOrdner(); !frueher.isEmpty())
        liegen += DictationAudioFile::liegengeblieben(frueher);
    // Two folders may have been joined here, so the order within either list is not enough.
    std::sort(liegen.begin(), liegen.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).lastModified() < QFileInfo(b).lastModified();
    });
    // Oldest first, so that the thinning-out after each rescue keeps the newest.
    for (const QString& pfad : std::as_const(liegen)) {
        // Read before the move: afterwards nothing is left at this path to ask, and the log line
        // below needs the time as well.
        const QDateTime geaendert = QFileInfo(pfad).lastModified();
        // Named for when it was last written: the time of the crash.
        if (const std::optional<QString> ziel = retten(pfad, geaendert)) {
            DiagnoseLog::schreiben(QStringLiteral("Aufnahme eines abgebrochenen Laufs (") +
                                   geaendert.toUTC().toString(Qt::ISODate) + QStringLiteral(") gesichert als ") +
                                   QFileInfo(*ziel).fileName());
            vormerken(*ziel);
        }
    }
}

namespace {

// For unbekannt the text is empty, which vormerken takes as the sign to store no reason.
QString anlassText(Rettungsablage::Anlass anlass)
{
    switch (anlass) {
    case Rettungsablage::Anlass::aufnahme:
        return QStringLiteral("aufnahme");
    case Rettungsablage::Anlass::verarbeitung:
        return QStringLiteral("verarbeitung");
    case Rettungsablage::Anlass::unbekannt:
        break;
    }
    return QString();
}

// The way back from anlassText. A name without a stored reason arrives as an invalid QVariant,
// which equals neither text and so ends as unbekannt.
Rettungsablage::Anlass anlassAus(const QVariant& text)
{
    if (text == QStringLiteral("aufnahme"))
        return Rettungsablage::Anlass::aufnahme;
    if (text == QStringLiteral("verarbeitung"))
        return Rettungsablage::Anlass::verarbeitung;
    return Rettungsablage::Anlass::unbekannt;
}

} // namespace

// Only the file name is stored; vorgemerkteNehmen joins it to the rescue folder again. Noting a
// recording twice keeps one entry at its first position. A known reason replaces the one stored
// before, while unbekannt leaves that one as it was.
void Rettungsablage::vormerken(const QString& gerettet, Anlass anlass) const
{
    QStringList namen = Einstellung::ungemeldeteAufnahmen.lesen();
    const QString name = QFileInfo(gerettet).fileName();
    if (!namen.contains(name)) {
        namen.append(name);
        Einstellung::ungemeldeteAufnahmen.schreiben(namen);
    }
    if (const QString text = anlassText(anlass); !text.isEmpty()) {
        QVariantMap anlaesse = Einstellung::ungemeldeteAufnahmenAnlass.lesen();
        anlaesse.insert(name, text);
        Einstellung::ungemeldeteAufnahmenAnlass.schreiben(anlaesse);
    }
}

// Reads both settings, removes them, and only then looks at the files. A note is therefore handed
// out once, and an entry that fails a check below is dropped rather than tried again at the next
// call.
QList<Rettungsablage::Vorgemerkt> Rettungsablage::vorgemerkteNehmen() const
{
    const QStringList namen = Einstellung::ungemeldeteAufnahmen.lesen();
    const QVariantMap anlaesse = Einstellung::ungemeldeteAufnahmenAnlass.lesen();
    // Cleared even when no names are noted, so that reasons without a name do not stay behind.
    if (!anlaesse.isEmpty())
        Einstellung::ungemeldeteAufnahmenAnlass.entfernen();
    if (namen.isEmpty())
        return {};
    Einstellung::ungemeldeteAufnahmen.entfernen();
    const QDir ordner(rettungsOrdner());
    QList<Vorgemerkt> da;
    for (const QString& name : namen) {
        // Only a plain name of that folder: the setting is no way to point anywhere else.
        if (name.contains(u'/') || name.startsWith(u'.') || !name.endsWith(QStringLiteral(".m4a")))
            continue;
        // A rescue that has left the folder since it was noted is passed over.
        if (const QString pfad = ordner.filePath(name); QFileInfo(pfad).isFile())
            da.append(Vorgemerkt{pfad, anlassAus(anlaesse.value(name))});
    }
    return da;
}

void Rettungsablage::zeigen(const QString& datei)
{
    Arbeitsflaeche::aktuell().zeigen(datei);
}

QString Rettungsablage::zeitstempel(const QDateTime& zeit)
{
    const QDateTime lokal = zeit.toLocalTime();
    const QDate d = lokal.date();
    const QTime t = lokal.time();
    // Fixed widths with leading zeros make names sort by time as plain text while the local offset
    // stays the same: 7:05:09 in the morning ends in "-070509".
    return QString::asprintf("%04d-%02d-%02d-%02d%02d%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

void Rettungsablage::verworfeneAufraeumen()
{
    verworfeneAufraeumen(verworfenOrdner(), QDateTime::currentDateTime());
}

// Works in two passes: the first removes by age and collects the rest, the second removes from the
// oldest end of that rest until number and size both fit. Folder and time come from the caller; a
// missing folder means nothing to do.
void Rettungsablage::verworfeneAufraeumen(const QString& ordner, const QDateTime& jetzt)
{
    const QDir dir(ordner);
    if (!dir.exists())
        return;
    struct Datei {
        QString pfad;
        QDateTime datum;
        qint64 bytes = 0;
    };
    // 86400 seconds are 24 hours. The comparison below is strict, so a file exactly that old
    // stays.
    const QDateTime grenze = jetzt.addSecs(-86400);
    std::vector<Datei> bleiben;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // The comparison is case-sensitive: a file ending in ".M4A" is neither removed nor
        // counted.
        if (info.suffix() != QStringLiteral("m4a"))
            continue;
        QDateTime datum = info.lastModified();
        // A file without a readable time counts as written in 1970, so the age check removes it
        // instead of letting it stay forever.
        if (!datum.isValid())
            datum = QDateTime::fromMSecsSinceEpoch(0);
        if (datum < grenze) {
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        bleiben.push_back({info.absoluteFilePath(), datum, info.size()});
    }
    std::stable_sort(bleiben.begin(), bleiben.end(), [](const Datei& a, const Datei& b) { return a.datum < b.datum; });
    qint64 summe = 0;
    for (const Datei& d : bleiben)
        summe += d.bytes;
    std::size_t erste = 0;
    // Five files of 20000000 bytes make 100000000: two go, and the remaining 60000000 are not
    // above the limit. With the last file gone the count and the sum are both 0, so the index
    // stays within the vector.
    while (bleiben.size() - erste > 12 || summe > 60000000) {
        QFile::remove(bleiben[erste].pfad);
        summe -= bleiben[erste].bytes;
        ++erste;
    }
}
