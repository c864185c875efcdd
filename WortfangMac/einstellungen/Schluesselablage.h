#pragma once

#include "grund/Keychain.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// Writing the user's secrets from the settings, with a result the tab can show: every write and
// removal is read back from the store itself, so a missing, locked or silent store is reported
// instead of being taken for success. The store is asked on a thread of its own: the window's
// thread only awaits the outcome and goes on drawing meanwhile. These are the user's own actions:
// a locked keyring may ask for its password, and the write waits for the answer. Values are never
// logged.
namespace Schluesselablage {

// Stores `wert` for `konto` exactly as given (an empty value deletes it); a caller that wants it
// trimmed trims it first. The user's error text, or none.
QCoro::Task<std::optional<QString>> sichern(QString wert, QString konto);
// Deletes every one of `konten`. Done only when the store itself says afterwards that none is
// there; otherwise the user's error text: the keyring is locked or unreachable (also when it
// cannot say), or it kept a value.
QCoro::Task<std::optional<QString>> loeschen(QStringList konten);
// The user's text for a confirmed write or removal that did not happen.
std::optional<QString> text(Keychain::Bestaetigung bestaetigung);

// Why an API key cannot be what it claims: blanks or line breaks inside, control characters, more
// than `hoechstLaenge` characters, a prefix of no provider. None for a plausible key (also for an
// empty one). `schluessel` is already trimmed.
std::optional<QString> schluesselFehler(const QString& schluessel);
inline constexpr int hoechstLaenge = 512;

// The error texts, for tests and for the tabs that report the same.
QString nichtErreichbarText();
QString nichtGesichertText();
QString keinSchluesselbundText();
// What a view shows while a save or removal waits for the keyring.
QString wartetText();

} // namespace Schluesselablage
