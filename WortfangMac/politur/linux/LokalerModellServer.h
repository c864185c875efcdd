#pragma once

#include "politur/Sprachmodell.h"

#include <QNetworkAccessManager>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class Wecker;

// The on-device language model on Linux: an OpenAI-compatible server on the user's own machine
// (llama-server, Ollama, LM Studio), at the address and with the model of the settings
// "lokalesModellAdresse" and "lokalesModellName". The address follows the rule of every base
// address here: https, or http on this machine only; with none set nothing is sent anywhere.
//
// Lives on the main thread for the whole process. Its availability is a cached state, checked by
// GET /v1/models without a key (5 s at most: on this machine a silent server is told apart from a
// missing one, and a server that wants a key from one that is no model server) at start, every 30 s while an address is
// set, after a failed request, when either setting changes and when the user asks (`nachpruefen`). A failed request
// sets the state itself only when nothing listens at the address or the server says what it lacks (loading, unknown
// model); an answer that broke off or came malformed is left to the check, so the next segment still asks. Requests are
// POST /v1/chat/completions, cancelled through their token; the answer is read up to 2 MiB.
class LokalerModellServer : public Sprachmodell {
    Q_OBJECT
public:
    explicit LokalerModellServer(Uhr& uhr, QObject* parent = nullptr);
    ~LokalerModellServer() override;

    Verfuegbarkeit verfuegbarkeit() const override { return m_stand; }
    QString modellName() const override;
    QCoro::Task<Antwort> antworten(LocalPolishService::Sitzung sitzung, QString prompt,
                                   LocalPolishService::Optionen optionen, Abbruch abbruch) override;
    void vorwaermen(const LocalPolishService::Sitzung& sitzung) override;
    void pruefen() override;
    QCoro::Task<> nachpruefen(Abbruch abbruch) override;
    Uhr& uhr() override { return m_uhr; }

    // The base address a setting names: "/v1" at its end is dropped (clients of Ollama are told to
    // use "http://localhost:11434/v1"); none when empty or not allowed.
    static std::optional<QUrl> basisAus(const QString& einstellung);
    // The body of one chat request.
    static QByteArray anfrageKoerper(const QString& modell, const LocalPolishService::Sitzung& sitzung,
                                     const QString& prompt, const LocalPolishService::Optionen& optionen);
    // The model ids of a /v1/models answer; none when it has not that shape.
    static std::optional<QStringList> modelleAus(const QByteArray& koerper);
    // The text of the first choice of a chat answer and its "finish_reason"; none when it has not
    // that shape.
    static std::optional<Modellantwort> inhaltAus(const QByteArray& koerper);
    // Whether the server's model `id` is the one chosen: equal, or Ollama's "<name>:latest".
    static bool passt(const QString& id, const QString& gewaehlt);

private:
    void einstellungenLesen();
    void setzen(Verfuegbarkeit stand);
    QCoro::Task<> pruefung(Abbruch abbruch, quint64 generation);
    // What a failed request says about the server.
    void nachFehler(const Fehler& fehler, const QByteArray& koerper);
    // No model named and none found yet: the first check after a start or a settings change is
    // still out.
    bool modellNochOffen() const;
    // Until that check has answered (or the token, the program or this object ends).
    QCoro::Task<> modellAbwarten(Abbruch abbruch);
    QCoro::Task<> vorwaermenLassen(LocalPolishService::Sitzung sitzung);

    Uhr& m_uhr;
    QNetworkAccessManager m_netz;
    std::unique_ptr<Wecker> m_takt;
    Verfuegbarkeit m_stand = Verfuegbarkeit::keineAdresse;
    QUrl m_basis;
    QString m_gewaehlt;       // the setting
    QString m_modell;         // what the last check found
    quint64 m_generation = 0; // a settings change outdates a running check
    bool m_prueftGerade = false;
    Abbruch m_pruefAbbruch;
};
