/*
 * Turns a failed cloud transcription into the German sentence the user reads, and compares two
 * such failures. beschreibung() chooses the sentence by `fall` and reads `status` or `anbieter`
 * only in the cases whose text depends on them. kurztext() shortens that sentence, and operator==
 * likewise looks only at the field that belongs to the case.
 */
#include "audio/CloudTranscriberError.h"

#include "audio/CloudTranscriber.h"
#include "grund/Format.h"
#include "grund/HttpAufruf.h"

QString rohwert(CloudASRProvider anbieter)
{
    return anbieter == CloudASRProvider::elevenLabs ? QStringLiteral("ElevenLabs Scribe") : QStringLiteral("OpenAI");
}

QString CloudTranscriberError::beschreibung() const
{
    // There is no default branch, so a compiler that checks enum switches can point out a new case
    // without a text. The return after the switch serves a value outside the enum.
    switch (fall) {
    case Fall::badResponse:
        return formatiert(QStringLiteral("Die beste Qualität ist nicht erreichbar (Fehler %1$lld)."), {qint64(status)});
    case Fall::badKey:
        return formatiert(QStringLiteral("Die beste Qualität hat den Zugang abgelehnt (Fehler %1$lld)."),
                          {qint64(status)});
    case Fall::keinGuthaben:
        return anbieter == CloudASRProvider::elevenLabs
                   ? QStringLiteral("ElevenLabs-Guthaben aufgebraucht — bitte im ElevenLabs-Konto aufladen")
                   : QStringLiteral("OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen");
    case Fall::missingKey:
        return QStringLiteral("Für die beste Qualität fehlt der Zugang.");
    case Fall::emptyResult:
        return QStringLiteral("Die beste Qualität hat nichts verstanden.");
    case Fall::tageslimit:
        return QStringLiteral("Tageslimit erreicht — später erneut");
    case Fall::netzOderZeit:
        return QStringLiteral("Die beste Qualität ist nicht erreichbar (Netz prüfen).");
    case Fall::zertifikat:
        return QStringLiteral("Die beste Qualität ist nicht erreichbar (Zertifikat des Servers nicht anerkannt).");
    case Fall::unlesbareAntwort:
        return QStringLiteral("Die beste Qualität hat keine lesbare Antwort geschickt.");
    case Fall::antwortZuGross:
        // The limit in the text comes from the constant itself, so the message follows when the
        // limit changes.
        return formatiert(QStringLiteral("Die beste Qualität hat eine zu große Antwort geschickt (über %1$@)."),
                          {HttpAufruf::groesseText(CloudTranscriber::hoechsteAntwort)});
    case Fall::umleitung:
        return QStringLiteral("Die beste Qualität hat eine Umleitung statt einer Antwort geschickt.");
    }
    return QStringLiteral("Die beste Qualität ist nicht erreichbar");
}

QString CloudTranscriberError::kurztext() const
{
    QString text = beschreibung();
    if (text.isEmpty())
        return QStringLiteral("Die beste Qualität ist nicht erreichbar");
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

bool CloudTranscriberError::operator==(const CloudTranscriberError& o) const
{
    if (fall != o.fall)
        return false;
    // Two badResponse errors with 500 and 503 differ, while two netzOderZeit errors are equal
    // whatever their other fields hold. A new case that carries a value needs its own branch here.
    switch (fall) {
    case Fall::badResponse:
    case Fall::badKey:
        return status == o.status;
    case Fall::keinGuthaben:
        return anbieter == o.anbieter;
    default:
        return true;
    }
}
