#pragma once

#include <QString>

#include <optional>

// On-device polishing through a local language model.
namespace LocalPolishService {

// Why the local model cannot polish now, or none when it can.
std::optional<QString> nichtVerfuegbarGrund();
bool istVerfuegbar();

} // namespace LocalPolishService
