#pragma once

#include <QString>

#include <optional>

// Checks a server address the user typed (the local language-model server, the WebDAV folder)
// before it is stored: the rule of every outside address here (https, or plain http only to this
// machine), with a German text that says what is wrong. An empty address is allowed: it means none.
namespace Adresspruefung {

// Why the trimmed address cannot be stored; none when it can.
std::optional<QString> fehler(const QString& adresse);

} // namespace Adresspruefung
