/*
 * Brings a window of this copy up when a second start asks for it: the instance service's signal
 * leads to a log line and then to the application's settings request, while a separate callback
 * gives the service the name of the window to report.
 */
#include "app/ansicht/WortfangAppDelegate.h"

#include "app/ansicht/WortfangMacApp.h"
#include "grund/DiagnoseLog.h"
#include "instanz/linux/InstanzDienst.h"

WortfangAppDelegate::WortfangAppDelegate(WortfangMacApp& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{}

void WortfangAppDelegate::beobachten(InstanzDienst& dienst)
{
    // A second connection would run the settings request twice for one signal.
    if (m_beobachtet)
        return;
    m_beobachtet = true;
    connect(&dienst, &InstanzDienst::einstellungenZeigenAngefragt, this, [this] {
        DiagnoseLog::schreiben(QStringLiteral("Start: Einstellungen angefragt (zweiter Start)"));
        wiederOeffnen(WortfangMacApp::sichtbaresFenster() != nullptr);
    });
    // The start command tells the user which window the running copy brought up.
    dienst.setAnzeige(
        [this] { return m_app.zeigtEinrichtung() ? QStringLiteral("einrichtung") : QStringLiteral("einstellungen"); });
}

bool WortfangAppDelegate::wiederOeffnen(bool sichtbareFenster)
{
    Q_UNUSED(sichtbareFenster);
    m_app.einstellungenZeigen();
    return false;
}

#include "moc_WortfangAppDelegate.cpp"
