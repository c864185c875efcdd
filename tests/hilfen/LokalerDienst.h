#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A server program of the test machine on 127.0.0.1 and a free port, as a child process in the
// foreground: `starten` hands the port to the caller, which writes the program's configuration for
// it and names the arguments; the program counts as up once it takes connections there. A port
// that another process took in the meantime costs a new try. Ended by its PID (never by name) with
// the object. Test thread only.
class LokalerDienst {
public:
    // Writes the configuration for the port and gives the program's arguments; none: it cannot.
    using Vorbereitung = std::function<std::optional<QStringList>(quint16 port)>;

    LokalerDienst() = default;
    ~LokalerDienst();
    LokalerDienst(const LokalerDienst&) = delete;
    LokalerDienst& operator=(const LokalerDienst&) = delete;

    // Starts `programm` and waits until it takes connections; false when it does not come up.
    bool starten(const QString& programm, const Vorbereitung& vorbereitung);
    void beenden();
    bool laeuft() const { return m_prozess.state() == QProcess::Running; }
    quint16 port() const { return m_port; }

    // A file written whole; false when it could not be.
    static bool schreiben(const QString& pfad, const QByteArray& inhalt);
    // The program in /usr/sbin or /usr/bin; empty when it is not installed.
    static QString programm(const QString& name);

private:
    QProcess m_prozess;
    quint16 m_port = 0;
};
