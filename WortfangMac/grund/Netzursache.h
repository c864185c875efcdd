#pragma once

#include <QNetworkReply>
#include <QString>

// Why a request to an outside server brought no answer it could use, sorted into what the user can
// act on. The network library's words and the server's host name belong in the log, never in these
// texts; the model download and the key test say the same failure the same way.
namespace Netzursache {

enum class Art {
    keineVerbindung,        // nothing took the connection (refused, network unreachable)
    serverNichtGefunden,    // the server's name could not be resolved: mostly no network at all
    verbindungAbgebrochen,  // the connection broke off once the answer had begun
    zeitUeberschritten,     // no answer within the time limit
    keineSichereVerbindung, // the encrypted connection could not be set up
    zertifikatAbgelehnt,    // the server's certificate is not trusted (self-signed, expired, another name)
    umgeleitet,             // the server answered with a redirect not followed (another origin, no https, a loop)
    antwortZuGross          // the server's answer grew past what the client reads
};

// From a reply's error; `schonDaten`: part of the answer had arrived before it failed.
Art einordnen(QNetworkReply::NetworkError fehler, bool schonDaten);

// The phrase for `art`, the far side named in the dative with its preposition ("zum
// Download-Server", "zu OpenAI"): "keine Verbindung zu OpenAI".
QString text(Art art, const QString& zuGegenueber);

} // namespace Netzursache
