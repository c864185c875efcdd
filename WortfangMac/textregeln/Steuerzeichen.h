#pragma once

#include <QString>
#include <QStringView>

// Characters that no dictated text holds but that steer whoever shows or reads the text: the control
// characters (a terminal runs what follows an escape sequence, a NUL cuts a field short, a backspace
// rubs out what the user sees), the bidirectional embeddings, overrides and isolates (they show a
// text in another order than it is read), and the invisible ones that carry or hide what the user
// does not see: the tag characters (U+E0000 to U+E007F, in which a server can hide an instruction
// for an AI chat), the zero-width space, the word joiner, the byte-order mark, and runs of joiners
// and variation selectors (each of the 256 selectors stands for a byte, so a run of them is any
// hidden text). Tab, line feed and carriage return are text and stay; so do the directional marks
// of right-to-left languages, and the invisible characters where they build what the user sees:
// the tags of the emoji flags that exist (England's, Scotland's, Wales's: the black flag, the tag
// letters of the region, the cancel tag), a zero-width joiner between two emoji of a sequence
// ("👩‍💻"), and one variation selector right after a character that takes it (the emoji and text
// forms after an emoji, "❤️"; the standardized forms after a mathematical symbol or a letter of
// the scripts that have them; an ideograph's variant after a CJK ideograph).
//
// One pass over the text, without lists of its characters: any length is read in linear time.
namespace Steuerzeichen {

// Whether the code point is one of them on its own; a tag, a zero-width joiner and a variation
// selector may still stay where they build an emoji or a variant (see `entfernen`).
bool ist(char32_t c);
// Whether the text holds one that `entfernen` drops.
bool enthalten(QStringView text);
// The text without them; the same text when it holds none.
QString entfernen(const QString& text);

} // namespace Steuerzeichen
