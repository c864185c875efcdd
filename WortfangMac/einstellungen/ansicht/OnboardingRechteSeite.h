#pragma once

#include <QWidget>

class OnboardingStatusZeile;
class OnboardingZustand;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class SprachWahl;

// The welcome page: how dictation works, the dictation language with its picker, why the engine
// cannot dictate yet (the speech model's download with its progress), the microphone and the
// accessibility rows with what it takes to grant them, and the browser-tab switch while the
// automatic mode choice is on. Follows the state it is given.
class OnboardingRechteSeite : public QWidget {
    Q_OBJECT
public:
    OnboardingRechteSeite(OnboardingZustand& zustand, QWidget* parent = nullptr);

    void aktualisieren();

    QLabel* willkommen() const { return m_willkommen; }
    QLabel* sprache() const { return m_sprache; }
    QToolButton* sprachKnopf() const { return m_sprachKnopf; }
    OnboardingStatusZeile* motorZeile() const { return m_motorZeile; }
    OnboardingStatusZeile* mikroZeile() const { return m_mikroZeile; }
    QPushButton* mikroErlauben() const { return m_mikroErlauben; }
    QPushButton* mikroEinstellungen() const { return m_mikroEinstellungen; }
    QPushButton* neustart() const { return m_neustart; }
    QLabel* neustartHinweis() const { return m_neustartHinweis; }
    QLabel* neustartFehler() const { return m_neustartFehler; }
    OnboardingStatusZeile* axZeile() const { return m_axZeile; }
    QPushButton* axAnfragen() const { return m_axAnfragen; }
    QPushButton* axEinstellungen() const { return m_axEinstellungen; }
    QLabel* axSpaeter() const { return m_axSpaeter; }
    QLabel* axErklaerung() const { return m_axErklaerung; }
    QCheckBox* browserTabs() const { return m_browserTabs; }

    // "Ändern": the searchable list of languages below the button; a choice sets the language.
    SprachWahl* sprachWahlOeffnen();

private:
    OnboardingZustand& m_zustand;
    QLabel* m_willkommen;
    QLabel* m_sprache;
    QToolButton* m_sprachKnopf;
    OnboardingStatusZeile* m_motorZeile;
    OnboardingStatusZeile* m_mikroZeile;
    QPushButton* m_mikroErlauben;
    QPushButton* m_mikroEinstellungen;
    QLabel* m_neustartHinweis;
    QPushButton* m_neustart;
    QLabel* m_neustartFehler;
    OnboardingStatusZeile* m_axZeile;
    QPushButton* m_axAnfragen;
    QPushButton* m_axEinstellungen;
    QLabel* m_axSpaeter;
    QLabel* m_axErklaerung;
    QWidget* m_browserTrenner;
    QCheckBox* m_browserTabs;
};
