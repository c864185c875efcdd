#pragma once

#include "audio/ErkennerFehler.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <tl/expected.hpp>

#include <functional>
#include <optional>

class AppleModellStatus;
class UserDefaults;

// The dictation language and the speech assets of the on-device recogniser (SprachErkenner).
// All routines run as tasks on the calling thread (the main thread); the recogniser does its
// waiting off it. Two preparations may overlap; nothing here orders them.
namespace Spracherkennung {

// The language tags the user prefers, in order: $LANGUAGE (colon list), else $LC_ALL,
// $LC_MESSAGES, $LANG ("de_AT.UTF-8" -> "de-AT"); "C" and "POSIX" are skipped.
QStringList bevorzugteSprachen();

// At a fresh installation: stores the first supported language matching the user's preferred
// languages under "languageCode", or "spracheUnbestimmt" = true when none matches. Does nothing
// when "languageCode" holds a value, on an existing installation, or without a recogniser; writes
// nothing when "languageCode" was set meanwhile. Never fails.
QCoro::Task<> spracheErstbelegen(UserDefaults& defaults, bool regionRegel, bool bestehendeInstallation,
                                 QStringList bevorzugt = bevorzugteSprachen());

// One of `unterstuetzt`, unchanged, for the first preferred tag that matches: the same tag
// (case and "_" ignored), with the region rule the language's likely region, else the first
// supported tag of the same language.
std::optional<QString> passendeLocale(const QStringList& unterstuetzt, const QStringList& bevorzugt, bool regionRegel);

// Reports a status text; the overlay variant passes (text, leise).
using OverlayMelder = std::function<void(const QString& text, bool leise)>;

// Ensures the speech assets of `locale` ("de_DE" or "de-DE") and reserves it, releasing the least
// recently used reservations when the limit is reached. Texts of a download go to `melder`
// together with `leise` (MacDiktatController::overlayMeldung shows nothing when it is set).
// Fails with notAvailableOnDevice, localeNotSupported or the inventory's own error.
QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereiten(QString locale, bool leise, OverlayMelder melder);
// The same, reporting into the speech-model status.
QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereiten(QString locale, AppleModellStatus& status);
// The same without a download: when the speech model is not on this machine yet, fails at once with
// `ErkennerFehler::ohneModell()`, which carries why its last download failed. For the engines that
// need the recogniser only for the live text.
QCoro::Task<tl::expected<void, ErkennerFehler>> vorbereitenOhneDownload(QString locale);

// "de_DE" -> "de-DE".
QString bcp47(const QString& locale);

} // namespace Spracherkennung
