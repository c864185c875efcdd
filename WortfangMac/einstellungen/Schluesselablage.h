#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Writing the user's secrets from the settings, with a result the tab can show: the secret store is
// asked first whether it answers at all, and every write is read back, so a missing or locked store
// is reported instead of being taken for success. Nothing is written when the check fails. Main
// thread; values are never logged.
namespace Schluesselablage {

// Stores `wert` for `konto` exactly as given (an empty value deletes it); a caller that wants it
// trimmed trims it first. The user's error text, or none.
std::optional<QString> sichern(const QString& wert, const QString& konto);
// Deletes every one of `konten`. Done only when the store itself says afterwards that none is
// there; otherwise the user's error text: the keyring is locked or unreachable (also when it
// cannot say), or it kept a value.
std::optional<QString> loeschen(const QStringList& konten);

// Why an API key cannot be what it claims: blanks or line breaks inside, control characters, more
// than `hoechstLaenge` characters, a prefix of no provider. None for a plausible key (also for an
// empty one). `schluessel` is already trimmed.
std::optional<QString> schluesselFehler(const QString& schluessel);
inline constexpr int hoechstLaenge = 512;

// The error texts, for tests and for the tabs that report the same.
QString nichtErreichbarText();
QString nichtGesichertText();

} // namespace Schluesselablage
