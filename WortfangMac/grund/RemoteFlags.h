#pragma once

#include <QString>

#include <optional>

// Readers of the remote flags stored under "labs."; each reads the settings at the call.
namespace RemoteFlags {

bool abrufAktiv();
bool chatgptConnect();
QString chatgptModel();
std::optional<QString> chatgptInstructions();
QString eingebauteInstruktionen();
QString cleanupReasoningEffort();
QString elevenScribeModel();
bool monetarisierung();

} // namespace RemoteFlags
