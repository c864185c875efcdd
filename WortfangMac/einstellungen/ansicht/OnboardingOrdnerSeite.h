#pragma once

#include <QWidget>

class OnboardingZustand;
class QPushButton;

// The first page of a copy that does not run installed: why it should be installed first, with
// buttons to open the installation folder and to quit this copy.
class OnboardingOrdnerSeite : public QWidget {
    Q_OBJECT
public:
    OnboardingOrdnerSeite(OnboardingZustand& zustand, QWidget* parent = nullptr);

    QPushButton* ordnerOeffnen() const { return m_ordner; }
    QPushButton* beenden() const { return m_beenden; }

private:
    QPushButton* m_ordner;
    QPushButton* m_beenden;
};
