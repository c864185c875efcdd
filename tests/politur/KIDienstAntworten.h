#pragma once

#include "FakeHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

Q_DECLARE_METATYPE(FakeHttpServer::Antwort)

// Answers in the shapes the language-model services send, for the shared test HTTP server:
// OpenAI chat completions, Gemini generateContent, their error bodies, the OAuth token endpoint
// and the ChatGPT backend's server-sent events.
namespace KIDienstAntworten {

inline QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// {"id": …, "object": "chat.completion", "choices": [{"index": 0, "message": {"role": "assistant",
// "content": …}, "finish_reason": "stop"}], "usage": {…}}; `ende` "length" for a cut-off answer.
inline FakeHttpServer::Antwort openAI(const QString& text, const QString& ende = QStringLiteral("stop"))
{
    const QJsonObject nachricht{{QStringLiteral("role"), QStringLiteral("assistant")},
                                {QStringLiteral("content"), text}};
    return FakeHttpServer::Antwort::json(
        200, json({{QStringLiteral("id"), QStringLiteral("chatcmpl-1")},
                   {QStringLiteral("object"), QStringLiteral("chat.completion")},
                   {QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("index"), 0},
                                                                      {QStringLiteral("message"), nachricht},
                                                                      {QStringLiteral("finish_reason"), ende}}}},
                   {QStringLiteral("usage"), QJsonObject{{QStringLiteral("total_tokens"), 42}}}}));
}

// {"error": {"message": …, "type": …, "param": null, "code": …}}
inline FakeHttpServer::Antwort openAIFehler(int status, const QString& typ, const QString& code)
{
    return FakeHttpServer::Antwort::json(
        status, json({{QStringLiteral("error"),
                       QJsonObject{{QStringLiteral("message"), QStringLiteral("Incorrect API key provided: sk-abc1…")},
                                   {QStringLiteral("type"), typ},
                                   {QStringLiteral("param"), QJsonValue::Null},
                                   {QStringLiteral("code"),
                                    code.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(code)}}}}));
}

// {"candidates": [{"content": {"parts": [{"text": …}], "role": "model"}, "finishReason": "STOP"}]};
// `ende` "MAX_TOKENS" for a cut-off answer.
inline FakeHttpServer::Antwort gemini(const QString& text, const QString& ende = QStringLiteral("STOP"))
{
    const QJsonObject inhalt{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}},
                             {QStringLiteral("role"), QStringLiteral("model")}};
    return FakeHttpServer::Antwort::json(
        200, json({{QStringLiteral("candidates"), QJsonArray{QJsonObject{{QStringLiteral("content"), inhalt},
                                                                         {QStringLiteral("finishReason"), ende}}}}}));
}

// {"error": {"code": …, "message": …, "status": …, "details": [{"reason": …}]}}
inline FakeHttpServer::Antwort geminiFehler(int status, const QString& statusText, const QString& grund = QString())
{
    QJsonObject fehler{{QStringLiteral("code"), status},
                       {QStringLiteral("message"), QStringLiteral("Request failed.")},
                       {QStringLiteral("status"), statusText}};
    if (!grund.isEmpty())
        fehler.insert(QStringLiteral("details"), QJsonArray{QJsonObject{{QStringLiteral("reason"), grund}}});
    return FakeHttpServer::Antwort::json(status, json({{QStringLiteral("error"), fehler}}));
}

// A JSON Web Token whose claims carry `konto` under OpenAI's auth claim (none: no such claim).
inline QString zugangsToken(const QString& konto, const QString& kennung = QStringLiteral("a"))
{
    QJsonObject claims{{QStringLiteral("sub"), kennung}};
    if (!konto.isEmpty())
        claims.insert(QStringLiteral("https://api.openai.com/auth"),
                      QJsonObject{{QStringLiteral("chatgpt_account_id"), konto}});
    const auto teil = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return teil(R"({"alg":"RS256","typ":"JWT"})") + u'.' + teil(json(claims)) + u'.' + teil("signatur");
}

// {"access_token": …, "refresh_token": …, "id_token": …, "expires_in": …}
inline FakeHttpServer::Antwort token(const QString& zugang, const QString& erneuerung, double sekunden)
{
    return FakeHttpServer::Antwort::json(200, json({{QStringLiteral("access_token"), zugang},
                                                    {QStringLiteral("refresh_token"), erneuerung},
                                                    {QStringLiteral("id_token"), QStringLiteral("x.y.z")},
                                                    {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                                    {QStringLiteral("expires_in"), sekunden}}));
}

// One server-sent event: "event: <type>\ndata: <json>\n\n".
inline QByteArray ereignis(const QJsonObject& daten)
{
    return "event: " + daten.value(QStringLiteral("type")).toString().toUtf8() + "\ndata: " + json(daten) + "\n\n";
}

inline QByteArray delta(const QString& text)
{
    return ereignis(
        {{QStringLiteral("type"), QStringLiteral("response.output_text.delta")}, {QStringLiteral("delta"), text}});
}

inline QJsonObject nachrichtElement(const QString& text)
{
    return {{QStringLiteral("type"), QStringLiteral("message")},
            {QStringLiteral("role"), QStringLiteral("assistant")},
            {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("output_text")},
                                                               {QStringLiteral("text"), text}}}}};
}

inline QByteArray elementFertig(int index, const QString& text)
{
    return ereignis({{QStringLiteral("type"), QStringLiteral("response.output_item.done")},
                     {QStringLiteral("output_index"), index},
                     {QStringLiteral("item"), nachrichtElement(text)}});
}

// "response.completed" with the output text, or with an empty output when `text` is empty.
inline QByteArray abgeschlossen(const QString& text, const QString& status = QStringLiteral("completed"))
{
    const QJsonArray ausgabe = text.isEmpty() ? QJsonArray() : QJsonArray{nachrichtElement(text)};
    return ereignis({{QStringLiteral("type"), QStringLiteral("response.completed")},
                     {QStringLiteral("response"),
                      QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("output"), ausgabe}}}});
}

// A whole stream: created, the text as two deltas, the item done, completed, [DONE].
inline FakeHttpServer::Antwort strom(const QString& text, int pauseMs = 5)
{
    const qsizetype mitte = text.size() / 2;
    return FakeHttpServer::Antwort::inTeilen(200,
                                             {ereignis({{QStringLiteral("type"), QStringLiteral("response.created")}}),
                                              delta(text.left(mitte)), delta(text.mid(mitte)), elementFertig(0, text),
                                              abgeschlossen(text), "data: [DONE]\n\n"},
                                             pauseMs);
}

} // namespace KIDienstAntworten
