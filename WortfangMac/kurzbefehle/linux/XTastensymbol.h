#pragma once

#include <Qt>

#include <cstdint>

// The X keysym of a Qt key, for finding the key code to grab; 0 for keys without one here.
namespace XTastensymbol {

std::uint32_t fuer(Qt::Key taste);

} // namespace XTastensymbol
