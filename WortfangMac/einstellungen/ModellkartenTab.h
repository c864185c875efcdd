#pragma once

#include "audio/WhisperModellKarte.h"
#include "einstellungen/EinstellungsUmgebung.h"
#include "einstellungen/SchluesselFeld.h"
#include "einstellungen/Schluessellage.h"
#include "einstellungen/SprachmodellAusweg.h"
#include "einstellungen/Statuszeile.h"
#include "einstellungen/WhisperLage.h"
#include "politur/MacMotor.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

// The state and rules of the settings tab "Erkennung": the dictation language with its support by
// the chosen engine, the three engine cards (the device recogniser, Whisper with its model cards,
// the cloud with the user's key), and saving and testing the key. Follows the shared status
// objects, the stored engine and language and the key-changed notice, and says so in `geaendert`.
// The widget is ModellkartenTabAnsicht. Main thread; made anew with the settings window.
class ModellkartenTab : public QObject {
    Q_OBJECT
public:
    enum class Unterstuetzung { ja, nein, offen };

    // One row of the Whisper card, derived from the engine's state at one moment.
    struct WhisperZeile {
        enum class Abzeichen { keins, aktiv, gewaehlt, geladen };
        enum class Fortschrittszeile { keine, balken, vorbereitung };

        WhisperModellKarte karte;
        bool vorhanden = false;
        bool gewaehlt = false;
        bool aktiv = false;
        std::optional<double> fortschritt;
        bool laedt = false;
        Abzeichen abzeichen = Abzeichen::keins;
        bool ladenKnopf = false;      // "Laden & auswählen"
        bool auswaehlenKnopf = false; // "Auswählen"
        bool loeschenKnopf = false;   // "Löschen"
        Fortschrittszeile zeile = Fortschrittszeile::keine;
    };

    explicit ModellkartenTab(EinstellungsUmgebung umgebung, QObject* parent = nullptr);
    ~ModellkartenTab() override;

    // Stored settings.
    MacMotor motor() const;
    QString sprachKennung() const;
    void setSprache(const QString& kennung);
    void motorWaehlen(MacMotor motor);

    // The key field and the test.
    const QString& cloudSchluessel() const { return m_feld->text(); }
    const std::optional<QString>& cloudTestErgebnis() const { return m_feld->ergebnis(); }
    bool cloudTestOK() const { return m_feld->ok(); }
    bool cloudTestLaeuft() const { return m_feld->laeuft(); }
    // A save waits for the keychain (which may be asking for its password).
    bool wartetAufSchluesselbund() const { return m_feld->wartetAufSchluesselbund(); }
    // Every edit of the field hides the last result.
    void schluesselEingabeGeaendert(const QString& text) { m_feld->eingabeGeaendert(text); }
    // Stores the key (trimmed; empty removes it), announces it and tests it with its provider; a
    // key that fails the format check is not stored.
    QCoro::Task<> sichernUndTesten();

    // The ways on when the device recogniser's speech model cannot be had, shown while its
    // download failed.
    SprachmodellAusweg& ausweg() const { return *m_ausweg; }
    bool auswegZeigen() const;

    // When the tab comes on screen: the on-device model is checked and its languages loaded.
    void erschienen();

    // Language section.
    QStringList sprachAngebot() const;
    static QString sprachName(const QString& kennung);
    Unterstuetzung sprachUnterstuetzung(MacMotor motor) const;
    std::pair<Statuszeile::Stand, QString> sprachStatus() const;
    QString sprachFussnote() const;

    // The cards.
    std::pair<Statuszeile::Stand, QString> geraeteStatus() const;
    Statuszeile::Stand schluesselStand() const;
    QString schluesselText() const;
    QList<WhisperZeile> whisperZeilen() const;
    Statuszeile::Stand whisperStand() const;
    QString whisperStatusText() const;
    std::optional<QString> whisperSprachHinweis() const;
    QString whisperFussnote() const;
    void whisperWaehlen(const QString& variante);
    void whisperLoeschen(const QString& variante);

    // The rules, on plain values.
    static Unterstuetzung sprachUnterstuetzung(MacMotor motor, const QString& kennung,
                                               const std::optional<QSet<QString>>& appleSprachen,
                                               const QString& whisperVariante);
    static std::pair<Statuszeile::Stand, QString> sprachStatus(MacMotor motor, Unterstuetzung unterstuetzung,
                                                               const QString& sprachName);
    static QString sprachFussnote(MacMotor motor, Unterstuetzung appleUnterstuetzung, const QString& sprachName,
                                  const std::optional<QString>& whisperHinweis);
    static WhisperZeile whisperZeile(const WhisperModellKarte& karte, const WhisperLage& lage, MacMotor motor);
    static Statuszeile::Stand whisperStand(const WhisperLage& lage, MacMotor motor);
    // "Lädt … 42 %", the fraction truncated.
    static QString ladeFortschrittText(double anteil);
    static QString testErgebnisText(const QString& meldung, int art, const QString& schluessel)
    {
        return SchluesselFeld::ergebnisText(meldung, art, schluessel);
    }
    static Statuszeile::Stand schluesselStand(const Schluessellage& lage, MacMotor motor);
    // Which jobs the stored key serves, and, while another engine is chosen, that dictations do
    // not reach it.
    static QString schluesselText(const Schluessellage& lage, MacMotor motor);

    static QString motorTitel(MacMotor motor);

Q_SIGNALS:
    void geaendert();

private:
    WhisperLage whisperLage() const;
    void schluesselLesen();

    EinstellungsUmgebung m_umgebung;
    SchluesselFeld* m_feld;
    SprachmodellAusweg* m_ausweg;
    Schluessellage m_schluessel;
};
