/*
 * Runs the OAuth authorization-code login with PKCE and keeps the connection flag and the status
 * text that go with it. `anmeldungStarten` draws a fresh verifier and state and publishes the
 * authorization address; `codeEinloesen` later trades the returned code, together with that same
 * verifier, for tokens. The account id is read out of the access token, and both go to
 * `ChatGPTAnmeldedaten`, which owns all storage and decides whether a login counts. The connected
 * state is therefore set only after a confirmed store, or from what that store reports when it is
 * read again.
 */
#include "politur/ChatGPTAuth.h"

#include "grund/Basisadresse.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Format.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "politur/ChatGPTAnmeldedaten.h"
#include "politur/CleanupService.h"
#include "politur/TastaturSpiegel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The alphabet with `-` and `_` and no `=` padding, which is the form PKCE demands for the
// challenge.
QString base64Url(const QByteArray& daten)
{
    return QString::fromLatin1(daten.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// `n` counts random bytes, not characters: 64 bytes give 86 characters, 16 give 22. PKCE accepts
// verifiers of 43 to 128 characters, so a verifier needs an `n` from 32 to 96.
QString zufallsStringURLSicher(int n)
{
    // Rounded up to whole 32-bit words, because the generator fills words: n = 5 takes two words,
    // and the first 5 of their 8 bytes are used.
    QList<quint32> woerter((n + 3) / 4);
    QRandomGenerator::system()->fillRange(woerter.data(), woerter.size());
    const QByteArray bytes(reinterpret_cast<const char*>(woerter.constData()), n);
    return base64Url(bytes);
}

QStringList formularKodieren(const QList<QPair<QString, QString>>& felder)
{
    QStringList paare;
    // Only the value is encoded, so keys must be plain already. The last argument forces encoding
    // of `-._~` too, which Qt would otherwise leave alone: `a-b` becomes `a%2Db`, and a space
    // becomes `%20`.
    for (const auto& [schluessel, wert] : felder)
        paare.append(schluessel + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(wert, QByteArray(), "-._~")));
    return paare;
}

ChatGPTAuth::ChatGPTAuth()
{
    anmeldungNeuLesen();
    // What a disconnect left in a locked keyring goes, and a renewal it did not take is stored, as
    // soon as the keyring lets it: now, or once it is unlocked. The status line follows.
    ChatGPTAnmeldedaten& anmeldedaten = ChatGPTAnmeldedaten::shared();
    // Registered before the first round starts below, so that its outcome is heard too. The text
    // comparison keeps a finished removal from wiping an unrelated message.
    anmeldedaten.beiNachgeholt(this, [this](bool erledigt) {
        if (erledigt && m_statusText == trennungOffenText())
            setStatus(std::nullopt, false);
    });
    anmeldedaten.wachen();
    // The coroutine starts at once, and dropping `t` at the end of the constructor does not cancel
    // it.
    QCoro::Task<> t = liegengebliebenesEntfernen();
}

QCoro::Task<> ChatGPTAuth::liegengebliebenesEntfernen()
{
    return ChatGPTAnmeldedaten::shared().nachholen();
}

QCoro::Task<bool> ChatGPTAuth::trennen()
{
    // The disconnect mark is written before this call returns, so the tokens are already out of
    // use when the state changes below; only their removal is still awaited.
    QCoro::Task<bool> entfernen = ChatGPTAnmeldedaten::shared().trennen();
    setIsConnected(false);
    setStatus(trennungWartetText(), false);
    const bool weg = co_await entfernen;
    // A new login or another message may have replaced the text during the wait; the outcome then
    // leaves it alone.
    if (m_statusText == trennungWartetText())
        setStatus(weg ? std::nullopt : std::optional<QString>(trennungOffenText()), false);
    co_return weg;
}

// An unreadable keychain counts as not connected but says why. Once it can be read again, only
// that one message is withdrawn.
void ChatGPTAuth::anmeldungNeuLesen()
{
    const ChatGPTAnmeldedaten::Stand stand = ChatGPTAnmeldedaten::stand();
    setIsConnected(stand == ChatGPTAnmeldedaten::Stand::verbunden);
    if (stand == ChatGPTAnmeldedaten::Stand::unbekannt)
        setStatus(gesperrtText(), true);
    else if (m_statusText == gesperrtText())
        setStatus(std::nullopt, false);
}

QString ChatGPTAuth::trennungOffenText()
{
    return tr("Getrennt — die Anmeldedaten liegen noch im gesperrten Schlüsselbund. Sie werden nicht mehr benutzt "
              "und entfernt, sobald er entsperrt ist.");
}

QString ChatGPTAuth::trennungWartetText()
{
    return tr("Getrennt — die Anmeldedaten werden aus dem Schlüsselbund entfernt. Fragt er nach seinem Passwort, "
              "dort entsperren.");
}

QString ChatGPTAuth::gesperrtText()
{
    return tr("Schlüsselbund gesperrt — ob ChatGPT verbunden ist, lässt sich nicht lesen. Den Schlüsselbund "
              "entsperren.");
}

// Never deleted, so no destructor runs at program exit. The first call belongs on the main thread,
// because the constructor starts `nachholen`.
ChatGPTAuth& ChatGPTAuth::shared()
{
    static ChatGPTAuth* instanz = new ChatGPTAuth();
    return *instanz;
}

void ChatGPTAuth::setIsConnected(bool verbunden)
{
    if (m_isConnected == verbunden)
        return;
    m_isConnected = verbunden;
    Q_EMIT isConnectedChanged();
}

// Text and flag count together: the same text turning from notice to error is still a change. Both
// are assigned before the signal, so a slot reads the new values.
void ChatGPTAuth::setStatus(std::optional<QString> text, bool fehler)
{
    if (m_statusText == text && m_statusIstFehler == fehler)
        return;
    m_statusText = std::move(text);
    m_statusIstFehler = fehler;
    Q_EMIT statusChanged();
}

void ChatGPTAuth::setPendingAuthURL(const QUrl& adresse)
{
    if (m_pendingAuthURL == adresse)
        return;
    m_pendingAuthURL = adresse;
    Q_EMIT pendingAuthURLChanged();
}

// False also while the keychain cannot answer; true for a renewal that so far is held only in
// memory.
bool ChatGPTAuth::hatRefreshToken()
{
    return ChatGPTAnmeldedaten::stand() == ChatGPTAnmeldedaten::Stand::verbunden;
}

QString ChatGPTAuth::clientID()
{
    // A setting, so it can follow a change on OpenAI's side.
    return Einstellung::chatgptClientID.lesen();
}

QUrl ChatGPTAuth::anmeldeBasis()
{
    return Basisadresse::lesen("WORTFANG_OPENAI_ANMELDUNG_BASIS", u"https://auth.openai.com"_s);
}

// Authorization request and token exchange must name the identical address, so both take it from
// here. An unset, non-numeric or out-of-range port, such as 70000, falls back to 1455.
QString ChatGPTAuth::redirectURI()
{
    const int port = qEnvironmentVariableIntValue("WORTFANG_CHATGPT_EMPFANGSPORT");
    return u"http://localhost:%1/auth/callback"_s.arg(port > 0 && port < 65536 ? port : 1455);
}

// Hashes the verifier's text, not the random bytes behind it, since the server does the same with
// the text it receives. The 32-byte digest gives 43 characters.
QString ChatGPTAuth::codeChallenge(const QString& verifier)
{
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl ChatGPTAuth::autorisierungsAdresse(const QString& challenge, const QString& state)
{
    QUrl adresse = Basisadresse::mitPfad(anmeldeBasis(), u"/oauth/authorize"_s);
    QUrlQuery abfrage;
    abfrage.addQueryItem(u"response_type"_s, u"code"_s);
    abfrage.addQueryItem(u"client_id"_s, clientID());
    abfrage.addQueryItem(u"redirect_uri"_s, redirectURI());
    // `offline_access` asks for a refresh token, without which `tokenAnfrage` rejects the answer.
    abfrage.addQueryItem(u"scope"_s, u"openid profile email offline_access"_s);
    abfrage.addQueryItem(u"code_challenge"_s, challenge);
    abfrage.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    abfrage.addQueryItem(u"state"_s, state);
    abfrage.addQueryItem(u"id_token_add_organizations"_s, u"true"_s);
    abfrage.addQueryItem(u"codex_cli_simplified_flow"_s, u"true"_s);
    abfrage.addQueryItem(u"originator"_s, u"codex_cli_rs"_s);
    adresse.setQuery(abfrage);
    return adresse;
}

void ChatGPTAuth::anmeldungStarten()
{
    empfaengerStoppen();
    setStatus(std::nullopt, false);
    const QString verifier = zufallsStringURLSicher(64);
    const QString challenge = codeChallenge(verifier);
    const QString state = zufallsStringURLSicher(16);
    // Set before the receiver starts and the address is published, so a code that arrives finds
    // its verifier. A second start replaces both values, and a code from the earlier page no
    // longer matches.
    m_verifier = verifier;
    m_state = state;
    empfaengerStarten();
    setPendingAuthURL(autorisierungsAdresse(challenge, state));
}

QCoro::Task<bool> ChatGPTAuth::codeEinloesen(QString code)
{
    if (!m_verifier) {
        setStatus(tr("Bitte zuerst „Bei ChatGPT anmelden“ antippen und den Login durchlaufen."), true);
        co_return false;
    }
    // One exchange at a time: a code is good for one exchange only.
    if (m_tauschLaeuft)
        co_return false;
    // Set before the first suspension, so a second call during the request sees it.
    m_tauschLaeuft = true;
    setStatus(tr("Verbinde …"), false);
    // The verifier is copied here; a login started anew during the request does not alter what is
    // sent.
    const QList<QPair<QString, QString>> felder{{u"grant_type"_s, u"authorization_code"_s},
                                                {u"client_id"_s, clientID()},
                                                {u"code"_s, code},
                                                {u"code_verifier"_s, *m_verifier},
                                                {u"redirect_uri"_s, redirectURI()}};
    auto anfrage = tokenAnfrage(felder, Abbruch::nie());
    const KIErgebnis<TokenAntwort> antwort = co_await anfrage;
    m_tauschLaeuft = false;
    const QString fehlgeschlagen = tr("Verbindung fehlgeschlagen (%1$@) — bitte erneut versuchen.");
    if (!antwort) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Token-Tausch fehlgeschlagen: "_s + protokollText(antwort.error()));
        setStatus(formatiert(fehlgeschlagen, {protokollText(antwort.error())}), true);
        co_return false;
    }
    const std::optional<QString> konto = kontoIDAusJWT(antwort->accessToken);
    // Checked before anything is stored, so a refused account leaves an earlier login's tokens
    // untouched.
    if (!konto || konto->isEmpty()) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Token ohne chatgpt_account_id — Verbindung abgelehnt"_s);
        setStatus(tr("Dieses Konto liefert keine ChatGPT-Konto-ID (braucht ein aktives ChatGPT-Abo, z. B. Plus) — "
                     "Verbindung nicht möglich."),
                  true);
        co_return false;
    }
    // A store that took nothing must not look like a login.
    auto sichern = ChatGPTAnmeldedaten::shared().anmelden(*antwort, *konto);
    // True means that the refresh token read back from the keychain and no later login or
    // disconnect overtook the write.
    const bool gesichert = co_await sichern;
    if (!gesichert) {
        setStatus(formatiert(fehlgeschlagen, {tr("Schlüsselbund nicht erreichbar")}), true);
        co_return false;
    }
    setIsConnected(true);
    setStatus(std::nullopt, false);
    // Reached only on success: the failures above return without stopping the receiver.
    empfaengerStoppen();
    Einstellungen::tastaturSpiegelSchreiben();
    DiagnoseLog::schreiben(u"ChatGPT-Auth: verbunden (Account "_s + konto->left(8) + u"…)"_s);
    co_return true;
}

