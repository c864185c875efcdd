/*
 * Fills the bundle of pointers and callbacks the settings tabs work with, using the
 * application-wide instances. The callbacks are only stored here; nothing in them runs until a tab
 * calls them. `dialoge` stays null, so a caller that needs dialogs sets it on the returned value
 * before a tab is built from it.
 */
#include "einstellungen/EinstellungsUmgebung.h"

#include "aktualisierung/RemoteFlagsAbruf.h"
#include "aktualisierung/WortfangUpdater.h"
#include "audio/AppleModellStatus.h"
#include "audio/MacSprachStand.h"
#include "audio/WhisperMac.h"
#include "diktat/MacDiktatController.h"
#include "diktat/Mikrofonzugang.h"
#include "diktat/Zustellplattform.h"
#include "diktat/linux/CanberraSpieler.h"
#include "einstellungen/Autostart.h"
#include "einstellungen/Fenstermenue.h"
#include "erscheinung/Arbeitsflaeche.h"
#include "grund/Uhr.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// Takes no parameters and captures nothing, so the suspended fetch refers to nothing that could be
// gone before it resumes.
QCoro::Task<> flagsEinmalAbrufen()
{
    co_await RemoteFlags::abrufen();
}

} // namespace

EinstellungsUmgebung EinstellungsUmgebung::system()
{
    // Static because `u.klang` keeps a bare pointer to it after the return; later calls hand out
    // the same player.
    static CanberraSpieler klang;
    EinstellungsUmgebung u;
    u.controller = &MacDiktatController::shared();
    u.appleStatus = &AppleModellStatus::shared();
    u.whisper = &WhisperMac::shared();
    u.sprachStand = &MacSprachStand::shared();
    u.konflikt = &KuerzelKonflikt::shared();
    u.kurzbefehle = &Kurzbefehle::shared();
    u.updater = &WortfangUpdater::shared();
    u.mikrofone = &Mikrofonzugang::system();
    u.bedienungshilfen = Zustellplattform::aktuell().bedienungshilfen;
    u.autostart = &Autostart::system();
    u.klang = &klang;
    u.arbeitsflaeche = &Arbeitsflaeche::aktuell();
    u.uhr = &Uhr::system();
    u.fenstermenue = &Fenstermenue::shared();
    u.anbindungen = Anbindungen::system();
    u.modellUebernehmen = &SprachmodellAusweg::systemUebernehmen;
    u.kuerzelPruefen = [] { HotkeyManager::shared().nachbarnPruefen(); };
    // Runs on by itself once its task object is dropped.
    u.flagsAbrufen = [] { QCoro::Task<> abruf = flagsEinmalAbrufen(); };
    u.beenden = [] { QCoreApplication::quit(); };
    u.bauZeit = []() -> std::optional<QDateTime> {
        // Looked up at each call, not when the bundle is built; no value if the executable is no
        // longer at its path.
        const QFileInfo programm(QCoreApplication::applicationFilePath());
        const QDateTime zeit = programm.lastModified();
        if (!programm.exists() || !zeit.isValid())
            return std::nullopt;
        return zeit;
    };
    return u;
}
