/*
 * Decides whether the program was used here before, and if so stores older defaults for settings
 * the user never touched. `anwenden` settles that question first, then runs two steps, each
 * guarded by its own flag in the settings. A flag is set even when its step wrote nothing, so a
 * fresh installation that later gains a history file does not receive the old defaults on a later
 * start. `bestand` answers from a process-wide atomic, which is false until `anwenden` has run.
 */
#include "grund/Werksvorgaben.h"

#include "grund/DiagnoseLog.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Pfade.h"
#include "grund/UserDefaults.h"

#include <QFileInfo>

#include <atomic>

namespace {

std::atomic<bool> istBestand{false};

// Older versions treated a missing transcript switch as on, until the old defaults were written.
bool mitschriftSchalterAn(const UserDefaults& s, const QString& schluessel)
{
    // The keys name the off state, so a stored value is inverted: true under `mitschriftAus` gives
    // false here.
    const auto wert = s.switchValue(schluessel);
    if (wert)
        return !*wert;
    return !Einstellung::werksvorgabenGesichert.lesen(s);
}

} // namespace

namespace Werksvorgaben {

QString verlaufURL()
{
    return Pfade::datenOrdner() + QStringLiteral("/verlauf.json");
}

bool istBestandsinstallation(const UserDefaults& speicher, const QString& verlaufDatei)
{
    if (QFileInfo::exists(verlaufDatei))
        return true;
    // Presence alone counts, not the value: a stored false marks an existing installation as well.
    for (const QString& schluessel :
         {Einstellung::macMotor.name(), Einstellung::macMikrofonUID.name(), Einstellung::onboardingErledigt.name()}) {
        if (speicher.contains(schluessel))
            return true;
    }
    return false;
}

bool anwenden(UserDefaults& s, const QString& verlaufDatei)
{
    const bool vorhanden = istBestandsinstallation(s, verlaufDatei);
    istBestand = vorhanden;

    const QString browserFlag = Einstellung::modusAutomatikGesichert.name();
    if (!s.boolean(browserFlag)) {
        // One transcript switch stored as off is enough to leave browser detection unwritten, and
        // so is any stored choice for detection itself.
        if (vorhanden && !s.contains(Einstellung::modusAutomatikBrowser.name()) &&
            mitschriftSchalterAn(s, Einstellung::mitschriftAus.name()) &&
            mitschriftSchalterAn(s, Einstellung::mitschriftHerkunftAus.name())) {
            Einstellung::modusAutomatikBrowser.schreiben(s, true);
            DiagnoseLog::schreiben(QStringLiteral(
                "Werksvorgaben: Bestandsinstallation, Browser-Tab-Erkennung eingeschaltet (modusAutomatikBrowser)"));
        }
        s.set(browserFlag, true);
    }

    const QString alteFlag = Einstellung::werksvorgabenGesichert.name();
    if (!s.boolean(alteFlag)) {
        if (vorhanden) {
            QStringList geschrieben;
            for (const QString& k : {Einstellung::mitschriftAus.name(), Einstellung::mitschriftHerkunftAus.name()}) {
                // Only missing keys are filled in, so a transcript switch the user stored as true
                // (off) survives.
                if (!s.contains(k)) {
                    s.set(k, false);
                    geschrieben.append(k);
                }
            }
            if (!Einstellung::dictationMode.gespeichert(s)) {
                Einstellung::dictationMode.schreiben(s, QStringLiteral("ai_prompt"));
                geschrieben.append(Einstellung::dictationMode.name());
            }
            DiagnoseLog::schreiben(QStringLiteral("Werksvorgaben: Bestandsinstallation, alte Vorgaben gesichert — ") +
                                   (geschrieben.isEmpty() ? QStringLiteral("nichts zu schreiben")
                                                          : geschrieben.join(QStringLiteral(", "))));
        }
        s.set(alteFlag, true);
    }
    return vorhanden;
}

bool bestand()
{
    return istBestand;
}

} // namespace Werksvorgaben
