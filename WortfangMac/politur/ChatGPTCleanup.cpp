/*
 * Posts a text and its rules to the backend and reduces the streamed answer to one result.
 * bereinigen fetches a token and calls senden; on a 401 it renews the token and sends once more.
 * senden ties a StromLeser to the reply, the cancel token and a timer, then waits until one of
 * them settles the result. The first verdict counts: entscheiden stores it, lets go of the reply
 * and emits fertig, so later data, a timeout or a cancellation changes nothing. A refused request
 * is logged and its message recorded after the wait.
 */
#include "politur/ChatGPTCleanup.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Format.h"
#include "grund/HttpAufruf.h"
#include "grund/RemoteFlags.h"
#include "grund/Uhr.h"
#include "politur/ChatGPTStreamAntwort.h"
#include "politur/ChatGPTTokenProvider.h"
#include "politur/CleanupService.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A dictation's answer is a few kilobytes; a stream that grows past this is not one.
constexpr qint64 hoechstStrom = 4 * 1024 * 1024;
// Applied in bytes to an unfinished line and in characters to the collected text.
constexpr qsizetype hoechstFehlertext = 4000;
// Spans the whole request, so it also ends a stream that keeps trickling. The transfer timeout set
// in senden is longer and only concerns a stalled transfer.
constexpr std::chrono::seconds gesamtFrist{40};

QJsonObject nachricht(const QString& rolle, const QString& text)
{
    return QJsonObject{{u"type"_s, u"message"_s},
                       {u"role"_s, rolle},
                       {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"input_text"_s}, {u"text"_s, text}}}}};
}

// Reads one reply as it arrives: in a 200 answer the event lines into the answer, in any other
// the error text up to its cap. Ends once, with `fertig`.
class StromLeser : public QObject {
    Q_OBJECT
public:
    // Takes ownership: the reply becomes a child and is deleted with the reader.
    explicit StromLeser(QNetworkReply* antwort)
        : m_antwort(antwort)
    {
        antwort->setParent(this);
        connect(antwort, &QNetworkReply::readyRead, this, &StromLeser::lesen);
        connect(antwort, &QNetworkReply::finished, this, &StromLeser::beendet);
    }
    // Runs before the base class deletes the child reply, so one still in flight is disconnected
    // and aborted first.
    ~StromLeser() override { loslassen(); }

    bool entschieden() const { return m_ergebnis.has_value(); }
    // Valid only once entschieden() is true; before that there is no value to refer to.
    const KIErgebnis<QString>& ergebnis() const { return *m_ergebnis; }
    int status() const { return m_status; }
    const QString& fehlertext() const { return m_fehlertext; }
    // A non-200 answer whose text is complete (or capped): the caller maps it.
    bool fehlerantwort() const { return m_status > 0 && m_status != 200; }

    // Cancellation and timeout take the same way as an answer, so they have no effect once a
    // result stands.
    void abbrechen() { entscheiden(tl::unexpected(KIFehler(Abgebrochen{}))); }
    void zeitAbgelaufen()
    {
        entscheiden(tl::unexpected(KIFehler(Verbindungsfehler{u"Zeitüberschreitung nach 40 s"_s})));
    }

Q_SIGNALS:
    // Emitted once, possibly before anyone waits for it; a waiter has to check entschieden()
    // first.
    void fertig();

private:
    void statusLesen()
    {
        // 0 stands for "no HTTP header yet". The attribute becomes valid with the header, and the
        // first value found is kept.
        if (m_status != 0)
            return;
        const QVariant s = m_antwort->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (s.isValid())
            m_status = s.toInt();
    }

    void lesen()
    {
        if (entschieden())
            return;
        statusLesen();
        const QByteArray neu = m_antwort->readAll();
        m_gelesen += neu.size();
        // An error answer is bounded by the shorter text cap instead of the stream cap.
        if (m_status != 200) {
            zeilenSammeln(neu, false);
            return;
        }
        if (m_gelesen > hoechstStrom) {
            zuGross();
            return;
        }
        zeilenSammeln(neu, false);
    }

