#pragma once

#include "grund/Abbruch.h"
#include "politur/KIFehler.h"
#include "politur/Modellantwort.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

// One request with the user's own key to OpenAI's chat completions or Gemini's generateContent:
// a system prompt and a user text in, the model's trimmed answer out. The clean-up with the key
// and the chat request send the same requests and read their answers the same way.
//
// Base addresses: https://api.openai.com (WORTFANG_OPENAI_BASIS, shared with the cloud
// recogniser) and https://generativelanguage.googleapis.com (WORTFANG_GEMINI_BASIS).
namespace KIAnfrage {

enum class Anbieter { openAI, gemini };

// OpenAI's key prefix gives OpenAI, Google's gives Gemini; any other key follows the setting
// "provider" ("OpenAI" gives OpenAI, anything else, also none, Gemini).
Anbieter anbieterFuer(const QString& schluessel);
QString name(Anbieter anbieter); // "OpenAI", "Gemini"

QUrl openAIBasis();
QUrl geminiBasis();
// "/v1beta/models/<model>:generateContent" on the Gemini host; the model name is escaped, so a
// stored name cannot change the path.
QUrl geminiAdresse(const QString& modell);
// "cleanupOpenAIModel", "gpt-4o-mini" when absent (a stored empty text stays).
QString openAIModell();

// Sends one request on the clean-up session: the model's answer, trimmed, with the reason it
// stopped ("finish_reason", "finishReason"). `protokoll` opens the log line of a failed answer
// ("Cleanup", "Chat"). A 200 answer without text records "<provider> lieferte kein Ergebnis" and
// fails with `emptyResult`; an answer made only of blanks counts as without text. Another status
// is logged (masked), mapped to its `CleanupError` and recorded as the last error.
QCoro::Task<KIErgebnis<Modellantwort>> senden(Anbieter anbieter, QString schluessel, QString systemPrompt,
                                              QString nutzerText, QString protokoll, Abbruch abbruch);

// The failure of an answer with a status other than 200, and the text it records.
struct Abbildung {
    CleanupError fehler;
    QString text;
};
Abbildung fehlerAbbilden(Anbieter anbieter, int status, const QByteArray& koerper);

} // namespace KIAnfrage
