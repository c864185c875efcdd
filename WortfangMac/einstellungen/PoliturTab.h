#pragma once

#include "einstellungen/EinstellungsUmgebung.h"
#include "einstellungen/Schluessellage.h"
#include "grund/Abbruch.h"
#include "politur/MacPolitur.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The state and rules of the settings tab "Politur": the polish route, the ChatGPT login (connect,
// the login page opened in the browser, the pasted code, disconnect), whether an own polish key is
// stored, and the local language-model server of the on-device route (address, model, a check of
// the connection). Follows the stored settings, the login, the key-changed notice and the
// application's activation, and says so in `geaendert`. The widget is PoliturTabAnsicht. Main
// thread; made anew with the settings window.
class PoliturTab : public QObject {
    Q_OBJECT
public:
    explicit PoliturTab(EinstellungsUmgebung umgebung, QObject* parent = nullptr);
    ~PoliturTab() override;

    // Route.
    MacPolitur politur() const { return m_politur; }
    void setPolitur(MacPolitur weg);
    static QString wegTitel(MacPolitur weg);
    // The route section's footer: the local model's reason why it cannot polish, else the praise.
    QString wegFussnote() const;

    // ChatGPT.
    bool chatgptVerbunden() const { return m_chatgptVerbunden; }
    const std::optional<QUrl>& anmeldeAdresse() const { return m_anmeldeAdresse; }
    const std::optional<QString>& chatgptStatusText() const { return m_chatgptStatus; }
    const QString& handEingabe() const { return m_handEingabe; }
    void setHandEingabe(const QString& text) { m_handEingabe = text; }
    bool codeUebernehmenMoeglich() const { return !m_handEingabe.trimmed().isEmpty(); }
    void verbinden();
    void loginSeiteOeffnen();
    QCoro::Task<> trennen();
    QCoro::Task<> codeUebernehmen();

    // Own key.
    bool schluesselVorhanden() const { return m_schluessel.politur; }
    QString schluesselZeilenText() const;
    void schluesselPruefen();

    // The local language-model server.
    QString lokalesModellAdresse() const;
    QString lokalesModellName() const;
    // Stores a valid address (trimmed; empty means none). False, with `adresseFehler`, when not.
    bool setLokalesModellAdresse(const QString& adresse);
    void setLokalesModellName(const QString& name);
    const std::optional<QString>& adresseFehler() const { return m_adresseFehler; }
    QCoro::Task<> verbindungPruefen();
    bool pruefungLaeuft() const { return m_pruefungLaeuft; }
    const std::optional<QString>& pruefErgebnis() const { return m_pruefErgebnis; }
    bool pruefungOK() const { return m_pruefungOK; }

Q_SIGNALS:
    void geaendert();

private:
    void loginLesen();
    void adresseVerfolgen();

    EinstellungsUmgebung m_umgebung;
    MacPolitur m_politur = MacPolitur::fmLokal;
    QString m_handEingabe;
    Schluessellage m_schluessel;
    bool m_chatgptVerbunden = false;
    std::optional<QUrl> m_anmeldeAdresse;
    std::optional<QString> m_chatgptStatus;
    std::optional<QString> m_adresseFehler;
    bool m_pruefungLaeuft = false;
    std::optional<QString> m_pruefErgebnis;
    bool m_pruefungOK = false;
    Abbruch m_lebensdauer;
};
