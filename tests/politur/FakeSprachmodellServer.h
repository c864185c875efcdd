#pragma once

#include "FakeHttpServer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// A local language-model server as llama-server, Ollama or LM Studio speak it, on 127.0.0.1:
// GET /v1/models lists `modelle`; POST /v1/chat/completions answers by the last user message of the
// request (scripted per message: a text, any status, a delay, never, a broken body), else with
// `standard`. Every chat request is kept, parsed.
class FakeSprachmodellServer {
public:
    using Antwort = FakeHttpServer::Antwort;

    FakeHttpServer server;
    QStringList modelle{QStringLiteral("testmodell")};
    // Answer of /v1/models when set (503 while loading, non-JSON, ...).
    std::optional<Antwort> modellAntwort;
    // Answers by the last user message.
    QHash<QString, Antwort> antworten;
    // The answer for any other message; none: 500.
    std::optional<Antwort> standard;

    FakeSprachmodellServer()
    {
        server.setBehandlung([this](const FakeHttpServer::Anfrage& a) { return behandeln(a); });
    }

    QString adresse() const { return server.basis().toString(); }

    // A chat answer; `ende` its "finish_reason" ("length": cut off by the server).
    static Antwort text(const QString& inhalt, int verzoegerungMs = 0, const QString& ende = QStringLiteral("stop"))
    {
        const QJsonObject nachricht{{QStringLiteral("role"), QStringLiteral("assistant")},
                                    {QStringLiteral("content"), inhalt}};
        const QJsonObject wahl{{QStringLiteral("index"), 0},
                               {QStringLiteral("message"), nachricht},
                               {QStringLiteral("finish_reason"), ende}};
        Antwort a =
            Antwort::json(200, QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("chat.completion")},
                                                         {QStringLiteral("choices"), QJsonArray{wahl}}})
                                   .toJson(QJsonDocument::Compact));
        a.verzoegerungMs = verzoegerungMs;
        return a;
    }

    // The connection dropped before an answer.
    static Antwort abgebrochen()
    {
        Antwort a;
        a.art = Antwort::Art::abbrechen;
        return a;
    }

    // The chat requests, parsed.
    QList<QJsonObject> chatAnfragen() const
    {
        QList<QJsonObject> liste;
        for (const FakeHttpServer::Anfrage& a : server.anfragen()) {
            if (a.pfad == "/v1/chat/completions")
                liste.append(QJsonDocument::fromJson(a.koerper).object());
        }
        return liste;
    }
    // The last user message of each chat request, in order.
    QStringList prompts() const
    {
        QStringList liste;
        for (const QJsonObject& o : chatAnfragen())
            liste.append(letzteNachricht(o));
        return liste;
    }
    int modellAbfragen() const
    {
        int n = 0;
        for (const FakeHttpServer::Anfrage& a : server.anfragen())
            n += a.pfad == "/v1/models" ? 1 : 0;
        return n;
    }

    static QString letzteNachricht(const QJsonObject& anfrage)
    {
        const QJsonArray nachrichten = anfrage.value(QStringLiteral("messages")).toArray();
        return nachrichten.isEmpty() ? QString() : nachrichten.last()[QStringLiteral("content")].toString();
    }

private:
    Antwort behandeln(const FakeHttpServer::Anfrage& a)
    {
        if (a.pfad == "/v1/models") {
            if (modellAntwort)
                return *modellAntwort;
            QJsonArray daten;
            for (const QString& m : modelle)
                daten.append(
                    QJsonObject{{QStringLiteral("id"), m}, {QStringLiteral("object"), QStringLiteral("model")}});
            return Antwort::json(200, QJsonDocument(QJsonObject{{QStringLiteral("object"), QStringLiteral("list")},
                                                                {QStringLiteral("data"), daten}})
                                          .toJson(QJsonDocument::Compact));
        }
        if (a.pfad != "/v1/chat/completions" || a.methode != "POST")
            return Antwort::json(404, R"({"error":{"message":"not found"}})");
        const QString letzte = letzteNachricht(QJsonDocument::fromJson(a.koerper).object());
        if (const auto it = antworten.constFind(letzte); it != antworten.constEnd())
            return it.value();
        if (standard)
            return *standard;
        return Antwort::json(500, R"({"error":{"message":"kein Skript"}})");
    }
};
