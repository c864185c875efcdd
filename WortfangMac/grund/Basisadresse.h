#pragma once

#include <QString>
#include <QUrl>

// The base address of an outside service, replaceable through an environment variable read at
// each call (tests point the clients at fake servers on 127.0.0.1). A replacement is taken only
// when it is https, or http to the loopback address; anything else keeps the default, with one
// log line naming the variable (never the value). Keys and model files never travel in clear
// over the network.
namespace Basisadresse {

QUrl lesen(const char* variable, const QString& standard);
// Whether an address may be used: https, or http to 127.0.0.1, ::1 or localhost.
bool zulaessig(const QUrl& adresse);
// Whether two addresses share their origin: scheme, host (in any case) and port (the scheme's own
// when none is given). A secret given for one address may go to the other.
bool gleicherUrsprung(const QUrl& a, const QUrl& b);
// The origin as one text, "https://host:443" (host in lower case, the scheme's port when none is
// given): equal for two addresses exactly when `gleicherUrsprung` holds.
QString ursprung(const QUrl& adresse);
// `basis` with `pfad` appended ("/v1/speech-to-text"), one "/" between them.
QUrl mitPfad(const QUrl& basis, const QString& pfad);

} // namespace Basisadresse
