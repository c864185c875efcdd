/*
 * Answers the browser's redirect on a local port and turns the address it carries, or a text the
 * user pastes, into a call of codeEinloesen. A connection passes from verbindungAnnehmen to
 * anfrageLesen, which gathers bytes until the request line is whole, then to anfrageBehandeln,
 * which takes code and state from its target, and to rueckrufAuswerten, which compares the state
 * with the attempt's. Progress per connection sits in two dynamic properties of the socket,
 * "puffer" and "gelesen". Stopping the receiver also withdraws the pending address.
 */
#include "politur/ChatGPTAuth.h"

#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "politur/CleanupService.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// The loopback receiver of the login's redirect and the paste fallback. One request per
// connection, answered with a short page and closed; the listener binds 127.0.0.1 only.

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("ChatGPTAuth", text);
}

// The request line must have arrived within this many bytes ...
constexpr qsizetype hoechstAnfrage = 16384;
// ... and within this time, or the connection is closed unanswered.
constexpr std::chrono::seconds anfrageFrist{10};

QString empfaengerFehlerText()
{
    return tr("Der lokale Empfänger konnte nicht starten — nach dem Login bitte die Adresszeile kopieren und unten "
              "einfügen.");
}

QString erfolgsSeite()
{
    return tr("✅ Verbunden! Du kannst zu Wortfang zurückkehren.");
}

QString fehlerSeite()
{
    return tr("Anmeldung nicht abgeschlossen — bitte in Wortfang erneut versuchen.");
}

QString unerwartetSeite()
{
    return tr("Wortfang: unerwartete Anfrage.");
}

// Tells an absent item (nullopt) from one that is present but empty. Percent escapes are resolved,
// so "a%2Fb" comes back as "a/b".
std::optional<QString> abfrageWert(const QUrlQuery& abfrage, const QString& name)
{
    if (!abfrage.hasQueryItem(name))
        return std::nullopt;
    return abfrage.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

quint16 ChatGPTAuth::empfaengerPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QByteArray ChatGPTAuth::htmlAntwort(const QString& nachricht)
{
    const QByteArray koerper = "<html><body style=\"font-family:system-ui,Cantarell,'Noto Sans','DejaVu "
                               "Sans',sans-serif;text-align:center;padding-top:40vh\">" +
                               nachricht.toUtf8() + "</body></html>";
    // Content-Length counts the UTF-8 bytes of the body, not its characters; an umlaut counts as
    // two.
    return "HTTP/1.1 200 OK\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "Content-Length: " +
           QByteArray::number(koerper.size()) +
           "\r\n"
           "Connection: close\r\n"
           "\r\n" +
           koerper;
}

void ChatGPTAuth::empfaengerStarten()
{
    auto* server = new QTcpServer(this);
    // The port is taken from the redirect address itself, so the listener and that address cannot
    // drift apart; 1455 applies if the address names no port.
    const QUrl umleitung(redirectURI());
    // A failed start does not end the attempt: the pending address stays, and the status line
    // points the user to pasting.
    if (!server->listen(QHostAddress::LocalHost, quint16(umleitung.port(1455)))) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Listener-Start fehlgeschlagen: "_s + server->errorString());
        setStatus(empfaengerFehlerText(), true);
        delete server;
        return;
    }
    m_listener = server;
    connect(server, &QTcpServer::newConnection, this, &ChatGPTAuth::verbindungAnnehmen);
    connect(server, &QTcpServer::acceptError, this, [this, server](QAbstractSocket::SocketError) {
        // A server that has been stopped or replaced may still report an error; it must not clear
        // its successor.
        if (m_listener != server)
            return;
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Listener fehlgeschlagen: "_s + server->errorString());
        setStatus(empfaengerFehlerText(), true);
        m_listener = nullptr;
        server->close();
        // The server is the sender of the signal being handled, so it may only be deleted after
        // this handler has returned.
        server->deleteLater();
    });
}

void ChatGPTAuth::empfaengerStoppen()
{
    if (m_listener) {
        // Closing frees the port at once, although the object itself goes later; a new start can
        // bind the same port right away.
        m_listener->close();
        m_listener->deleteLater();
        m_listener = nullptr;
    }
    // Outside the condition, because an address can be published even when the receiver failed to
    // start.
    setPendingAuthURL(QUrl());
}

void ChatGPTAuth::verbindungAnnehmen()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket* s = m_listener->nextPendingConnection();
        // The connection outlives a listener stopped while its page is still being sent.
        s->setParent(this);
        // The socket frees itself when the connection ends, so a pointer to it held across a
        // co_await has to be a QPointer.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { anfrageLesen(s); });
        // A client that never finishes its request line is not waited for.
        einmalig(CleanupService::uhr(), s, anfrageFrist, [s] {
            if (!s->property("gelesen").toBool())
                s->abort();
        });
    }
}

void ChatGPTAuth::anfrageLesen(QTcpSocket* s)
{
    // The header lines after the request line may still arrive; they are drained and dropped, so a
    // connection is handled once.
    if (s->property("gelesen").toBool()) {
        s->readAll();
        return;
    }
    QByteArray puffer = s->property("puffer").toByteArray();
    // Reads only what still fits: with 16000 bytes held, at most 384 more.
    puffer += s->read(hoechstAnfrage - puffer.size());
    // A request line may come in pieces; "GET /auth/cal" is kept until the rest follows or the
    // buffer is full.
    if (!puffer.contains("\r\n") && puffer.size() < hoechstAnfrage) {
        s->setProperty("puffer", puffer);
        return;
    }
    // Set before handling, since this mark also keeps the 10 s timer from aborting a connection
    // whose code exchange takes longer.
    s->setProperty("gelesen", true);
    s->setProperty("puffer", QVariant());
    anfrageBehandeln(s, puffer);
}

