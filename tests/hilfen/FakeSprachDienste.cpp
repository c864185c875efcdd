/*
 * Builds canned HTTP answers without keeping any state, so the same arguments give the same
 * answer. The four JSON builders assemble a QJsonObject, serialise it compactly and wrap it
 * through `Antwort::json`: the two success ones fix the status at 200, the two error ones take it
 * from the caller. `html` fills the answer's fields by hand, because its body is not JSON.
 */
#include "FakeSprachDienste.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace FakeSprachDienste {

FakeHttpServer::Antwort elevenLabsText(const QString& text)
{
    const QJsonObject o{{QStringLiteral("language_code"), QStringLiteral("deu")},
                        {QStringLiteral("language_probability"), 0.98},
                        {QStringLiteral("text"), text},
                        {QStringLiteral("words"), QJsonArray()}};
    return FakeHttpServer::Antwort::json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

FakeHttpServer::Antwort elevenLabsFehler(int http, const QString& status)
{
    const QJsonObject detail{{QStringLiteral("status"), status},
                             {QStringLiteral("message"), QStringLiteral("This request exceeds your quota.")}};
    return FakeHttpServer::Antwort::json(
        http, QJsonDocument(QJsonObject{{QStringLiteral("detail"), detail}}).toJson(QJsonDocument::Compact));
}

FakeHttpServer::Antwort openAIText(const QString& text)
{
    // The counts are fixed whatever `text` holds; the total is kept as the sum of the other two,
    // 14 + 9 = 23.
    const QJsonObject usage{{QStringLiteral("type"), QStringLiteral("tokens")},
                            {QStringLiteral("input_tokens"), 14},
                            {QStringLiteral("output_tokens"), 9},
                            {QStringLiteral("total_tokens"), 23}};
    const QJsonObject o{{QStringLiteral("text"), text}, {QStringLiteral("usage"), usage}};
    return FakeHttpServer::Antwort::json(200, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

FakeHttpServer::Antwort openAIFehler(int http, const QString& typ, const QString& code)
{
    // An empty `code` becomes JSON null, not "": `openAIFehler(429, "x", "")` yields "code":null,
    // while "param" is null in either case.
    const QJsonObject fehler{
        {QStringLiteral("message"), QStringLiteral("You exceeded your current quota.")},
        {QStringLiteral("type"), typ},
        {QStringLiteral("param"), QJsonValue::Null},
        {QStringLiteral("code"), code.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(code)}};
    return FakeHttpServer::Antwort::json(
        http, QJsonDocument(QJsonObject{{QStringLiteral("error"), fehler}}).toJson(QJsonDocument::Compact));
}

FakeHttpServer::Antwort html(int http)
{
    // Only the status follows `http`; the page text stays the same, so `html(503)` still shows the
    // 502 heading.
    FakeHttpServer::Antwort a;
    a.status = http;
    a.kopfzeilen = {{"Content-Type", "text/html"}};
    a.koerper = "<html><body><h1>502 Bad Gateway</h1></body></html>";
    return a;
}

} // namespace FakeSprachDienste
