/*
 * Supplies the fixed decoding options, the vocabulary prompt and a log description of a recording.
 * The functions share no state; only the diagnosis touches the disk, reading the file's size and
 * asking the recording reader for its format and duration.
 */
#include "audio/WhisperDecodierung.h"

#include "audio/linux/AufnahmeLeser.h"
#include "grund/Format.h"

#include <QFileInfo>

namespace WhisperDecodierung {

WhisperMotor::Optionen optionen(const std::optional<QString>& sprache, int threads, bool temperaturRueckfall)
{
    WhisperMotor::Optionen o;
    o.sprache = sprache;
    o.temperatur = 0.0f;
    // A step of 0 leaves whisper.cpp no higher temperature to retry at, so a failed decode stands;
    // with 0.2 it retries at 0.2, 0.4 and so on up to 1.0.
    o.temperaturSchritt = temperaturRueckfall ? 0.2f : 0.0f;
    o.kandidaten = 5;
    o.entropieSchwelle = 2.4f;
    o.logProbSchwelle = -1.0f;
    o.keineSpracheSchwelle = 0.6f;
    o.leerUnterdruecken = false;
    o.nichtSprachlichesUnterdruecken = false;
    o.ohneZeitmarken = false;
    o.einSegment = false;
    o.maxTokens = 224;
    o.audioKontext = 0;
    o.prompt.clear();
    o.threads = threads;
    return o;
}

QString promptText(const QStringList& begriffe)
{
    if (begriffe.isEmpty())
        return {};
    return QStringLiteral(" Fachbegriffe: ") + begriffe.join(QStringLiteral(", ")) + QStringLiteral(".");
}

QString audioDiagnose(const QString& datei)
{
    const QFileInfo info(datei);
    // Stays empty for a missing file, so the unreadable case can tell an unknown size from a file
    // of 0 bytes.
    const std::optional<qint64> groesse = info.exists() ? std::optional<qint64>(info.size()) : std::nullopt;
    if (AufnahmeLeser::format(datei)) {
        const double sekunden = AufnahmeLeser::dauer(datei).value_or(0.0);
        return formatiert(QStringLiteral("%.2f s, %lld B"), {sekunden, groesse.value_or(0)});
    }
    return QStringLiteral("nicht lesbar (") +
           (groesse ? QString::number(*groesse) + QStringLiteral(" B") : QStringLiteral("Größe unbekannt")) +
           QStringLiteral(")");
}

} // namespace WhisperDecodierung
