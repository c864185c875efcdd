#pragma once

#include "einstellungen/ModellkartenTab.h"
#include "einstellungen/ansicht/TabBausteine.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class StatuszeileAnsicht;
class WerkbankFusstext;
class WerkbankTaste;
class WhisperZeileAnsicht;

// The settings tab "Erkennung" (ModellkartenTab holds its state): the language with its support,
// and the three engine cards, each headed by its choice row; the device card offers the ways on
// while its speech model cannot be fetched, the Whisper card lists the models, the cloud card takes
// the key with "Sichern & testen". Main thread.
class ModellkartenTabAnsicht : public QWidget {
    Q_OBJECT
public:
    explicit ModellkartenTabAnsicht(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    ModellkartenTab& zustand() const { return *m_zustand; }

    // For tests.
    QComboBox* sprache() const { return m_sprache; }
    StatuszeileAnsicht* sprachStatus() const { return m_sprachStatus; }
    WerkbankFusstext* sprachFuss() const { return m_sprachFuss; }
    QRadioButton* motorKnopf(MacMotor motor) const;
    StatuszeileAnsicht* geraeteStatus() const { return m_geraeteStatus; }
    QWidget* ausweg() const { return m_ausweg; }
    WerkbankTaste* erneutKnopf() const { return m_erneut; }
    WerkbankTaste* dateiKnopf() const { return m_dateiKnopf; }
    TabBausteine::Meldung* auswegMeldung() const { return m_auswegMeldung; }
    QList<WhisperZeileAnsicht*> whisperZeilen() const { return m_whisperZeilen; }
    StatuszeileAnsicht* whisperStatus() const { return m_whisperStatus; }
    StatuszeileAnsicht* whisperHinweis() const { return m_whisperHinweis; }
    StatuszeileAnsicht* schluesselStatus() const { return m_schluesselStatus; }
    QLineEdit* schluesselFeld() const { return m_schluessel; }
    WerkbankTaste* sichernKnopf() const { return m_sichern; }
    QLabel* ergebnis() const { return m_ergebnis; }

protected:
    void showEvent(QShowEvent* ereignis) override;

private:
    void aufbauen();
    void aktualisieren();

    ModellkartenTab* m_zustand;
    QComboBox* m_sprache = nullptr;
    StatuszeileAnsicht* m_sprachStatus = nullptr;
    WerkbankFusstext* m_sprachFuss = nullptr;
    QList<QRadioButton*> m_motorKnoepfe;
    StatuszeileAnsicht* m_geraeteStatus = nullptr;
    QWidget* m_ausweg = nullptr;
    WerkbankTaste* m_erneut = nullptr;
    WerkbankTaste* m_dateiKnopf = nullptr;
    QLabel* m_dateiHinweis = nullptr;
    TabBausteine::Meldung* m_auswegMeldung = nullptr;
    QList<WhisperZeileAnsicht*> m_whisperZeilen;
    StatuszeileAnsicht* m_whisperStatus = nullptr;
    StatuszeileAnsicht* m_whisperHinweis = nullptr;
    WerkbankFusstext* m_whisperFuss = nullptr;
    StatuszeileAnsicht* m_schluesselStatus = nullptr;
    QLineEdit* m_schluessel = nullptr;
    WerkbankTaste* m_sichern = nullptr;
    QProgressBar* m_laeuft = nullptr;
    QLabel* m_ergebnis = nullptr;
};