void ChatGPTAuth::anfrageBehandeln(QTcpSocket* s, const QByteArray& daten)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(daten);
    // The decoder knows of an error only after the conversion above has run. Empty or non-UTF-8
    // data gets no page.
    if (daten.isEmpty() || utf8.hasError()) {
        s->abort();
        return;
    }
    const qsizetype zeilenEnde = text.indexOf(u"\r\n"_s);
    // "GET /auth/callback?code=a&state=b HTTP/1.1" splits into three parts; the second is the
    // target. Without a line end the full buffer counts as the line.
    const QStringList teile = (zeilenEnde < 0 ? text : text.left(zeilenEnde)).split(u' ');
    if (teile.size() < 2 || !teile[1].startsWith(u"/auth/callback"_s)) {
        htmlAntwortSenden(s, unerwartetSeite());
        return;
    }
    // The target holds only path and query; the host is put in front to make it a parsable address
    // and is not contacted.
    const QUrl adresse(u"http://localhost"_s + teile[1], QUrl::StrictMode);
    if (!adresse.isValid()) {
        htmlAntwortSenden(s, unerwartetSeite());
        return;
    }
    const QUrlQuery abfrage(adresse);
    std::optional<QString> code = abfrageWert(abfrage, u"code"_s);
    if (code && code->isEmpty())
        code.reset();
    // Not awaited: the coroutine starts at once and finishes on its own after this function has
    // returned.
    rueckrufAuswerten(QPointer<QTcpSocket>(s), code, abfrageWert(abfrage, u"state"_s));
}

QCoro::Task<> ChatGPTAuth::rueckrufAuswerten(QPointer<QTcpSocket> s, std::optional<QString> code,
                                             std::optional<QString> state)
{
    // The state ties the redirect to the attempt: with "x" stored, a callback carrying "y" is
    // refused, and the stored values stay as they are.
    if (!code || state != m_state) {
        htmlAntwortSenden(s, fehlerSeite());
        setStatus(tr("Login-Antwort passte nicht zum laufenden Versuch — bitte erneut."), true);
        co_return;
    }
    // A second callback during an exchange, such as a reloaded page, leaves the status line to the
    // first one.
    if (m_tauschLaeuft) {
        htmlAntwortSenden(s, fehlerSeite());
        co_return;
    }
    // The browser hears "Verbunden!" only once the tokens are stored.
    auto tausch = codeEinloesen(*code);
    const bool verbunden = co_await tausch;
    // The browser may have closed the connection during the exchange; the login result stands
    // regardless.
    if (s)
        htmlAntwortSenden(s, verbunden ? erfolgsSeite() : fehlerSeite());
}

void ChatGPTAuth::htmlAntwortSenden(QTcpSocket* s, const QString& nachricht)
{
    if (!s)
        return;
    s->write(htmlAntwort(nachricht));
    // Closes once everything is written, whether or not the browser reads it.
    s->disconnectFromHost();
}

// An address ending in "?code=a&state=b" gives code a, state b and adresse true; "a#b" gives the
// same pair with adresse false; "a" gives the code alone. An empty Eingabe means the text is
// unusable.
ChatGPTAuth::Eingabe ChatGPTAuth::codeAusEingabe(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const QUrl adresse(t, QUrl::StrictMode);
    // A bare code can also parse as a valid relative address, so the scheme makes the difference.
    if (adresse.isValid() && !adresse.scheme().isEmpty()) {
        const QUrlQuery abfrage(adresse);
        const std::optional<QString> code = abfrageWert(abfrage, u"code"_s);
        if (!code || code->trimmed().isEmpty())
            return {};
        return Eingabe{code, abfrageWert(abfrage, u"state"_s), true};
    }
    const qsizetype raute = t.indexOf(u'#');
    const QString code = (raute < 0 ? t : t.left(raute)).trimmed();
    if (code.isEmpty())
        return {};
    if (raute < 0)
        return Eingabe{code, std::nullopt, false};
    const QString state = t.mid(raute + 1).trimmed();
    // "a#" and "a#b#c" are both rejected rather than guessing where the state ends.
    if (state.isEmpty() || state.contains(u'#'))
        return {};
    return Eingabe{code, state, false};
}

QCoro::Task<> ChatGPTAuth::eingefuegtenCodeEinloesen(QString text)
{
    const Eingabe e = codeAusEingabe(text);
    // A whole browser address without a state cannot be tied to this attempt.
    if (!e.code || (e.adresse && !e.state)) {
        setStatus(tr("Anmeldelink unvollständig — bitte den vollständigen Link oder Code einfügen."), true);
        co_return;
    }
    // A bare code brings no state to compare and goes straight on to the exchange.
    if (e.state && m_state && *e.state != *m_state) {
        setStatus(tr("Der eingefügte Link gehört zu einem anderen Login-Versuch — bitte noch einmal auf „Bei ChatGPT "
                     "anmelden“ tippen."),
                  true);
        co_return;
    }
    auto tausch = codeEinloesen(*e.code);
    co_await tausch;
}
