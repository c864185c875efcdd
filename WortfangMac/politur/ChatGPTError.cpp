/*
 * Turns a failure into a translatable sentence; tokenExchangeFailed and badResponse put their HTTP
 * status in, the other two ignore it.
 */
#include "politur/ChatGPTError.h"

#include "grund/Format.h"

#include <QCoreApplication>

QString ChatGPTError::beschreibung() const
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ChatGPTError", text); };
    // Each Fall needs its own branch here; a value without one ends in the empty string.
    switch (fall) {
    case Fall::tokenExchangeFailed:
        return formatiert(tr("Login nicht abgeschlossen (HTTP %1$lld)."), {qint64(status)});
    case Fall::badResponse:
        return formatiert(tr("ChatGPT antwortete mit Fehler %1$lld."), {qint64(status)});
    case Fall::notConnected:
        return tr("Kein ChatGPT-Konto verbunden.");
    case Fall::refreshFailed:
        return tr("ChatGPT-Anmeldung abgelaufen — bitte neu verbinden.");
    }
    return QString();
}
