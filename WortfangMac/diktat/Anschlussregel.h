#pragma once

#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacSatzanschluss.h"
#include "diktat/MacZielstand.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// Whether a dictation continues the sentence before the caret and so needs one blank in front.
// Characters are user-perceived characters; pure functions.
namespace Anschlussregel {

// How long after a paste into a target whose text cannot be read a dictation continues it.
inline constexpr std::chrono::milliseconds fenster{60000};

// The text against what precedes the caret in `ziel`; when that cannot be read, against the last
// paste into the same target within 60 s; unchanged for a selection that the paste replaces.
QString anschlussText(const MacSatzanschluss<MacAXIdentitaet>& satz, const QString& text,
                      const std::optional<MacZielstand<MacAXIdentitaet>>& ziel, const QDateTime& jetzt);
// The text, with one blank in front when `vorher` ends in a word or a closing mark and the text
// does not begin with a blank or a closing punctuation mark.
QString anschliessen(const QString& text, const QString& vorher);

} // namespace Anschlussregel
