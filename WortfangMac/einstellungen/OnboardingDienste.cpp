/*
 * Fills the onboarding's table of services with the running application's shared objects. Plain
 * pointers are borrowed, and most actions are small lambdas that look up their shared object when
 * called, so they follow its current state. A few lambdas also translate results into the
 * onboarding's own types, an OnboardingZeile or an optional error text in which none means
 * success. The file dialog pointer is left null here and has to be set before the table is handed
 * to OnboardingZustand, which takes its own copy.
 */
#include "einstellungen/OnboardingDienste.h"

#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "diktat/MacDiktatController.h"
#include "diktat/Zustellplattform.h"
#include "einstellungen/Autostart.h"
#include "einstellungen/Fenstermenue.h"
#include "einstellungen/Statuszeile.h"
#include "grund/DiagnoseLog.h"
#include "grund/Uhr.h"
#include "instanz/EinzelInstanz.h"
#include "instanz/linux/Neustart.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <unistd.h>

namespace {

QString tr(const char* text)
{
    // Translations are found by context and source text together, so this context name must match
    // the one in the translation files.
    return QCoreApplication::translate("OnboardingView", text);
}

// The overlay's status line of a phase.
QString phasenText(MacDiktatPhase::Fall fall)
{
    // There is no default branch, so a compiler can warn when a new phase has no text. The return
    // after the switch covers values outside the enumeration.
    switch (fall) {
    case MacDiktatPhase::Fall::bereit:
        return QString();
    case MacDiktatPhase::Fall::laedt:
        return tr("Gleich … noch nicht sprechen");
    case MacDiktatPhase::Fall::nimmtAuf:
        return tr("Sprich jetzt …");
    case MacDiktatPhase::Fall::verarbeitet:
        return tr("Wird verarbeitet …");
    case MacDiktatPhase::Fall::fertig:
        return tr("Fertig");
    case MacDiktatPhase::Fall::fehler:
        return tr("Nicht zugestellt");
    }
    return QString();
}

} // namespace

OnboardingDienste OnboardingDienste::system()
{
    OnboardingDienste d;
    // The table does not own this object or the other pointers, so they must outlive each copy of
    // it.
    d.uhr = &Uhr::system();
    d.mikrofone = &Mikrofonzugang::system();
    d.bedienungshilfen = Zustellplattform::aktuell().bedienungshilfen;
    d.controller = &MacDiktatController::shared();
    d.kurzbefehle = &Kurzbefehle::shared();
    d.ausserhalbProgrammeOrdner = [] { return EinzelInstanz::laeuftAusserhalbProgrammeOrdner(); };
    d.statusText = phasenText;
    // None means ready and is passed on as none. A reason keeps its text, and its status is
    // narrowed to two: laeuft stays laeuft, everything else becomes problem.
    d.motorBereitschaft = [](MacMotor motor) -> std::optional<OnboardingZeile> {
        const std::optional<Statuszeile::Bereitschaft> grund = Statuszeile::motorBereitschaft(motor);
        if (!grund)
            return std::nullopt;
        return OnboardingZeile{grund->stand == Statuszeile::Stand::laeuft ? OnboardingZeile::Stand::laeuft
                                                                          : OnboardingZeile::Stand::problem,
                               grund->text};
    };
    d.konfliktText = [] { return KuerzelKonflikt::shared().hinweisText(); };
    d.nachbarnPruefen = [] { HotkeyManager::shared().nachbarnPruefen(); };
    d.sprachmodellPruefen = [] { return SprachmodellAusweg::systemPruefen(&AppleModellStatus::shared()); };
    d.sprachmodellFehlt = [] { return AppleModellStatus::shared().zustand().modellFehlt; };
    d.modellUebernehmen = &SprachmodellAusweg::systemUebernehmen;
    // Copied once when system() runs, unlike the lambdas around it, which ask their shared object
    // on each call.
    d.schluesselPruefen = Anbindungen::system().schluesselPruefen;
    d.datenschutzOeffnen = [](Systemeinstellungen::Bereich b) { Systemeinstellungen::datenschutzOeffnen(b); };
    d.neustarten = []() -> std::optional<QString> {
        // The new process is started before this one quits, so a failed start leaves the user with
        // a running program and a message. The process id tells the new copy which process to wait
        // for.
        if (const std::optional<QString> fehler =
                Neustart::starten(QCoreApplication::applicationFilePath(), qint64(::getpid()))) {
            DiagnoseLog::schreiben(QStringLiteral("AppNeustart fehlgeschlagen: ") + *fehler);
            // The advice has to name a "Beenden" the user can reach: the one in this window when
            // there is no tray, else the one in the tray menu.
            if (Fenstermenue::shared().ohneInfobereich())
                return tr("Der Neustart hat nicht geklappt — beende Wortfang über „Beenden“ unten in diesem Fenster "
                          "und starte es von Hand neu.");
            return tr("Der Neustart hat nicht geklappt — beende Wortfang über das Mikrofon-Symbol im Infobereich "
                      "(„Beenden“) und starte es von Hand neu.");
        }
        // quit() returns to the caller, so the caller still receives none before the event loop
        // ends.
        QCoreApplication::quit();
        return std::nullopt;
    };
    // The same entry the settings' switch writes and reads.
    d.autostartEintragen = []() -> std::optional<QString> {
        if (const std::optional<Autostart::Fehler> fehler = Autostart::system().setzen(true))
            return Autostart::fehlerText(*fehler);
        return std::nullopt;
    };
    d.installationsOrdnerOeffnen = [] {
        const QString ordner = QDir::homePath() + QStringLiteral("/.local/bin");
        // The home folder stands in when .local/bin does not exist, so the file manager is given a
        // folder that is there.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QDir(ordner).exists() ? ordner : QDir::homePath()));
    };
    d.beenden = [] { QCoreApplication::quit(); };
    d.fenstermenue = &Fenstermenue::shared();
    return d;
}
