/*
 * Looks for the code in the parsed JSON first and falls back to a plain byte search when the body
 * is no JSON or has no "error" object.
 */
#include "audio/OpenAIFehlercode.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> openAIFehlercode(const QByteArray& aus)
{
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(aus, &fehler);
    if (fehler.error == QJsonParseError::NoError && d.isObject() &&
        d.object().value(QStringLiteral("error")).isObject()) {
        const QJsonObject f = d.object().value(QStringLiteral("error")).toObject();
        // A code that is null or a number counts as absent, and the type is tried next.
        if (const QJsonValue c = f.value(QStringLiteral("code")); c.isString())
            return c.toString();
        if (const QJsonValue t = f.value(QStringLiteral("type")); t.isString())
            return t.toString();
        return std::nullopt;
    }
    if (aus.contains("insufficient_quota"))
        return QStringLiteral("insufficient_quota");
    return std::nullopt;
}
