/*
 * Puts together the plain text of an error report from files on the machine and from rows the
 * caller passes in. The lookups for system, processor and model yield nothing when their source is
 * missing or blank, and the report then shows a fixed substitute, so a bare machine still gets a
 * complete report. The crash section runs in two steps: the newest matching file is picked by its
 * path, then that path is handed on to be cut to an excerpt. No state is kept between calls; files
 * are read afresh, and nothing is written to disk here.
 */
#include "grund/Fehlerbericht.h"

#include "grund/DiagnoseLog.h"
#include "grund/Pfade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/utsname.h>

namespace {

QString alsUtf8(const QByteArray& bytes)
{
    // Invalid bytes become U+FFFD rather than losing the rest of the file.
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(bytes);
}

QString horizontalGetrimmt(QString text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

// Turns text that is blank after trimming into no value, so a caller can move on to its next
// source. The trimming also takes the line break that files under /sys end with.
std::optional<QString> nichtLeer(const QString& text)
{
    const QString t = horizontalGetrimmt(text).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// No value means the file could not be opened; an empty file gives an empty string. The report
// relies on this difference to tell a missing log from an empty one.
std::optional<QString> dateiText(const QString& pfad)
{
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return alsUtf8(f.readAll());
}

} // namespace

namespace Fehlerbericht {

std::optional<QString> systemVersion()
{
    QString distribution;
    if (const auto osRelease = dateiText(QStringLiteral("/etc/os-release"))) {
        for (const QString& zeile : osRelease->split(u'\n')) {
            if (zeile.startsWith(QStringLiteral("PRETTY_NAME="))) {
                // The key with its equals sign is 12 characters long, so the value starts at index
                // 12. The loop runs on after a match, so a later line with the same key wins.
                distribution = zeile.mid(12);
                // The size check keeps a lone quote from counting as both the opening and the
                // closing one. A quoted value of 8 characters keeps the 6 in between.
                if (distribution.size() >= 2 && distribution.startsWith(u'"') && distribution.endsWith(u'"'))
                    distribution = distribution.mid(1, distribution.size() - 2);
            }
        }
    }
    utsname uts{};
    QString kern;
    if (::uname(&uts) == 0)
        kern = QString::fromUtf8(uts.sysname) + u' ' + QString::fromUtf8(uts.release);
    QStringList teile;
    // Either part may be missing: the other then stands alone without a comma, and with both
    // missing the joined text is empty and becomes no value.
    for (const QString& t : {distribution, kern}) {
        if (!t.trimmed().isEmpty())
            teile.append(t.trimmed());
    }
    return nichtLeer(teile.join(QStringLiteral(", ")));
}

std::optional<QString> prozessorName()
{
    const auto info = dateiText(QStringLiteral("/proc/cpuinfo"));
    if (!info)
        return std::nullopt;
    // The field names are the outer loop, so their order decides, not the order of lines in the
    // file: "cpu" counts only if no earlier name had a value.
    for (const char* feld : {"model name", "Hardware", "Model", "cpu model", "cpu"}) {
        for (const QString& zeile : info->split(u'\n')) {
            const qsizetype doppelpunkt = zeile.indexOf(u':');
            // Requiring a position above 0 drops lines without a colon (-1) and lines that begin
            // with one. The name is trimmed because padding stands before the colon, and it must
            // match whole and in case.
            if (doppelpunkt > 0 && zeile.left(doppelpunkt).trimmed() == QLatin1String(feld)) {
                if (const auto wert = nichtLeer(zeile.mid(doppelpunkt + 1)))
                    return wert;
            }
        }
    }
    return std::nullopt;
}

std::optional<QString> modellName()
{
    const auto produkt = dateiText(QStringLiteral("/sys/class/dmi/id/product_name"));
    // A blank product name counts like a missing one and falls through to the device tree, which
    // ARM boards commonly have instead of DMI.
    if (produkt) {
        if (const auto wert = nichtLeer(*produkt))
            return wert;
    }
    // Device-tree strings end in a null character, which trimming would leave in place, so it is
    // removed first.
    if (const auto baum = dateiText(QStringLiteral("/proc/device-tree/model")))
        return nichtLeer(QString(*baum).remove(QChar(0)));
    return std::nullopt;
}

std::optional<QString> neuesterAbsturzbericht(const QString& absturzOrdner, const QString& prozessName)
{
    QDir ordner(absturzOrdner);
    if (!ordner.exists())
        return std::nullopt;
    const QFileInfoList eintraege = ordner.entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    std::optional<QFileInfo> bester;
    for (const QFileInfo& info : eintraege) {
        // The hyphen belongs to the prefix, so a process whose name merely begins with the same
        // letters is not taken: for "abc", "abc-1.absturz" fits and "abcd-1.absturz" does not.
        if (info.suffix() != u"absturz" || !info.fileName().startsWith(prozessName + u'-'))
            continue;
        if (!bester) {
            bester = info;
            continue;
        }
        const QDateTime a = info.lastModified();
        const QDateTime b = bester->lastModified();
        // An unreadable date counts as the most distant past.
        const qint64 ta = a.isValid() ? a.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 tb = b.isValid() ? b.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        // The name, compared as text, settles equal times, so the result does not depend on the
        // order in which the folder was listed.
        if (ta > tb || (ta == tb && info.fileName() > bester->fileName()))
            bester = info;
    }
    if (!bester)
        return std::nullopt;
    return bester->absoluteFilePath();
}

QString erstellen(const QList<Zeile>& zeilen, const QDateTime& zeit, const QString& absturzOrdner,
                  const QString& prozessName)
{
    QStringList text;
    text << QStringLiteral("Wortfang-Fehlerbericht");
    text << QStringLiteral("Erstellt: ") + zeit.toLocalTime().toString(Qt::ISODate);
    for (const Zeile& z : zeilen)
        text << z.first + QStringLiteral(": ") + z.second;
    text << QStringLiteral("System: ") + systemVersion().value_or(QStringLiteral("unbekannt"));
    text << QStringLiteral("Chip: ") + prozessorName().value_or(QStringLiteral("unbekannt"));
    text << QStringLiteral("Modell: ") + modellName().value_or(QStringLiteral("unbekannt"));
    text << QString();
    text << QStringLiteral("Diese Datei wurde auf diesem Rechner erstellt und nicht gesendet. Sie enthält das "
                           "Diagnose-Log (Zustände und Fehler, keine Diktate) und den Kopf des letzten "
                           "Absturzberichts. Lies sie durch, bevor du sie weitergibst.");
    text << QStringLiteral("This file was created on this computer and has not been sent. It contains the diagnostic "
                           "log (states and errors, no dictations) and the top of the latest crash report. Please read "
                           "it before you pass it on.");
    // The previous log comes before the current one, so the two read on in time. A file that
    // cannot be opened keeps its heading with a note below it.
    for (const QString& datei : {DiagnoseLog::vorherigeDatei(), DiagnoseLog::aktuelleDatei()}) {
        text << QString();
        text << QStringLiteral("===== ") + QFileInfo(datei).fileName() + QStringLiteral(" =====");
        text << dateiText(datei).value_or(QStringLiteral("(nicht vorhanden)"));
    }
    text << QString();
    text << QStringLiteral("===== Letzter Absturzbericht =====");
    if (const auto bericht = neuesterAbsturzbericht(absturzOrdner, prozessName)) {
        text << QStringLiteral("Datei: ") + QFileInfo(*bericht).fileName();
        text << DiagnoseLog::absturzAuszug(*bericht);
    } else {
        text << QStringLiteral("(keiner von ") + prozessName + QStringLiteral(" in ") + Pfade::mitTilde(absturzOrdner) +
                    u')';
    }
    return text.join(u'\n') + u'\n';
}

} // namespace Fehlerbericht

namespace DiagnoseLog {

QString absturzAuszug(const QString& pfad)
{
    constexpr qint64 grenze = 8192;
    // A text of 60 lines that closes with a line break splits into 61 pieces, the last one empty,
    // and so still passes uncut.
    constexpr qsizetype maxZeilen = 61;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("(nicht lesbar)");
    const qint64 groesse = f.size();
    const QByteArray kopf = f.read(grenze);
    const QStringList stuecke = alsUtf8(kopf).split(u'\n');
    QString auszug = stuecke.mid(0, maxZeilen).join(u'\n');
    // Either limit sets the mark. The size of the whole file is needed for the first, because the
    // bytes read never exceed the limit: a file of 8192 bytes is whole, one of 8193 is cut.
    if (groesse > grenze || stuecke.size() > maxZeilen)
        auszug += QStringLiteral("\n… (gekürzt — die ganze Datei liegt unter ") + Pfade::mitTilde(pfad) + u')';
    return auszug;
}

} // namespace DiagnoseLog
