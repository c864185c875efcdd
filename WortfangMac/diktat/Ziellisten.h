#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// App-id prefixes of programs whose fields the capture treats specially. Matched against the
// lowercased app id with "starts with". Each list holds the macOS bundle identifiers of such
// programs and the Linux ids of the same kind of program.
namespace Ziellisten {

// Terminals: no text is read at dictation start, and they paste with Ctrl+Shift+V.
const QStringList& terminals();
// Launchers, password managers, character pickers and assistant panels that take the keyboard
// focus while another program stays in front.
const QStringList& panels();

bool aufListe(const std::optional<QString>& appID, const QStringList& liste);

} // namespace Ziellisten
