#pragma once

#include "LokalerDienst.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

// A real WebDAV server for tests: lighttpd with mod_webdav, mod_auth and mod_authn_file on
// 127.0.0.1, a free port and basic auth, its configuration, user file and folder in a temporary
// directory of its own; ".json" files are served as "application/json", as Nextcloud serves them.
// Started by `starten`, ended by its PID with the object. Test thread only.
class WebDavServer {
public:
    explicit WebDavServer(QString benutzer = QStringLiteral("anna"), QString passwort = QStringLiteral("geheim"));
    ~WebDavServer();
    WebDavServer(const WebDavServer&) = delete;
    WebDavServer& operator=(const WebDavServer&) = delete;

    // Whether lighttpd and its WebDAV module are installed.
    static bool verfuegbar();

    // Before `starten`: every request whose path begins with `von` is answered with `status` and
    // the same path beginning with `nach` (lighttpd's own redirect: it answers before it reads a
    // request's body, and closes the connection then).
    void umleiten(int status, const QString& von, const QString& nach);

    // Starts the server and waits until it takes connections; false when it does not come up.
    bool starten();
    void beenden() { m_dienst.beenden(); }
    bool laeuft() const { return m_dienst.laeuft(); }

    const QString& benutzer() const { return m_benutzer; }
    const QString& passwort() const { return m_passwort; }
    // "http://127.0.0.1:<port>/wortfang/": a folder that exists on the server.
    QUrl ordner() const;
    // The address of a folder that does not exist.
    QUrl fehlenderOrdner() const;

    // A file of the folder as it lies on the server's disk; none when it is not there.
    std::optional<QByteArray> datei(const QString& name) const;
    // Puts a file into the folder behind the server's back.
    bool dateiSchreiben(const QString& name, const QByteArray& inhalt) const;
    // The server's error log, for failure messages.
    QByteArray protokoll() const;

private:
    QString ordnerPfad() const;

    QString m_benutzer;
    QString m_passwort;
    QString m_umleitung; // its lines of the configuration
    QTemporaryDir m_verzeichnis;
    LokalerDienst m_dienst;
};
