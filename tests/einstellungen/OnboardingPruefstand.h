#pragma once

#include "../kurzbefehle/TestTastenGreifer.h"
#include "DiktatPruefstand.h"
#include "TestDialoge.h"

#include "einstellungen/Fenstermenue.h"
#include "einstellungen/OnboardingDienste.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QCoroSignal>
#include <QStringList>
#include <QTimer>

#include <memory>

// The onboarding's services on doubles: the dictation controller's test bench (clock, microphone
// access, accessibility, controller, secret store), shortcuts on a grabber without a display, the
// file dialog, and every other piece answering as the test sets it and recording what was asked of
// it.
struct OnboardingPruefstand {
    DiktatPruefstand p;
    TestTastenGreifer greifer;
    std::unique_ptr<Kurzbefehle> kurz;

    TestDialoge dialoge;

    bool ausserhalb = false;
    bool modellFehlt = false;
    // What a check of the speech model ends with; while `pruefungHalten`, it waits until `freigabe`
    // fires (start it to let the check end).
    std::optional<QString> pruefFehler;
    bool pruefungHalten = false;
    QTimer freigabe;
    // What taking a model file gives; the paths asked for.
    SprachmodellAusweg::Ergebnis uebernahme = SprachmodellAusweg::Uebernahme{true, {}};
    QStringList uebernommen;
    // The provider's answer to a key test; the keys tested. While `schluesselTestHalten`, the
    // answer waits for `freigabe` too.
    SchluesselPruefung pruefung{QStringLiteral("Schlüssel funktioniert."), 0};
    QStringList geprueft;
    bool schluesselTestHalten = false;
    std::optional<OnboardingZeile> bereitschaft;
    std::optional<QString> konflikt;
    std::optional<QString> neustartFehler;
    std::optional<QString> autostartFehler;
    QStringList aufrufe;
    // Whether a tray host shows the menu, as the application found at start.
    Fenstermenue fenstermenue;

    void neu()
    {
        p.neu();
        kurz = std::make_unique<Kurzbefehle>(UserDefaults::standard(), greifer);
        ausserhalb = false;
        modellFehlt = false;
        pruefFehler.reset();
        pruefungHalten = false;
        freigabe.stop();
        freigabe.setSingleShot(true);
        uebernahme = SprachmodellAusweg::Uebernahme{true, {}};
        uebernommen.clear();
        pruefung = {QStringLiteral("Schlüssel funktioniert."), 0};
        geprueft.clear();
        schluesselTestHalten = false;
        dialoge.datei.reset();
        dialoge.fragen.clear();
        bereitschaft.reset();
        konflikt.reset();
        neustartFehler.reset();
        autostartFehler.reset();
        aufrufe.clear();
        fenstermenue.setOhneInfobereich(false);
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
        d.sprachmodellPruefen = [this]() -> QCoro::Task<std::optional<QString>> {
            aufrufe << QStringLiteral("sprachmodell");
            if (pruefungHalten)
                co_await qCoro(&freigabe, &QTimer::timeout);
            co_return pruefFehler;
        };
        d.sprachmodellFehlt = [this] { return modellFehlt; };
        d.modellUebernehmen = [this](QString pfad) -> QCoro::Task<SprachmodellAusweg::Ergebnis> {
            uebernommen << pfad;
            co_return uebernahme;
        };
        d.schluesselPruefen = [this](QString schluessel) -> QCoro::Task<SchluesselPruefung> {
            geprueft << schluessel;
            if (schluesselTestHalten)
                co_await qCoro(&freigabe, &QTimer::timeout);
            co_return pruefung;
        };
        d.dialoge = &dialoge;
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
        d.fenstermenue = &fenstermenue;
        return d;
    }
};
