#pragma once

#include "einstellungen/EinstellungsUmgebung.h"
#include "grund/Abbruch.h"
#include "grund/WebDavPasswort.h"
#include "textregeln/Ersetzungsregel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The state and rules of the settings tab "Wortschatz": adding and deleting replacement rules, the
// vocabulary text, the sync switch with a run on demand and its status, and the WebDAV folder the
// sync uses (address, user, password). Rules are read when the tab is shown and after every sync
// run; each add or delete reads the stored rules first, so nothing learned meanwhile elsewhere is
// lost. The widget is WortschatzTabAnsicht. Main thread; made anew with the settings window.
class WortschatzTab : public QObject {
    Q_OBJECT
public:
    explicit WortschatzTab(EinstellungsUmgebung umgebung, QObject* parent = nullptr);
    ~WortschatzTab() override;

    // Rules.
    const QList<Ersetzungsregel>& regeln() const { return m_regeln; }
    void regelnLaden();
    const QString& neuVon() const { return m_neuVon; }
    const QString& neuZu() const { return m_neuZu; }
    void setNeuVon(const QString& text);
    void setNeuZu(const QString& text);
    QStringList gesprocheneVarianten() const;
    bool kannHinzufuegen() const;
    void hinzufuegen();
    // Deletes the rule shown at `position`.
    void loeschen(int position);
    const std::optional<QString>& lernHinweis() const { return m_lernHinweis; }
    bool lernHinweisIstWarnung() const { return m_lernHinweisIstWarnung; }
    // A row's tooltip: the spoken form and its variants.
    static QString regelTooltip(const Ersetzungsregel& regel);

    // Vocabulary and sync.
    QString vokabular() const;
    void setVokabular(const QString& text);
    bool syncAktiv() const;
    void setSyncAktiv(bool an);
    QCoro::Task<> jetztAbgleichen();
    std::optional<QString> syncFehler() const;
    std::optional<QDateTime> letzterAbgleich() const;
    // "Zuletzt: 14:05"; none before the first run.
    std::optional<QString> letzterAbgleichText() const;

    // The WebDAV folder. The password is never read back into a field: `passwortGespeichert` says
    // whether one is stored for the saved address and user, as the keychain answered when the tab
    // opened (`passwortUnbekannt`: it could not say).
    QString webdavAdresse() const;
    QString webdavBenutzer() const;
    bool passwortGespeichert() const;
    bool passwortUnbekannt() const { return m_passwort.status != TresorStatus::ok && !passwortFehlt(); }
    // The stored password belongs to the server (scheme, host, port) and user it was entered for.
    bool passwortGiltFuer(const QString& adresse, const QString& benutzer) const;
    // The password field's placeholder while `adresse` and `benutzer` are typed: whether the stored
    // one stays or a new one is needed; empty when none is stored.
    QString passwortPlatzhalter(const QString& adresse, const QString& benutzer) const;
    // Checks the address, stores the password exactly as typed (bound to this address and user)
    // when one is typed, and only then address and user. Without a new password, a stored one
    // stays only for its own server and user; for any other (or an empty address) it is removed,
    // and the save counts only once the keychain confirms that. A keychain that cannot be reached
    // or cannot say saves nothing. The keychain is asked off the window's thread; once it has taken
    // the password, address and user are stored with it even when the tab has gone meanwhile.
    // False, with `webdavMeldung`, when nothing changed. A saved change of address, user or
    // password clears the sync's problem text and last run about the old ones.
    QCoro::Task<bool> webdavSichern(QString adresse, QString benutzer, QString passwort);
    bool sichertGerade() const { return m_sichertGerade; }
    const std::optional<QString>& webdavMeldung() const { return m_webdavMeldung; }
    bool webdavFehler() const { return m_webdavFehler; }

Q_SIGNALS:
    void geaendert();

private:
    void regelnSpeichern();
    bool gleich(const QString& a, const QString& b) const;

    EinstellungsUmgebung m_umgebung;
    QList<Ersetzungsregel> m_regeln;
    QString m_neuVon;
    QString m_neuZu;
    std::optional<QString> m_lernHinweis;
    bool m_lernHinweisIstWarnung = false;
    std::optional<QDateTime> m_letzterAbgleich;
    bool passwortFehlt() const { return m_passwort.status == TresorStatus::nichtGefunden; }

    WebDavPasswort::Eintrag m_passwort;
    bool m_sichertGerade = false;
    std::optional<QString> m_webdavMeldung;
    bool m_webdavFehler = false;
    Abbruch m_lebensdauer;
};
