#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A notification server on the session bus (org.freedesktop.Notifications, as a desktop runs one):
// takes every notification, keeps it, answers with increasing ids and can press a notification's
// button. Lives on the test's main thread; a test that starts one must hold the bus name alone
// (a private bus, or a ctest lock).
class TestMitteilungsServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Empfangen {
        QString programm;
        uint ersetzt = 0;
        QString symbol;
        QString titel;
        QString text;
        QStringList aktionen;
        QVariantMap hinweise;
        int ablauf = 0;
        uint kennung = 0;
    };

    explicit TestMitteilungsServer(QObject* eltern = nullptr);
    ~TestMitteilungsServer() override;

    // Takes the bus name; false when another server holds it.
    bool starten();
    // Presses the button `schluessel` of the notification `kennung` (ActionInvoked).
    void knopfDruecken(uint kennung, const QString& schluessel);

    QList<Empfangen> empfangen;
    QStringList texte() const;

public Q_SLOTS:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expire_timeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);

private:
    uint m_naechste = 1;
    bool m_registriert = false;
};
