#pragma once

#include <QWidget>

class KurzbefehlRekorder;
class OnboardingAusweg;
class OnboardingStatusZeile;
class OnboardingVorschau;
class OnboardingZustand;
class QLabel;
class QPushButton;

// The first-recording page: the instruction (or, without the microphone, the way back to the
// rights), the dictation shortcut's recorder with its conflict or 20-second hint, the preview box,
// the engine's row with the ways on when the speech model cannot be fetched, and the closing notes.
// Follows the state it is given.
class OnboardingAufnahmeSeite : public QWidget {
    Q_OBJECT
public:
    OnboardingAufnahmeSeite(OnboardingZustand& zustand, QWidget* parent = nullptr);

    void aktualisieren();

    QLabel* anleitung() const { return m_anleitung; }
    QLabel* ohneMikrofon() const { return m_ohneMikrofon; }
    QPushButton* zurueck() const { return m_zurueck; }
    KurzbefehlRekorder* rekorder() const { return m_rekorder; }
    QLabel* kuerzelHinweis() const { return m_kuerzelHinweis; }
    OnboardingVorschau* vorschau() const { return m_vorschau; }
    OnboardingStatusZeile* motorZeile() const { return m_motorZeile; }
    OnboardingAusweg* ausweg() const { return m_ausweg; }
    QLabel* abschluss() const { return m_abschluss; }
    QLabel* konfiguration() const { return m_konfiguration; }
    QLabel* datenschutz() const { return m_datenschutz; }

protected:
    void showEvent(QShowEvent* ereignis) override;

private:
    OnboardingZustand& m_zustand;
    QLabel* m_anleitung;
    QLabel* m_ohneMikrofon;
    QPushButton* m_zurueck;
    KurzbefehlRekorder* m_rekorder;
    QLabel* m_kuerzelHinweis;
    OnboardingVorschau* m_vorschau;
    OnboardingStatusZeile* m_motorZeile;
    OnboardingAusweg* m_ausweg;
    QLabel* m_abschluss;
    QLabel* m_konfiguration;
    QLabel* m_datenschutz;
};
