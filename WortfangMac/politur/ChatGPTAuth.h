#pragma once

#include "grund/Abbruch.h"
#include "politur/KIFehler.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

// The ChatGPT login: an OAuth authorization-code login with PKCE (S256) against OpenAI's sign-in
// host. `anmeldungStarten` publishes the address the settings window opens in the browser; the
// code comes back to the loopback receiver (127.0.0.1 only, port 1455) or is pasted by the user;
// the exchanged tokens, their expiry and the ChatGPT account id live only in the secret store.
//
// One shared instance, main thread. The statics touch no instance state and may run anywhere.
//
// Base address of the sign-in host: https://auth.openai.com unless WORTFANG_OPENAI_ANMELDUNG_BASIS
// names another (https, or http to the loopback address). The receiver's port: 1455 unless
// WORTFANG_CHATGPT_EMPFANGSPORT names another (tests).
class ChatGPTAuth : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected WRITE setIsConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QUrl pendingAuthURL READ pendingAuthURL NOTIFY pendingAuthURLChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusIstFehler READ statusIstFehler NOTIFY statusChanged)
public:
    // One successful answer of the token endpoint.
    struct TokenAntwort {
        QString accessToken;
        QString refreshToken;
        double ablauf = 0; // seconds since 1970: receipt plus "expires_in"
    };

    // What a pasted text holds: the code, the state, and whether it was a whole address.
    struct Eingabe {
        std::optional<QString> code;
        std::optional<QString> state;
        bool adresse = false;
        friend bool operator==(const Eingabe&, const Eingabe&) = default;
    };

    static ChatGPTAuth& shared();

    bool isConnected() const { return m_isConnected; }
    // Set by the settings tab on disconnecting and by the token provider on a final rejection.
    void setIsConnected(bool verbunden);
    // Reads the stored login again (the settings are shown, the keyring may have been unlocked
    // meanwhile). While the keyring cannot say, the status line says so: a locked keyring is not a
    // missing login.
    void anmeldungNeuLesen();
    // The authorize address of the running attempt; empty when none runs.
    QUrl pendingAuthURL() const { return m_pendingAuthURL; }
    // The status line under the login controls; empty: nothing to show.
    QString statusText() const { return m_statusText.value_or(QString()); }
    std::optional<QString> status() const { return m_statusText; }
    bool statusIstFehler() const { return m_statusIstFehler; }
    void setStatus(std::optional<QString> text, bool fehler);

    // A new attempt: new verifier and state, the receiver (re)started, the address published.
    void anmeldungStarten();
    // Exchanges a code of the current attempt; reports through the status line. True when the
    // login is stored.
    QCoro::Task<bool> codeEinloesen(QString code);
    // The paste fallback: a browser address, "code#state" or a bare code.
    QCoro::Task<> eingefuegtenCodeEinloesen(QString text);
    void empfaengerStarten();
    void empfaengerStoppen();
    // Whether the receiver listens now (tests).
    bool empfaengerLaeuft() const { return m_listener != nullptr; }
    quint16 empfaengerPort() const;

    // A usable login is stored: the secret store holds a non-empty refresh token, and the user has
    // not disconnected since.
    static bool hatRefreshToken();
    // The status line while the keyring cannot say whether a login is stored.
    static QString gesperrtText();
    // The status line after a disconnect whose tokens the keyring did not let go yet.
    static QString trennungOffenText();
    // The status line while a disconnect waits for the keyring to let its tokens go.
    static QString trennungWartetText();
    // The user's disconnect: holds at once; the tokens go as soon as the keyring lets them (its
    // unlock prompt may ask now). True when they are gone.
    QCoro::Task<bool> trennen();
    // Removes what a disconnect left in a locked keyring, and stores a renewal it did not take, if
    // it lets it now; asks nobody. Runs at start and whenever the keyring's collections change.
    QCoro::Task<> liegengebliebenesEntfernen();
    // One POST of form fields to the token endpoint (60 s). Not 200, or a 200 without its three
    // members: `tokenExchangeFailed` with the status; a body that is no JSON: `AndererFehler`.
    static QCoro::Task<KIErgebnis<TokenAntwort>> tokenAnfrage(QList<QPair<QString, QString>> felder, Abbruch abbruch);
    // The ChatGPT account id from the access token's claims; none when it carries none.
    static std::optional<QString> kontoIDAusJWT(const QString& token);
    static Eingabe codeAusEingabe(const QString& text);
    static QString clientID();
    static QUrl anmeldeBasis();
    static QString redirectURI();
    // The authorize address with its ten items in order.
    static QUrl autorisierungsAdresse(const QString& challenge, const QString& state);
    // SHA-256 of the verifier, base64url without padding.
    static QString codeChallenge(const QString& verifier);
    // The receiver's page: HTTP/1.1 200 with an HTML body around `nachricht`.
    static QByteArray htmlAntwort(const QString& nachricht);

    // The attempt's values (tests).
    std::optional<QString> verifier() const { return m_verifier; }
    std::optional<QString> state() const { return m_state; }

Q_SIGNALS:
    void isConnectedChanged();
    void pendingAuthURLChanged();
    void statusChanged();

private:
    ChatGPTAuth();
    void setPendingAuthURL(const QUrl& adresse);
    void verbindungAnnehmen();
    void anfrageLesen(QTcpSocket* s);
    void anfrageBehandeln(QTcpSocket* s, const QByteArray& daten);
    QCoro::Task<> rueckrufAuswerten(QPointer<QTcpSocket> s, std::optional<QString> code, std::optional<QString> state);
    void htmlAntwortSenden(QTcpSocket* s, const QString& nachricht);

    bool m_isConnected = false;
    QUrl m_pendingAuthURL;
    std::optional<QString> m_statusText;
    bool m_statusIstFehler = false;
    std::optional<QString> m_verifier;
    std::optional<QString> m_state;
    QTcpServer* m_listener = nullptr;
    bool m_tauschLaeuft = false;
};

// `n` random bytes of the system's secure generator as base64url without padding.
QString zufallsStringURLSicher(int n);
// "key=value" with the value percent-encoded except letters and digits; the caller joins with "&".
QStringList formularKodieren(const QList<QPair<QString, QString>>& felder);
