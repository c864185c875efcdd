#pragma once

#include <QString>
#include <QStringView>

// Characters that no dictated text holds but that steer whoever shows or reads the text: the control
// characters (a terminal runs what follows an escape sequence, a NUL cuts a field short, a backspace
// rubs out what the user sees), the bidirectional embeddings, overrides and isolates (they show a
// text in another order than it is read), and the invisible ones that carry or hide what the user
// does not see: the tag characters (U+E0000 to U+E007F, in which a server can hide an instruction
// for an AI chat), the zero-width space, the word joiner and the byte-order mark. Tab, line feed
// and carriage return are text and stay; so do the format characters that build emoji and scripts
// (zero-width joiner, variation selectors), the tags of a well-formed emoji flag of a region
// (England's, Scotland's, Wales's: the black flag, two to seven tag letters or digits, the cancel
// tag) and the directional marks of right-to-left languages.
namespace Steuerzeichen {

// Whether the code point is one of them on its own; a tag character may still stay as part of an
// emoji flag (see `entfernen`).
bool ist(char32_t c);
// Whether the text holds one that `entfernen` drops.
bool enthalten(QStringView text);
// The text without them; the same text when it holds none.
QString entfernen(const QString& text);

} // namespace Steuerzeichen
