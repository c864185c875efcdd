#pragma once

#include <QString>
#include <QStringView>

// Characters that no dictated text holds but that steer whoever shows the text: the control
// characters (a terminal runs what follows an escape sequence, a NUL cuts a field short, a backspace
// rubs out what the user sees) and the bidirectional embeddings, overrides and isolates (they show a
// text in another order than it is read). Tab, line feed and carriage return are text and stay; so do
// the format characters that build emoji and scripts (zero-width joiner, variation selectors) and
// the directional marks of right-to-left languages.
namespace Steuerzeichen {

bool ist(char32_t c);
// Whether the text holds one.
bool enthalten(QStringView text);
// The text without them; the same text when it holds none.
QString entfernen(const QString& text);

} // namespace Steuerzeichen
