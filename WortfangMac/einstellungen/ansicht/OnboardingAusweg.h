#pragma once

#include "erscheinung/Farbe.h"

#include <QHash>
#include <QWidget>

class OnboardingZustand;
class QLabel;
class QLineEdit;
class QPushButton;

// The ways on of the first-recording page while the speech model cannot be fetched: the download
// once more, a model file the user has, or the cloud with the user's own key; below each, what it
// did. Once a way has worked only its message stays. Follows the state it is given.
class OnboardingAusweg : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingAusweg(OnboardingZustand& zustand, QWidget* parent = nullptr);

    void aktualisieren();

    QLabel* einleitung() const { return m_einleitung; }
    QPushButton* erneutKnopf() const { return m_erneut; }
    QPushButton* dateiKnopf() const { return m_datei; }
    QLabel* dateiMeldung() const { return m_dateiMeldung; }
    QLineEdit* schluesselFeld() const { return m_schluessel; }
    QPushButton* cloudKnopf() const { return m_cloud; }
    QLabel* schluesselMeldung() const { return m_schluesselMeldung; }

private:
    void cloudNutzen();
    void faerben(QLabel* meldung, const Farbe& farbe);

    OnboardingZustand& m_zustand;
    QWidget* m_wege;
    QWidget* m_cloudWege;
    QLabel* m_einleitung;
    QPushButton* m_erneut;
    QPushButton* m_datei;
    QLabel* m_dateiMeldung;
    QLineEdit* m_schluessel;
    QPushButton* m_cloud;
    QLabel* m_schluesselMeldung;
    QHash<QLabel*, const Farbe*> m_farben;
};
