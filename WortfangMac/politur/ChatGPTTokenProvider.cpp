/*
 * Hands out the stored access token while it has more than 60 s left, and otherwise trades the
 * refresh token for a new one. `gueltigesToken` reads the stored login and falls back to
 * `erneuern`, which sends `erneuerungAusfuehren` through `m_erneuerung` so that overlapping
 * callers wait for one request. A new token is stored before it is handed out. A final rejection
 * disconnects the login, while other failures leave it in place for a later try.
 */
#include "politur/ChatGPTTokenProvider.h"

#include "grund/DiagnoseLog.h"
#include "grund/Keychain.h"
#include "grund/Uhr.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/ChatGPTAuth.h"
#include "politur/CleanupService.h"
#include "politur/TastaturSpiegel.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

ChatGPTTokenProvider& ChatGPTTokenProvider::shared()
{
    static ChatGPTTokenProvider instanz;
    return instanz;
}

QCoro::Task<std::optional<ChatGPTTokenProvider::Zugang>> ChatGPTTokenProvider::gueltigesToken()
{
    // A caller arriving during a renewal takes the token it brings.
    if (m_erneuerung.laeuft()) {
        auto geteilt = erneuern();
        co_return co_await geteilt;
    }
    // The refresh token decides whether there is a login: without one, even an access token still
    // in the store is not handed out.
    if (ChatGPTAnmeldedaten::erneuerungsToken().isEmpty())
        co_return std::nullopt;
    const auto wert = [](const QString& konto) { return ChatGPTAnmeldedaten::abfragen(konto).wert; };
    const QString zugang = wert(Keychain::chatgptZugangKonto()).value_or(QString());
    const double ablauf = Keychain::chatgptAblauf(wert(Keychain::chatgptAblaufKonto()));
    const double jetzt = double(CleanupService::uhr().jetzt().toMSecsSinceEpoch()) / 1000.0;
    // Both times are seconds since 1970. With an expiry of 1000 the stored token serves at 939
    // (999 < 1000) but is renewed at 940. An empty token is renewed whatever its expiry.
    if (!zugang.isEmpty() && jetzt + 60 < ablauf)
        co_return Zugang{zugang, wert(Keychain::chatgptKontoIdKonto()).value_or(QString())};
    auto neu = erneuern();
    co_return co_await neu;
}

QCoro::Task<std::optional<ChatGPTTokenProvider::Zugang>> ChatGPTTokenProvider::erneuern()
{
    auto geteilt = m_erneuerung.teilen(&ChatGPTTokenProvider::erneuerungAusfuehren);
    co_return co_await geteilt;
}

QCoro::Task<std::optional<ChatGPTTokenProvider::Zugang>> ChatGPTTokenProvider::erneuerungAusfuehren()
{
    ChatGPTAnmeldedaten& anmeldedaten = ChatGPTAnmeldedaten::shared();
    // A disconnect or a new login while the endpoint answers: this renewal stores and hands out
    // nothing then.
    const quint64 seit = anmeldedaten.fassung();
    // Read after `seit`, so that a login changed between the two counts as a change instead of
    // passing unnoticed.
    const QString erneuerung = ChatGPTAnmeldedaten::erneuerungsToken();
    if (erneuerung.isEmpty())
        co_return std::nullopt;
    const QList<QPair<QString, QString>> felder{{u"grant_type"_s, u"refresh_token"_s},
                                                {u"refresh_token"_s, erneuerung},
                                                {u"client_id"_s, ChatGPTAuth::clientID()}};
    // The result is shared, so no single caller's cancellation is passed on to the request.
    auto anfrage = ChatGPTAuth::tokenAnfrage(felder, Abbruch::nie());
    const KIErgebnis<ChatGPTAuth::TokenAntwort> antwort = co_await anfrage;
    if (antwort) {
        // The account id comes from the new token; failing that the stored one is kept, and
        // failing both it is empty.
        const QString konto =
            ChatGPTAuth::kontoIDAusJWT(antwort->accessToken)
                .value_or(ChatGPTAnmeldedaten::abfragen(Keychain::chatgptKontoIdKonto()).wert.value_or(QString()));
        auto sichern = anmeldedaten.erneuert(*antwort, konto, seit);
        if (!co_await sichern)
            co_return std::nullopt;
        co_return Zugang{antwort->accessToken, konto};
    }
    // Only a refused exchange with status 400 to 403 is final: a 401 disconnects, a 429 or 500
    // just logs and returns none.
    const auto* abgelehnt = std::get_if<ChatGPTError>(&antwort.error());
    if (abgelehnt && abgelehnt->fall == ChatGPTError::Fall::tokenExchangeFailed && abgelehnt->status >= 400 &&
        abgelehnt->status <= 403) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Refresh endgültig abgelehnt (HTTP "_s +
                               QString::number(abgelehnt->status) + u") — Verbindung getrennt"_s);
        // The login ends now, even while a locked keyring still holds its tokens; nobody is asked
        // to unlock it: this runs for a dictation.
        auto trennen = ChatGPTAnmeldedaten::shared().trennen(TresorAnlass::nebenbei);
        co_await trennen;
        ChatGPTAuth& auth = ChatGPTAuth::shared();
        auth.setIsConnected(false);
        auth.setStatus(
            QCoreApplication::translate("ChatGPTAuth", "ChatGPT-Anmeldung abgelaufen — bitte neu verbinden."), true);
        Einstellungen::tastaturSpiegelSchreiben();
        co_return std::nullopt;
    }
    DiagnoseLog::schreiben(u"ChatGPT-Auth: Refresh fehlgeschlagen: "_s + protokollText(antwort.error()));
    co_return std::nullopt;
}