// The parameters are taken by value because the coroutine still needs them after the caller's
// expression has ended. Failures come back as values, not exceptions.
QCoro::Task<KIErgebnis<ChatGPTAuth::TokenAntwort>> ChatGPTAuth::tokenAnfrage(QList<QPair<QString, QString>> felder,
                                                                             Abbruch abbruch)
{
    QNetworkRequest anfrage(Basisadresse::mitPfad(anmeldeBasis(), u"/oauth/token"_s));
    anfrage.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    const QByteArray koerper = formularKodieren(felder).join(u'&').toUtf8();
    auto sendung = CleanupService::anfrage("POST", anfrage, koerper, abbruch);
    const KIErgebnis<HttpAufruf::Antwort> a = co_await sendung;
    if (!a)
        co_return tl::unexpected(a.error());
    const auto abgelehnt = [](int status) {
        DiagnoseLog::schreiben(u"ChatGPT-Auth: Token-Antwort HTTP "_s + QString::number(status));
        return tl::unexpected(KIFehler(ChatGPTError::tokenExchangeFailed(status)));
    };
    if (a->status != 200)
        co_return abgelehnt(a->status);
    QJsonParseError fehler;
    const QJsonDocument d = QJsonDocument::fromJson(a->koerper, &fehler);
    if (fehler.error != QJsonParseError::NoError)
        co_return tl::unexpected(KIFehler(AndererFehler{u"JSON: "_s + fehler.errorString()}));
    const QJsonObject o = d.object();
    const QJsonValue zugang = o.value(u"access_token"_s);
    const QJsonValue erneuerung = o.value(u"refresh_token"_s);
    const QJsonValue dauer = o.value(u"expires_in"_s);
    // All three fields must have the right JSON type; an `expires_in` sent as the string "3600" is
    // refused. Such an answer is reported as a failed exchange with status 200.
    if (!d.isObject() || !zugang.isString() || !erneuerung.isString() || !dauer.isDouble())
        co_return abgelehnt(200);
    // The lifetime becomes an absolute time in seconds since the epoch: 3600 received at 1000000.5
    // gives 1003600.5.
    const double jetzt = double(CleanupService::uhr().jetzt().toMSecsSinceEpoch()) / 1000.0;
    co_return TokenAntwort{zugang.toString(), erneuerung.toString(), jetzt + dauer.toDouble()};
}

