#pragma once

#include "../app/TestTastenGreifer.h"
#include "DiktatPruefstand.h"

#include "app/Kurzbefehle.h"
#include "einstellungen/OnboardingDienste.h"

#include <QStringList>

#include <memory>

// The onboarding's services on doubles: the dictation controller's test bench (clock, microphone
// access, accessibility, controller), shortcuts on a grabber without a display, and every other
// piece answering as the test sets it and recording what was asked of it.
struct OnboardingPruefstand {
    DiktatPruefstand p;
    TestTastenGreifer greifer;
    std::unique_ptr<Kurzbefehle> kurz;

    bool ausserhalb = false;
    std::optional<OnboardingZeile> bereitschaft;
    std::optional<QString> konflikt;
    std::optional<QString> neustartFehler;
    std::optional<QString> autostartFehler;
    QStringList aufrufe;

    void neu()
    {
        p.neu();
        kurz = std::make_unique<Kurzbefehle>(UserDefaults::standard(), greifer);
        ausserhalb = false;
        bereitschaft.reset();
        konflikt.reset();
        neustartFehler.reset();
        autostartFehler.reset();
        aufrufe.clear();
        TextEinfueger::letztesPoliert.reset();
    }

    OnboardingDienste dienste()
    {
        OnboardingDienste d;
        d.uhr = &p.uhr;
        d.mikrofone = &p.mikrofone;
        d.bedienungshilfen = &p.hilfen;
        d.controller = p.c.get();
        d.kurzbefehle = kurz.get();
        d.ausserhalbProgrammeOrdner = [this] { return ausserhalb; };
        d.statusText = [](MacDiktatPhase::Fall f) -> QString {
            return QStringLiteral("status:") + QString::number(int(f));
        };
        d.motorBereitschaft = [this](MacMotor) { return bereitschaft; };
        d.konfliktText = [this] { return konflikt; };
        d.nachbarnPruefen = [this] { aufrufe << QStringLiteral("nachbarn"); };
        d.sprachmodellPruefen = [this] { aufrufe << QStringLiteral("sprachmodell"); };
        d.datenschutzOeffnen = [this](Systemeinstellungen::Bereich b) {
            aufrufe << (b == Systemeinstellungen::Bereich::mikrofon ? QStringLiteral("datenschutz:mikrofon")
                                                                    : QStringLiteral("datenschutz:bedienungshilfen"));
        };
        d.neustarten = [this] {
            aufrufe << QStringLiteral("neustart");
            return neustartFehler;
        };
        d.autostartEintragen = [this] {
            aufrufe << QStringLiteral("autostart");
            return autostartFehler;
        };
        d.installationsOrdnerOeffnen = [this] { aufrufe << QStringLiteral("ordner"); };
        d.beenden = [this] { aufrufe << QStringLiteral("beenden"); };
        return d;
    }
};
