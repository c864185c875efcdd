#pragma once

#include <QString>

// The on-device recogniser's own failures, each with the German text the user sees.
enum class TranscriberError { notAvailableOnDevice, localeNotSupported, audioFormatUnavailable };

QString beschreibung(TranscriberError fehler);
