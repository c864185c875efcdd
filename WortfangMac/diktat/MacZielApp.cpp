/*
 * Builds the value that describes a target program, either from given details or from the window
 * active now. Both ways go through `aus`, so the browser flag follows the same list.
 */
#include "diktat/MacZielApp.h"

#include "diktat/Vordergrund.h"
#include "diktat/Zustellplattform.h"
#include "textregeln/ModusAutomatik.h"

MacZielApp MacZielApp::aus(qint32 pid, std::optional<QString> bundleID, std::optional<QString> name,
                           std::optional<quint32> fenster)
{
    MacZielApp app;
    app.pid = pid;
    // Must come before the move below, which empties `bundleID`; without an app id the flag stays
    // false.
    app.browser = bundleID && ModusAutomatik::passt(*bundleID, ModusAutomatik::browserListe());
    app.bundleID = std::move(bundleID);
    app.name = std::move(name);
    app.fenster = fenster;
    return app;
}

std::optional<MacZielApp> MacZielApp::vordergrund()
{
    const std::optional<Vordergrund::Programm> vorne = Zustellplattform::aktuell().vordergrund->aktuell();
    if (!vorne)
        return std::nullopt;
    return aus(vorne->pid, vorne->appID, vorne->name, vorne->fenster);
}