    // Splits the carried-over bytes into whole lines; `ende`: the rest is the last line.
    void zeilenSammeln(const QByteArray& neu, bool ende)
    {
        // Bytes are carried over, not text, so a UTF-8 character split between two packets is
        // decoded whole. With "data: {" held and "}\nda" arriving, the line "data: {}" is taken
        // and "da" waits.
        m_rest += neu;
        qsizetype anfang = 0;
        for (;;) {
            // Any line can settle the result; the lines behind it are then ignored.
            if (entschieden())
                return;
            const qsizetype umbruch = m_rest.indexOf('\n', anfang);
            if (umbruch < 0)
                break;
            QByteArray zeile = m_rest.mid(anfang, umbruch - anfang);
            anfang = umbruch + 1;
            zeileNehmen(zeile);
        }
        // Removed in one step after the loop, which saves moving the remaining bytes for each
        // line.
        m_rest.remove(0, anfang);
        // An error body is read only up to its cap, even when it never breaks its line.
        if (!ende && m_status != 200 && m_rest.size() > hoechstFehlertext && !entschieden()) {
            // 4001 bytes of ASCII are 4001 characters, one past the cap, so zeileNehmen settles
            // the answer at once. Multi-byte text yields fewer characters, and reading goes on.
            const QByteArray zeile = std::exchange(m_rest, QByteArray()).left(hoechstFehlertext + 1);
            zeileNehmen(zeile);
        }
        // A body need not end with a line break; a one-line JSON error would otherwise be lost.
        if (ende && !m_rest.isEmpty() && !entschieden()) {
            const QByteArray zeile = std::exchange(m_rest, QByteArray());
            zeileNehmen(zeile);
        }
    }

    void zeileNehmen(QByteArray zeile)
    {
        // The split is at "\n", so lines ending in "\r\n" still carry the "\r".
        if (zeile.endsWith('\r'))
            zeile.chop(1);
        const QString text = QString::fromUtf8(zeile);
        if (m_status != 200) {
            // The lines are joined without their breaks. JSON does not need them between its
            // tokens, so a complete body still parses for the log.
            m_fehlertext += text;
            // Enough to find the code; the rest of the body is not read.
            if (m_fehlertext.size() > hoechstFehlertext)
                entscheiden(tl::unexpected(KIFehler(ChatGPTError::badResponse(m_status))));
            return;
        }
        // Only failures that end the stream come back here; a skipped line returns nothing and
        // reading continues.
        if (const auto fehler = m_strom.zeileVerarbeiten(text)) {
            entscheiden(tl::unexpected(KIFehler(*fehler)));
            return;
        }
        // The completion event ends the answer without waiting for the server to close the
        // connection. Until then the collected text is held to the same cap as the raw stream.
        if (m_strom.abgeschlossen())
            entscheiden(endtext());
        else if (m_strom.umfang() > hoechstStrom)
            zuGross();
    }

    // A stream past its cap is not read further; what came is no whole answer.
    void zuGross()
    {
        DiagnoseLog::schreiben(u"ChatGPT-Cleanup: Antwort größer als "_s + HttpAufruf::groesseText(hoechstStrom) +
                               u" — abgebrochen"_s);
        entscheiden(tl::unexpected(KIFehler(ChatGPTStreamAntwort::Fehler::unvollstaendig)));
    }

    KIErgebnis<QString> endtext() const
    {
        const auto text = m_strom.endtext();
        if (!text)
            return tl::unexpected(KIFehler(text.error()));
        return *text;
    }

    void beendet()
    {
        if (entschieden())
            return;
        statusLesen();
        // Checked before the status, since a redirect has one too and would otherwise be reported
        // as a bad response.
        if (HttpAufruf::umgeleitet(m_antwort)) {
            entscheiden(tl::unexpected(
                KIFehler(AndererFehler{HttpAufruf::umleitungsText(m_antwort), AndererFehler::Art::umleitung})));
            return;
        }
        // Without a status no HTTP answer ever came. A connection that breaks after a 200 passes
        // this point and is judged by whether the completion event had arrived.
        if (m_status == 0) {
            entscheiden(tl::unexpected(KIFehler(Verbindungsfehler{m_antwort->errorString()})));
            return;
        }
        // Bytes may still be unread when the reply finishes, and the last line may lack its break.
        const QByteArray letztes = m_antwort->readAll();
        zeilenSammeln(letztes, true);
        if (entschieden())
            return;
        // An error text within the cap did not settle anything while it was read, so it is settled
        // here with the same error.
        if (m_status != 200) {
            entscheiden(tl::unexpected(KIFehler(ChatGPTError::badResponse(m_status))));
            return;
        }
        // A stream that stopped before its completion event has no text, whatever came before.
        entscheiden(endtext());
    }

