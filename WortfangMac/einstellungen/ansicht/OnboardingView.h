#pragma once

#include "einstellungen/OnboardingDienste.h"
#include "einstellungen/OnboardingZustand.h"

#include <QList>
#include <QWidget>

#include <functional>

class FenstermenueLeiste;
class QAbstractButton;
class QPushButton;
class QScrollArea;

// The content of the onboarding window: the current page in a scroll area, a divider, and a footer
// with one dot per page and "Weiter" (or "Fertig" on the last page), the default button. 520 points
// wide, 490 high (550 while the microphone is refused), taller where a page other than the first
// recording would not fit whole; the window follows `hoeheGeaendert`. The 1-second refresh runs
// while the view is shown. Main thread.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(OnboardingDienste dienste, std::function<void()> fertig, QWidget* parent = nullptr);

    OnboardingZustand& zustand() const { return *m_zustand; }
    QWidget* seite() const { return m_seite; }
    QList<QAbstractButton*> punkte() const { return m_punkte; }
    QPushButton* weiterKnopf() const { return m_weiter; }
    // The tray menu's entries, shown while no tray host shows the menu.
    FenstermenueLeiste* menue() const { return m_menue; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void hoeheGeaendert(int hoehe);

protected:
    void showEvent(QShowEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    void aktualisieren();
    // The view's height that shows the whole current page; 0 for the first-recording page.
    int ganzeSeiteHoehe() const;
    void seiteBauen();
    void fussBauen();

    OnboardingZustand* m_zustand;
    QScrollArea* m_rollbereich;
    QWidget* m_seite = nullptr;
    std::optional<OnboardingZustand::Seite> m_gezeigt;
    QWidget* m_punktReihe;
    QList<QAbstractButton*> m_punkte;
    QPushButton* m_weiter;
    FenstermenueLeiste* m_menue = nullptr;
    int m_hoehe = 0;
};
