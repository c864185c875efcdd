#pragma once

#include "einstellungen/OnboardingZeile.h"

#include <QWidget>

class QLabel;

// A status row: an 8 × 8 mark for the status (filled accent square when done, three accent bars in
// an outline while in progress, orange square for a problem, muted square when not set up) and
// the row's text, read by screen readers as "<status>: <text>".
class OnboardingStatusZeile : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStatusZeile(QWidget* parent = nullptr);

    void setzen(const OnboardingZeile& zeile);
    const OnboardingZeile& zeile() const { return m_zeile; }
    QLabel* text() const { return m_text; }

    static QString bezeichnung(OnboardingZeile::Stand stand);

private:
    class Marke;

    OnboardingZeile m_zeile;
    Marke* m_marke;
    QLabel* m_text;
};