    void entscheiden(KIErgebnis<QString> ergebnis)
    {
        if (entschieden())
            return;
        // The order matters: the result is stored before the reply is aborted, and fertig comes
        // last because it can resume senden, which then destroys this reader.
        m_ergebnis = std::move(ergebnis);
        loslassen();
        Q_EMIT fertig();
    }

    void loslassen()
    {
        if (!m_antwort)
            return;
        // Disconnecting comes first, because abort() emits finished and would call beendet again.
        // A second run, from the destructor, finds the reply no longer running.
        m_antwort->disconnect(this);
        if (m_antwort->isRunning())
            m_antwort->abort();
    }

    QNetworkReply* m_antwort;
    int m_status = 0;
    qint64 m_gelesen = 0;
    // The bytes after the last line break, not yet a whole line.
    QByteArray m_rest;
    // Filled only by answers other than 200.
    QString m_fehlertext;
    ChatGPTStreamAntwort m_strom;
    // Empty until entscheiden sets it, and not changed afterwards.
    std::optional<KIErgebnis<QString>> m_ergebnis;
};

QString protokollZusammenfassung(const QString& fehlertext)
{
    // A text cut at the cap is usually no valid JSON any more; the log then gets the summary for a
    // missing object.
    const QJsonDocument d = QJsonDocument::fromJson(fehlertext.toUtf8());
    return DiagnoseLog::fehlerKern(d.isObject() ? std::optional(d.object()) : std::nullopt);
}

// The log lines and the recorded message of a refused request.
void fehlerantwortMelden(int status, const QString& fehlertext)
{
    DiagnoseLog::schreiben(u"ChatGPT-Cleanup HTTP "_s + QString::number(status) + u": "_s +
                           protokollZusammenfassung(fehlertext));
    // A 400 also logs the adjustable parts of the request. The instructions are named by their
    // source, not their wording.
    if (status == 400) {
        DiagnoseLog::schreiben(u"ChatGPT-Cleanup: 400 mit Modell "_s + RemoteFlags::chatgptModel() + u", effort "_s +
                               RemoteFlags::cleanupReasoningEffort() + u", Instruktion "_s +
                               (RemoteFlags::chatgptInstructions() ? u"aus labs.json"_s : u"eingebaut"_s));
    }
    const auto tr = [](const char* text) { return QCoreApplication::translate("ChatGPTCleanup", text); };
    QString meldung;
    // The quota words are looked for before the login statuses, so a 403 whose body contains
    // "usage_limit" reports an exhausted quota and not an expired login.
    if (status == 429 || fehlertext.contains(u"usage_limit"_s) || fehlertext.contains(u"rate_limit"_s))
        meldung = tr("ChatGPT-Kontingent erschöpft — später erneut oder Schlüssel nutzen");
    else if (status == 401 || status == 403)
        meldung = tr("ChatGPT-Verbindung abgelaufen — in den Einstellungen neu verbinden");
    else
        meldung = formatiert(tr("ChatGPT antwortete mit Fehler %1$lld"), {qint64(status)});
    CleanupService::letztenFehlerMerken(meldung);
}

bool istStatus401(const KIErgebnis<QString>& ergebnis)
{
    if (ergebnis)
        return false;
    // Other kinds of error yield a null pointer here. A tokenExchangeFailed with status 401 does
    // not count either, as it comes from the token endpoint.
    const auto* f = std::get_if<ChatGPTError>(&ergebnis.error());
    return f && f->fall == ChatGPTError::Fall::badResponse && f->status == 401;
}

} // namespace

