/*
 * Sorts a reply's error code into a cause and turns a cause into a translated phrase with the far
 * side filled in. The two steps are independent: `einordnen` does not return every cause that
 * `text` can phrase, so a refused certificate, a redirect or an oversized answer has to be
 * recognised by other means.
 */
#include "grund/Netzursache.h"

#include "grund/Format.h"

#include <QCoreApplication>

namespace Netzursache {

Art einordnen(QNetworkReply::NetworkError fehler, bool schonDaten)
{
    switch (fehler) {
    case QNetworkReply::HostNotFoundError:
        return Art::serverNichtGefunden;
    case QNetworkReply::TimeoutError:
        return Art::zeitUeberschritten;
    case QNetworkReply::SslHandshakeFailedError:
        return Art::keineSichereVerbindung;
    default:
        break;
    }
    // Only the errors not named above look at `schonDaten`: a closed connection gives
    // verbindungAbgebrochen after part of the answer and keineVerbindung before it, while a
    // timeout stays zeitUeberschritten in both cases.
    return schonDaten ? Art::verbindungAbgebrochen : Art::keineVerbindung;
}

QString text(Art art, const QString& zuGegenueber)
{
    const auto tr = [](const char* t) { return QCoreApplication::translate("Netzursache", t); };
    switch (art) {
    case Art::keineVerbindung:
        return formatiert(tr("keine Verbindung %1$@"), {zuGegenueber});
    case Art::serverNichtGefunden:
        return formatiert(tr("keine Verbindung %1$@ — der Server wurde nicht gefunden, Netz prüfen"), {zuGegenueber});
    case Art::verbindungAbgebrochen:
        return formatiert(tr("die Verbindung %1$@ brach mitten in der Übertragung ab"), {zuGegenueber});
    case Art::zeitUeberschritten:
        return formatiert(tr("keine Antwort in der Zeit — Verbindung %1$@ prüfen"), {zuGegenueber});
    case Art::keineSichereVerbindung:
        return formatiert(tr("keine sichere Verbindung %1$@ möglich"), {zuGegenueber});
    case Art::zertifikatAbgelehnt:
        return formatiert(tr("keine sichere Verbindung %1$@ — sein Zertifikat wird nicht anerkannt (selbst signiert, "
                             "abgelaufen oder auf einen anderen Namen ausgestellt)"),
                          {zuGegenueber});
    case Art::umgeleitet:
        return formatiert(tr("über die Verbindung %1$@ kam eine Umleitung statt einer Antwort"), {zuGegenueber});
    case Art::antwortZuGross:
        return formatiert(tr("über die Verbindung %1$@ kam eine zu große Antwort"), {zuGegenueber});
    }
    // Reached only with a value outside the enum. Without a default branch the compiler can warn
    // when a new Art has no phrase.
    return QString();
}

} // namespace Netzursache
