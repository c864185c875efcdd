#pragma once

#include "einstellungen/EinstellungsUmgebung.h"
#include "grund/Abbruch.h"
#include "grund/Fehlerbericht.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The state and rules of the settings tab "Über": version and build date, the update check and
// quitting, the maker's pages, the licence text of the other parties' software, the switch for the
// remote configuration, and the error report saved where the user chooses (nothing is sent). The
// widget is UeberTabAnsicht. Main thread; made anew with the settings window.
class UeberTab : public QObject {
    Q_OBJECT
public:
    // The outcome of writing the report: the file, or the reason it was not written.
    struct BerichtAblage {
        std::optional<QString> datei;
        QString fehler;
    };

    // A link row: the title and the page.
    struct Verweis {
        QString titel;
        QUrl adresse;
        friend bool operator==(const Verweis&, const Verweis&) = default;
    };

    explicit UeberTab(EinstellungsUmgebung umgebung, QObject* parent = nullptr);
    ~UeberTab() override;

    // Version.
    static QString versionsNummer();
    QString versionsText() const;
    std::optional<QString> bauDatum() const;
    bool kannPruefen() const;
    void nachUpdatesSuchen();
    void beenden();

    // Links: the maker's pages for a site address (none while no https site is configured).
    static QList<Verweis> verweise(const QString& webseite);
    // The help page "faq.html#mac" on the maker's site; none unless `webseite` is an https address.
    // The tray menu's help item opens it too.
    static std::optional<QUrl> hilfeAdresse(const QString& webseite);
    QList<Verweis> verweise() const;
    void oeffnen(const QUrl& adresse);
    // The licence text: the resource, and its copy opened read-only.
    static QString lizenzRessource() { return QStringLiteral(":/lizenzen/Lizenzen-Dritter.txt"); }
    static QString lizenzDateiName() { return QStringLiteral("Wortfang – Lizenzen Dritter.txt"); }
    // Copies the licence text into the private temporary folder (read-only) and opens it; the copy,
    // or none (logged) when it could not be made.
    std::optional<QString> lizenzenOeffnen();

    // Remote configuration.
    bool konfigurationAbrufen() const;
    // Why nothing can be fetched in a build whose maker's site `webseite` is no https address (the
    // switch then shows off and disabled, as the tray's help entry does); none when it can be.
    static std::optional<QString> abrufGesperrt(const QString& webseite);
    void setKonfigurationAbrufen(bool an);
    // The feed the updater asks once a day; none when it cannot check (no feed in this build or
    // the environment, or one it does not take).
    std::optional<QUrl> updateFeed() const;
    // The footnotes of the privacy section: what is fetched from the maker's site `webseite`, and
    // where the updater asks for a new version (`feed`, none when it never asks).
    static QStringList datenschutzFussnoten(const QString& webseite, const std::optional<QUrl>& feed);
    QStringList datenschutzFussnoten(const QString& webseite) const
    {
        return datenschutzFussnoten(webseite, updateFeed());
    }

    // Error report.
    bool berichtLaeuft() const { return m_berichtLaeuft; }
    const std::optional<QString>& berichtQuittung() const { return m_berichtQuittung; }
    bool berichtFehlgeschlagen() const { return m_berichtFehlgeschlagen; }
    QCoro::Task<> berichtSichern();
    static QString berichtDateiname(const QDateTime& zeit);
    // The message after the report of `datei` was saved; it points to the contact only in a build
    // whose maker's site `webseite` shows one under "Hilfe & Rechtliches".
    static QString berichtGesichertText(const QString& datei, const QString& webseite);
    QList<Fehlerbericht::Zeile> berichtKopf() const;
    // Builds and writes the report atomically; off the main thread.
    static BerichtAblage berichtAblegen(const QString& ziel, const QList<Fehlerbericht::Zeile>& kopf,
                                        const QString& prozess, const QDateTime& datum);
    static QString prozessName() { return QStringLiteral("Wortfang"); }

Q_SIGNALS:
    void geaendert();

private:
    EinstellungsUmgebung m_umgebung;
    bool m_berichtLaeuft = false;
    std::optional<QString> m_berichtQuittung;
    bool m_berichtFehlgeschlagen = false;
    Abbruch m_lebensdauer;
};