namespace ChatGPTCleanup {

QUrl basis()
{
    return Basisadresse::lesen("WORTFANG_CHATGPT_BASIS", u"https://chatgpt.com"_s);
}

QUrl endpunkt()
{
    return Basisadresse::mitPfad(basis(), u"/backend-api/codex/responses"_s);
}

QByteArray koerper(const QString& text, const QString& entwickler)
{
    // The flags are read anew for each body, so a retry uses the values valid at that moment.
    const QJsonObject k{
        {u"model"_s, RemoteFlags::chatgptModel()},
        {u"store"_s, false},
        {u"stream"_s, true},
        {u"instructions"_s, RemoteFlags::chatgptInstructions().value_or(RemoteFlags::eingebauteInstruktionen())},
        {u"include"_s, QJsonArray{u"reasoning.encrypted_content"_s}},
        {u"reasoning"_s, QJsonObject{{u"effort"_s, RemoteFlags::cleanupReasoningEffort()}}},
        {u"input"_s, QJsonArray{nachricht(u"developer"_s, entwickler), nachricht(u"user"_s, text)}}};
    return QJsonDocument(k).toJson(QJsonDocument::Compact);
}

QCoro::Task<KIErgebnis<QString>> senden(QString text, QString entwickler, QString token, QString konto, Abbruch abbruch)
{
    // Checked before anything is sent; a cancelled call causes no traffic.
    if (abbruch.abgebrochen())
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    QNetworkRequest anfrage(endpunkt());
    anfrage.setRawHeader("Content-Type", "application/json");
    anfrage.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    anfrage.setRawHeader("chatgpt-account-id", konto.toUtf8());
    anfrage.setRawHeader("OpenAI-Beta", "responses=experimental");
    anfrage.setRawHeader("originator", "codex_cli_rs");
    anfrage.setRawHeader("accept", "text/event-stream");
    anfrage.setTransferTimeout(60000);
    anfrage.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    anfrage.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    HttpAufruf::absichern(anfrage, HttpAufruf::Geheimnis::ja);

    QNetworkReply* antwort = CleanupService::sitzung().post(anfrage, koerper(text, entwickler));
    HttpAufruf::umleitungenPruefen(antwort, HttpAufruf::Geheimnis::ja);
    HttpAufruf::pufferBegrenzen(antwort);
    auto leser = std::make_unique<StromLeser>(antwort);
    // The handlers below hold this plain pointer. The reader itself belongs to the coroutine and
    // lives across the wait.
    StromLeser* l = leser.get();
    const quint64 id = abbruch.beiAbbruch(l, [l] { l->abbrechen(); });
    std::unique_ptr<Wecker> frist = CleanupService::uhr().wecker();
    QObject::connect(frist.get(), &Wecker::abgelaufen, l, [l] { l->zeitAbgelaufen(); });
    frist->starten(gesamtFrist, false);
    // The result may already stand, for instance after a cancellation during the setup. fertig has
    // then been emitted, and waiting for it would not end.
    if (!l->entschieden())
        co_await qCoro(l, &StromLeser::fertig);
    // Both sources are detached once the result stands, before the reader they point to goes away.
    abbruch.loesen(id);
    frist->anhalten();

    // The error type is checked as well as the status: a cancellation, timeout or redirect can
    // coincide with a non-200 status but is no refusal to report.
    if (l->fehlerantwort() && !l->ergebnis() && std::holds_alternative<ChatGPTError>(l->ergebnis().error()))
        fehlerantwortMelden(l->status(), l->fehlertext());
    co_return l->ergebnis();
}

QCoro::Task<KIErgebnis<QString>> bereinigen(QString text, QString entwickler, Abbruch abbruch)
{
    auto erster = ChatGPTTokenProvider::shared().gueltigesToken();
    const std::optional<ChatGPTTokenProvider::Zugang> zugang = co_await erster;
    // Asked before the token is looked at, so a cancelled call reports the cancellation and not a
    // missing login.
    if (abbruch.abgebrochen())
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (!zugang)
        co_return tl::unexpected(KIFehler(ChatGPTError::notConnected()));
    auto anfrage = senden(text, entwickler, zugang->token, zugang->konto, abbruch);
    KIErgebnis<QString> ergebnis = co_await anfrage;
    // Any other outcome, answer or error, is final; only a 401 suggests a token that a renewal can
    // replace.
    if (!istStatus401(ergebnis))
        co_return ergebnis;

    auto erneuerung = ChatGPTTokenProvider::shared().erneuern();
    const std::optional<ChatGPTTokenProvider::Zugang> neu = co_await erneuerung;
    if (abbruch.abgebrochen())
        co_return tl::unexpected(KIFehler(Abgebrochen{}));
    if (!neu)
        co_return tl::unexpected(KIFehler(ChatGPTError::refreshFailed()));
    // Token and account id both come from the renewal. The second answer is returned as it is,
    // even if it is another 401, so there is no loop.
    auto wiederholung = senden(text, entwickler, neu->token, neu->konto, abbruch);
    co_return co_await wiederholung;
}

} // namespace ChatGPTCleanup

#include "ChatGPTCleanup.moc"
