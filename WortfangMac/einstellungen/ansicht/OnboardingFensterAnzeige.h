#pragma once

#include "einstellungen/OnboardingDienste.h"
#include "einstellungen/OnboardingFenster.h"

#include <QPointer>

#include <functional>

class OnboardingView;
class QWidget;

// The onboarding window as a widget: "Wortfang einrichten", titled and closable only, fixed to its
// view's size (its height follows the view), centred; a new window starts on its first page. The
// application installs one at start-up (`installieren`); tests make their own with doubles.
class OnboardingFensterAnzeige final : public OnboardingFenster::Anzeige {
public:
    // `dienste` makes the services of each new window (the application's by default).
    explicit OnboardingFensterAnzeige(std::function<OnboardingDienste()> dienste = &OnboardingDienste::system);
    ~OnboardingFensterAnzeige() override;

    // Installs the application's window with the owner, once.
    static void installieren();

    void oeffnen(std::function<void()> fertig) override;
    void vorholen() override;
    void schliessen() override;
    bool istAktiv() const override;

    QWidget* fenster() const { return m_fenster; }
    OnboardingView* ansicht() const;

private:
    std::function<OnboardingDienste()> m_dienste;
    QPointer<QWidget> m_fenster;
    QPointer<OnboardingView> m_ansicht;
};
