#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// App ids of programs whose fields the capture treats specially. An entry matches the lowercased
// app id when it is the whole id or the id's beginning up to a "." or "-" (so reverse-domain ids
// take their sub-ids along, and short Linux ids catch no other program). Each list holds the macOS
// bundle identifiers of such programs and the Linux ids of the same kind of program.
namespace Ziellisten {

// Terminals: no text is read at dictation start, and they paste with Ctrl+Shift+V.
const QStringList& terminals();
// Terminals with no key that pastes the clipboard: xterm's Ctrl+Shift+V types ^V, its Ctrl+Shift+C
// interrupts what runs. Such a program is sent none of the clipboard's keys.
const QStringList& ohneAblagetasten();
// Launchers, password managers, character pickers and assistant panels that take the keyboard
// focus while another program stays in front.
const QStringList& panels();

bool aufListe(const std::optional<QString>& appID, const QStringList& liste);

} // namespace Ziellisten
