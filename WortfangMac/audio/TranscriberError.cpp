/*
 * Maps each failure of the recogniser to the German sentence shown to the user.
 */
#include "audio/TranscriberError.h"

QString beschreibung(TranscriberError fehler)
{
    switch (fehler) {
    case TranscriberError::notAvailableOnDevice:
        return QStringLiteral("Die Spracherkennung ist auf diesem Rechner gerade nicht verfügbar. Sie braucht das "
                              "Whisper-Sprachmodell; das Sprachmodell deiner Diktier-Sprache lädt beim ersten Diktat "
                              "— prüfe die Internetverbindung.");
    case TranscriberError::localeNotSupported:
        return QStringLiteral("Diese Sprache wird vom Gerät nicht unterstützt.");
    case TranscriberError::audioFormatUnavailable:
        return QStringLiteral("Kein kompatibles Audioformat gefunden.");
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers that
    // check enum switches can report a new failure that has no text.
    return {};
}
