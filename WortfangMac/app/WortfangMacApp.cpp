/*
 * Brings the application up in one fixed sequence and then listens for the request to show the
 * settings, which a second start of the program sends. The request ends in a line of the log.
 */
#include "app/WortfangMacApp.h"

#include "app/DiagnoseLog.h"
#include "app/EinzelInstanz.h"
#include "app/HauptthreadWache.h"
#include "app/Herzschlag.h"
#include "app/Uhr.h"
#include "app/UserDefaults.h"
#include "app/Werksvorgaben.h"
#include "app/linux/InstanzDienst.h"
#include "app/linux/Signale.h"

#include <unistd.h>

WortfangMacApp::WortfangMacApp()
{
    // The signal handling goes first, so that the steps below already run with it in place.
    Signale::absturzberichteSchreiben(prozessName());
    Signale::beendenUeberEreignisschleife();
    UserDefaults::standard().registerDefaults({{QStringLiteral("NSApplicationCrashOnExceptions"), true}});
    EinzelInstanz::sicherstellen();
    DiagnoseLog::schreiben(QStringLiteral("Wortfang ") + QStringLiteral(WORTFANG_VERSION) +
                           QStringLiteral(" gestartet (PID ") + QString::number(::getpid()) + u')');
    Herzschlag::starten(Uhr::system());
    HauptthreadWache::starten();
    Werksvorgaben::anwenden(UserDefaults::standard(), Werksvorgaben::verlaufURL());
    connect(&InstanzDienst::shared(), &InstanzDienst::einstellungenZeigenAngefragt, this,
            &WortfangMacApp::einstellungenZeigen);
}

void WortfangMacApp::einstellungenZeigen()
{
    DiagnoseLog::schreiben(QStringLiteral("Start: Einstellungen angefragt (zweiter Start)"));
}