std::optional<QString> ChatGPTAuth::kontoIDAusJWT(const QString& token)
{
    // Empty parts are dropped before counting, so `a..c` has two parts and is refused.
    const QStringList teile = token.split(u'.', Qt::SkipEmptyParts);
    if (teile.size() != 3)
        return std::nullopt;
    QString nutzlast = teile[1];
    nutzlast.replace(u'-', u'+').replace(u'_', u'/');
    // JWT parts carry no padding, so it is restored to a multiple of four: 10 characters gain two
    // `=`.
    while (nutzlast.size() % 4 != 0)
        nutzlast += u'=';
    // Without the abort option Qt skips invalid characters and decodes the rest; here a damaged
    // payload yields no id.
    const auto dekodiert = QByteArray::fromBase64Encoding(nutzlast.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!dekodiert)
        return std::nullopt;
    const QJsonDocument d = QJsonDocument::fromJson(*dekodiert);
    if (!d.isObject())
        return std::nullopt;
    // The claim's name merely looks like an address: it is a plain key, and the account id sits in
    // the object beneath it.
    const QJsonValue auth = d.object().value(u"https://api.openai.com/auth"_s);
    if (!auth.isObject())
        return std::nullopt;
    const QJsonValue konto = auth.toObject().value(u"chatgpt_account_id"_s);
    if (!konto.isString())
        return std::nullopt;
    return konto.toString();
}

#include "moc_ChatGPTAuth.cpp"
