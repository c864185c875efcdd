/*
 * Keeps the one record of the onboarding window and turns requests into calls on the installed
 * Anzeige. zeigen() opens it and hands over abschliessen() as the done action; closing by either
 * path clears the open flag. anzeigeSetzen() must come first.
 */
#include "einstellungen/OnboardingFenster.h"

#include "einstellungen/Fenstermenue.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "instanz/EinzelInstanz.h"

namespace {

struct Besitz {
    // Borrowed, not owned: nothing here deletes it.
    OnboardingFenster::Anzeige* anzeige = nullptr;
    bool offen = false;
    std::function<bool()> ausserhalb;
};

Besitz& besitz()
{
    static Besitz b;
    return b;
}

bool ausserhalb()
{
    const Besitz& b = besitz();
    return b.ausserhalb ? b.ausserhalb() : EinzelInstanz::laeuftAusserhalbProgrammeOrdner();
}

} // namespace

void OnboardingFenster::anzeigeSetzen(Anzeige* anzeige)
{
    // A newly installed window starts as closed, and the previous one is not told to close.
    besitz().anzeige = anzeige;
    besitz().offen = false;
}

void OnboardingFenster::ausserhalbPruefungSetzen(std::function<bool()> pruefung)
{
    besitz().ausserhalb = std::move(pruefung);
}

void OnboardingFenster::zeigen()
{
    Besitz& b = besitz();
    if (!b.anzeige) {
        DiagnoseLog::schreiben(QStringLiteral("Onboarding: kein Fenster eingerichtet"));
        return;
    }
    if (b.offen) {
        b.anzeige->vorholen();
        return;
    }
    // Set before oeffnen(), so a nested zeigen() during opening brings the window forward instead
    // of making a second.
    b.offen = true;
    b.anzeige->oeffnen([] { OnboardingFenster::abschliessen(); });
}

void OnboardingFenster::abschliessen()
{
    // A copy outside an installed place leaves the setting untouched.
    if (!ausserhalb())
        Einstellung::onboardingErledigt.schreiben(true);
    Besitz& b = besitz();
    if (b.offen && b.anzeige)
        b.anzeige->schliessen();
    // Cleared here too, so the state is right even if schliessen() does not call geschlossen().
    b.offen = false;
    // Without a tray host the settings window takes the tray menu's place, as at every start: the
    // user is never left without a window that holds "Beenden".
    Fenstermenue& menue = Fenstermenue::shared();
    if (menue.ohneInfobereich())
        menue.ausloesen(Fenstermenue::Eintrag::einstellungen);
}

void OnboardingFenster::geschlossen()
{
    besitz().offen = false;
}

bool OnboardingFenster::offen()
{
    return besitz().offen;
}

bool OnboardingFenster::istSchluesselfenster()
{
    const Besitz& b = besitz();
    return b.offen && b.anzeige && b.anzeige->istAktiv();
}
