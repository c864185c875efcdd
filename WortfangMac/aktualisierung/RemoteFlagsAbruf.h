#pragma once

#include "grund/RemoteFlags.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QJsonObject;

// The fetch of the remote flags that the readers in grund/RemoteFlags.h read.
namespace RemoteFlags {

// One fetch of the flags document.
struct Abruf {
    QUrl adresse;
    QString eigeneVersion;
    std::chrono::milliseconds zeitlimit{8000};
    // Rewrites the settings mirror after "chatgptConnect" changed; called on the fetching thread.
    std::function<void()> spiegelSchreiben;
    // Only tests set this, to reach a fake server on 127.0.0.1; the built-in address is always https.
    bool httpFuerTestErlaubt = false;
};

// The fetch of the built-in address: the build-time WORTFANG_WEBSEITE with "/labs.json", the
// application's version and the real mirror (rewritten on the main thread); none (with one log
// line per process) while no https site is configured.
std::optional<Abruf> standardAbruf();

// Fetches "/labs.json" and stores the flags it carries. Never fails towards the caller: a transport
// error, a time-out, a status other than 200 or a body that is no JSON object change nothing and
// log nothing. Runs its network request on the calling thread's event loop.
QCoro::Task<> abrufen();
QCoro::Task<> abrufen(Abruf abruf);

// The store and log rules for one received document.
void dokumentAnwenden(const QJsonObject& dokument, const QString& eigeneVersion,
                      const std::function<void()>& spiegelSchreiben);

} // namespace RemoteFlags
