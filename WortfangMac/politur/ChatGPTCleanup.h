#pragma once

#include "grund/Abbruch.h"
#include "politur/KIFehler.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

// Sends one text to the ChatGPT backend under the user's ChatGPT login and returns the model's
// answer, read from its stream of server-sent events as they arrive. The caller's text goes as the
// user message, its rules as the developer message; the client adds the instructions, the model
// and the reasoning effort. After a 401 it renews the token once and retries once. Judging the
// answer is the caller's, and so is its time limit.
//
// Base address: https://chatgpt.com unless WORTFANG_CHATGPT_BASIS names another (https, or http
// to the loopback address). Main thread; cancelled through the token at the next line.
namespace ChatGPTCleanup {

// "/backend-api/codex/responses" on the backend host.
QUrl endpunkt();
QUrl basis();

QCoro::Task<KIErgebnis<QString>> bereinigen(QString text, QString entwickler, Abbruch abbruch);
// One request with the given token; the answer text, trimmed and never empty.
QCoro::Task<KIErgebnis<QString>> senden(QString text, QString entwickler, QString token, QString konto,
                                        Abbruch abbruch);

// The request body: model, store false, stream true, instructions, the encrypted reasoning
// included, the reasoning effort, and the developer message before the user message.
QByteArray koerper(const QString& text, const QString& entwickler);

} // namespace ChatGPTCleanup
