/*
 * Words each failure as a full German sentence, looked up under the translation context
 * "CleanupError". Only `badResponse` and `badKey` insert the status.
 */
#include "politur/CleanupError.h"

#include "grund/Format.h"

#include <QCoreApplication>

QString CleanupError::beschreibung() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CleanupError", text); };
    switch (fall) {
    case Fall::badResponse:
        // `qint64` matches the `lld` placeholder; a status of -1 is shown as "-1".
        return formatiert(tr("KI-Dienst antwortete mit Fehler %1$lld."), {qint64(status)});
    case Fall::badKey:
        return formatiert(tr("KI-Dienst lehnt den API-Schlüssel ab (Fehler %1$lld)."), {qint64(status)});
    case Fall::emptyResult:
        return tr("KI-Dienst lieferte kein Ergebnis.");
    case Fall::refused:
        return tr("KI-Dienst verweigerte die Bearbeitung.");
    case Fall::keinGuthaben:
        return tr("OpenAI-Guthaben aufgebraucht — bitte im OpenAI-Konto aufladen");
    case Fall::tageslimit:
        return tr("Tageslimit erreicht — später erneut");
    }
    // Reached only if `fall` holds no named case.
    return QString();
}
