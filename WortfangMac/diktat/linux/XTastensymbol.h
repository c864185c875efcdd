#pragma once

#include <Qt>

#include <cstdint>

// The X keysym of a Qt key, for finding the key code to grab; 0 for keys without one here.
namespace XTastensymbol {

std::uint32_t fuer(Qt::Key taste);
// The character a key symbol types, small where it is a letter, so two symbols of one character
// compare alike (Cyrillic_ve and U+0432); 0 for a key that types none, also for the keypad's.
char32_t zeichen(std::uint32_t symbol);

} // namespace XTastensymbol
