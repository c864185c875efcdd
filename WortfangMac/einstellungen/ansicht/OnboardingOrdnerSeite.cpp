/*
 * Builds a fixed page of title, explanation and two buttons. Nothing on it depends on changing
 * state, so it has no `aktualisieren`; the buttons call straight into the services of
 * `OnboardingZustand`.
 */
#include "einstellungen/ansicht/OnboardingOrdnerSeite.h"

#include "einstellungen/OnboardingZustand.h"
#include "einstellungen/ansicht/OnboardingBausteine.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

OnboardingOrdnerSeite::OnboardingOrdnerSeite(OnboardingZustand& zustand, QWidget* parent)
    : QWidget(parent)
{
    auto* stapel = new QVBoxLayout(this);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(12);
    stapel->addWidget(OnboardingBausteine::titel(tr("Erst installieren"), this));
    stapel->addWidget(OnboardingBausteine::text(
        tr("Wortfang läuft gerade aus einem Build-Ordner oder einem AppImage — so gelten Autostart und Einrichtung "
           "nur für diese Kopie. Installiere Wortfang mit „scripts/starten.sh“ (es legt sich unter ~/.local ab) und "
           "starte es von dort. Diese Kopie beendet sich dann von selbst."),
        this));
    auto* reihe = new QHBoxLayout();
    reihe->setSpacing(10);
    m_ordner = new QPushButton(tr("Installationsordner öffnen"), this);
    m_beenden = new QPushButton(tr("Wortfang beenden"), this);
    // The lambdas hold the constructor's reference, as the page keeps no member for it: the state
    // must outlive the page. The services are fetched at the click, not when the page is built.
    connect(m_ordner, &QPushButton::clicked, this, [&zustand] { zustand.dienste().installationsOrdnerOeffnen(); });
    connect(m_beenden, &QPushButton::clicked, this, [&zustand] { zustand.dienste().beenden(); });
    reihe->addWidget(m_ordner);
    reihe->addWidget(m_beenden);
    reihe->addStretch(1);
    stapel->addLayout(reihe);
    // Takes up the spare height, so the content stays at the top when the page is given more room
    // than it needs.
    stapel->addStretch(1);
}

#include "moc_OnboardingOrdnerSeite.cpp"
