#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The code of an OpenAI error answer: "error.code", else "error.type" (no further look once an
// "error" object is there); without such an object, "insufficient_quota" when the body names it.
// Shared by the cloud recogniser and the own-key polish.
std::optional<QString> openAIFehlercode(const QByteArray& aus);
