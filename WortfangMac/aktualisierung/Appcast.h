#pragma once

#include "aktualisierung/UpdateFund.h"

#include <QByteArray>

#include <optional>

// Reads an update feed in the appcast form (RSS 2.0 with the "sparkle" namespace): each item
// carries a build version (sparkle:version, as an element or on its enclosure), an optional display
// version (sparkle:shortVersionString), a download (the enclosure's url) and release notes
// (sparkle:releaseNotesLink). Enclosures marked for another system (sparkle:os other than "linux")
// are passed over.
namespace Appcast {

struct Ergebnis {
    enum class Art { unlesbar, aktuell, neuer };
    Art art = Art::unlesbar;
    std::optional<UpdateFund> fund; // set exactly for `neuer`
};

// The newest item whose version is after `eigeneVersion`.
Ergebnis auswerten(const QByteArray& xml, const QString& eigeneVersion);

} // namespace Appcast
