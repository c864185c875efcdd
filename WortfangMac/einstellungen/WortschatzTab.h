#pragma once

#include "einstellungen/EinstellungsUmgebung.h"
#include "grund/Abbruch.h"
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
    // whether one is stored.
    QString webdavAdresse() const;
    QString webdavBenutzer() const;
    bool passwortGespeichert() const { return m_passwortGespeichert; }
    // A stored password belongs to the server it was entered for: it stays for `adresse` only when
    // scheme, host and port are those of the stored address.
    bool passwortGiltFuer(const QString& adresse) const;
    // The password field's placeholder while `adresse` is typed: whether the stored one stays or a
    // new one is needed; empty when none is stored.
    QString passwortPlatzhalter(const QString& adresse) const;
    // Checks the address, stores the password exactly as typed (when one is typed) and only then
    // address and user. An empty address removes the password, and so does an address on another
    // server unless a new password comes with it, whatever the store answered when the tab opened;
    // a store that cannot be reached for that, or that cannot say the password is gone, saves
    // nothing. False, with `webdavMeldung`, when nothing changed. A saved change of address, user
    // or password clears the sync's problem text about the old ones.
    bool webdavSichern(const QString& adresse, const QString& benutzer, const QString& passwort);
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
    bool m_passwortGespeichert = false;
    std::optional<QString> m_webdavMeldung;
    bool m_webdavFehler = false;
    Abbruch m_lebensdauer;
};
