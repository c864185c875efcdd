#include "app/ansicht/WortfangMacApp.h"

#include "aktualisierung/WortfangUpdater.h"
#include "aktualisierung/ansicht/UpdateFenster.h"
#include "app/Kurzbefehlaktionen.h"
#include "app/MenueEinfuegen.h"
#include "app/ansicht/EigenesEinstellungsfenster.h"
#include "app/ansicht/MenueLeiste.h"
#include "app/ansicht/MenueSymbolAnkunft.h"
#include "app/ansicht/WortfangAppDelegate.h"
#include "app/linux/Fensterverwalter.h"
#include "app/linux/Prozessstart.h"
#include "app/linux/XcbFensterfolge.h"
#include "audio/AppleModellStatus.h"
#include "audio/MacSprachStand.h"
#include "audio/Spracherkennung.h"
#include "audio/linux/FfmpegBibliothek.h"
#include "diktat/MacDiktatController.h"
#include "einstellungen/Fenstermenue.h"
#include "einstellungen/OnboardingFenster.h"
#include "einstellungen/Systemeinstellungen.h"
#include "einstellungen/ansicht/Einstellungsfenster.h"
#include "einstellungen/ansicht/OnboardingFensterAnzeige.h"
#include "grund/DiagnoseLog.h"
#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "grund/HauptthreadWache.h"
#include "grund/Hintergrund.h"
#include "grund/Keychain.h"
#include "grund/Pfade.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "grund/Werksvorgaben.h"
#include "grund/linux/Signale.h"
#include "instanz/EinzelInstanz.h"
#include "instanz/Herzschlag.h"
#include "instanz/linux/InstanzDienst.h"
#include "kurzbefehle/HotkeyManager.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelMeldung.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "overlay/OverlayErsatz.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"
#include "overlay/ansicht/OverlayPanelFenster.h"
#include "overlay/linux/DesktopMitteilung.h"
#include "textregeln/ModusWahl.h"
#include "textregeln/StarterWortschatz.h"
#include "verlauf/Wortschatz.h"
#include "verlauf/WortschatzSync.h"
#include "verlauf/ansicht/MacVerlaufFenster.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <thread>

#include <unistd.h>

namespace {

// Tool windows, pop-ups and the like are panels: they never stand for a settings window.
bool istPanel(const QWidget* fenster)
{
    switch (fenster->windowType()) {
    case Qt::Tool:
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Drawer:
        return true;
    default:
        return false;
    }
}

QList<QPointer<QWidget>> sichtbareFenster()
{
    QList<QPointer<QWidget>> liste;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            liste.append(w);
    }
    return liste;
}

// The onboarding window, installed with its owner on first use.
void onboardingOeffnen()
{
    OnboardingFensterAnzeige::installieren();
    OnboardingFenster::zeigen();
}

// The desktop's notifications, made once for the process.
DesktopMitteilung& desktopMitteilung()
{
    static DesktopMitteilung* mitteilung = new DesktopMitteilung(QCoreApplication::instance());
    return *mitteilung;
}

} // namespace

WortfangMacApp::Schritte WortfangMacApp::Schritte::system()
{
    Schritte s;
    s.absturzSchutz = [] {
        Signale::absturzberichteSchreiben(prozessName());
        Signale::beendenUeberEreignisschleife();
    };
    s.vorgabenRegistrieren = [] {
        Einstellung::speicher().registerDefaults(
            {{Einstellung::crashOnExceptions.name(), Einstellung::crashOnExceptions.vorgabeWert()}});
    };
    s.einzelInstanz = [] {
        const std::optional<QString> hinweis = EinzelInstanz::sicherstellen();
        DiagnoseLog::schreiben(QStringLiteral("Wortfang ") + QStringLiteral(WORTFANG_VERSION) +
                               QStringLiteral(" gestartet (PID ") + QString::number(::getpid()) + u')');
        // Another program holds our name on the session bus: this copy runs, and the user learns why
        // a second start will not bring it up.
        if (hinweis)
            desktopMitteilung().zeigen(Mitteilungen::Mitteilung{*hinweis, true, {}, {}});
    };
    s.mitteilungen = [] {
        OverlayErsatz::setDienst(&desktopMitteilung());
        // The dictation speaks to the overlay and opens the settings only through its feedback
        // port; without it a dictation would run silent.
        Rueckmeldung rueckmeldung = overlayRueckmeldung(OverlayFenster::shared());
        rueckmeldung.mikrofonEinstellungenOeffnen = [] {
            Systemeinstellungen::datenschutzOeffnen(Systemeinstellungen::Bereich::mikrofon);
        };
        rueckmeldung.onboardingVorn = [] { return OnboardingFenster::istSchluesselfenster(); };
        rueckmeldung.infobereich = [] { return !Fenstermenue::shared().ohneInfobereich(); };
        Rueckmeldung::installieren(std::move(rueckmeldung));
        // Settings or history that could not be saved or read: a warning in the overlay, or a
        // desktop notification while no overlay can show it.
        speicherwarnungenZeigen(OverlayFenster::shared());
    };
    s.herzschlag = [] { Herzschlag::starten(Uhr::system()); };
    s.wache = [] { HauptthreadWache::starten(); };
    s.werksvorgaben = [] { Werksvorgaben::anwenden(Einstellung::speicher(), Werksvorgaben::verlaufURL()); };
    s.anfrageBeobachten = [](WortfangMacApp& app) { app.delegate().beobachten(InstanzDienst::shared()); };

    // AT-SPI has no system-wide messaging timeout: every read of the target sets its own limit,
    // 1.25 s for the long ones.
    s.bedienungshilfenFrist = [] {};
    // The overlay gets its panel before the phase subscription's first value reaches it.
    s.kurzbefehle = [] {
        OverlayPanelFenster::installieren();
        HotkeyManager::shared().meldenUeber(&desktopMitteilung());
        Kurzbefehlaktionen::shared().einrichten();
        Kurzbefehle& k = Kurzbefehle::shared();
        const QString diktat = QStringLiteral("diktat");
        KuerzelMeldung::Lage lage;
        lage.kuerzel = k.kuerzel(diktat);
        lage.gegriffen = k.gegriffen(diktat).has_value();
        lage.belegt = KuerzelKonflikt::shared().diktatBelegt();
        lage.nichtHaltbar = KuerzelKonflikt::shared().diktatNichtHaltbar();
        if (lage.belegt)
            lage.fensterverwalter = Fensterverwalter::name();
        lage.msSeitStart = Prozessstart::msSeitStart();
        KuerzelMeldung::melden(lage, &desktopMitteilung());
    };
    s.toene = [] { MacDiktatController::shared().toeneStarten(); };
    // The controller takes the stored microphone ("macMikrofonUID") itself in its set-up below;
    // it has no other way to set it without writing the setting back.
    s.mikrofonWiederherstellen = [] {};
    s.containerVorlauf = [] { WortschatzSync::containerVorlauf(); };
    s.erstsprache = [] {
        return Spracherkennung::spracheErstbelegen(Einstellung::speicher(), true, Werksvorgaben::bestand());
    };
    s.modellStatus = &AppleModellStatus::shared();
    s.sprachenLaden = [] { MacSprachStand::shared().laden(); };
    s.controllerEinrichten = [] {
        // FFmpeg, the keys and the signal-word patterns are made ready meanwhile on workers, so the
        // first recording does not wait for the libraries, the first paste not for the Secret
        // Service and the first text not for ICU.
        FfmpegBibliothek::vorladen();
        imHintergrund([] { ModusWahl::vorbereiten(); });
        // A thread of its own: a slow or locked store must not hold one of the pool's few threads.
        std::thread([] {
            Keychain::vorlesen({Keychain::cloudKonto(), Keychain::cleanupKonto(), Keychain::chatgptZugangKonto(),
                                Keychain::chatgptErneuerungKonto(), Keychain::chatgptAblaufKonto(),
                                Keychain::chatgptKontoIdKonto()});
        }).detach();
        MacDiktatController::shared().einrichten();
    };
    s.starterWortschatz = [] {
        StarterWortschatz::saeen(StarterWortschatz::Dienste{
            [](const QString& begriff) {
                return Wortschatz::begriffAufnehmen(begriff, Einstellung::speicher()) ==
                       Wortschatz::Aufnahme::aufgenommen;
            },
            [] { WortschatzSync::shared().zeitstempelZuruecksetzen(); }, &Einstellungen::modusKennungenMigrieren});
    };
    s.onboardingZeigen = [] { onboardingOeffnen(); };
    s.wortschatzSync = [] { WortschatzSync::shared().starten(); };
    // The controller's window shows what a check the user started found, and closing it ends the
    // controller's session: without it the scheduled checks would wait for the user for ever.
    s.updater = [] {
        WortfangUpdater& updater = WortfangUpdater::shared();
        updater.starten();
        if (UpdateSteuerung* steuerung = updater.steuerung())
            UpdateFenster::anbinden(*steuerung);
    };
    s.menueZeigen = [] {
        static MenueLeiste* menue = [] {
            auto* m = new MenueLeiste(MacDiktatController::shared());
            // Gone while the application is still whole: a menu that had the focus reports its end to
            // the application, which a child destroyed after ~QApplication no longer has.
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                             [leiste = QPointer<MenueLeiste>(m)] { delete leiste.data(); });
            // The own window to the front when it is showing, else the settings window.
            m->setEinstellungenOeffnen([] {
                if (EigenesEinstellungsfenster* eigenes = EigenesEinstellungsfenster::offenes();
                    eigenes && eigenes->isVisible()) {
                    eigenes->raise();
                    eigenes->activateWindow();
                    return;
                }
                Einstellungsfenster::zeigen();
            });
            m->setEinrichtungOeffnen([] { onboardingOeffnen(); });
            m->setVerlaufOeffnen([] { MacVerlaufFenster::zeigen(); });
            // "Letztes einfügen" clicked in a window of ours goes to the window the user left for it;
            // the active window is followed from now on, so that one is known when the click comes.
            auto* fensterfolge = new XcbFensterfolge(m);
            auto* einfuegen =
                new MenueEinfuegen(MacDiktatController::shared().zustellung(), *fensterfolge, Uhr::system(), m);
            m->modell().handlungen().letztesEinfuegen = [einfuegen] { einfuegen->ausfuehren(); };
            m->anbieten(Fenstermenue::shared());
            return m;
        }();
        // The start counts as shown when the tray host has the icon, not when it was asked to.
        static MenueSymbolAnkunft* ankunft = nullptr;
        if (!ankunft) {
            ankunft = new MenueSymbolAnkunft(
                [] {
                    DiagnoseLog::schreiben(QStringLiteral("Start: Menü-Symbol gezeigt (") +
                                           QString::number(Prozessstart::msSeitStart()) +
                                           QStringLiteral(" ms nach Start)"));
                },
                [] {
                    DiagnoseLog::schreiben(
                        QStringLiteral("Menü-Symbol: der Infobereich hat das Symbol nach 10 s nicht aufgenommen"));
                },
                10000, menue);
        }
        const bool gezeigt = menue->zeigen();
        if (!gezeigt) {
            delete ankunft;
            ankunft = nullptr;
        }
        return gezeigt;
    };

    s.fenstermenue = &Fenstermenue::shared();
    s.ausserhalbProgrammeOrdner = [] { return EinzelInstanz::laeuftAusserhalbProgrammeOrdner(); };
    s.programmPfad = [] { return Pfade::mitTilde(QCoreApplication::applicationFilePath()); };
    s.einstellungen = &Einstellung::speicher();
    s.uhr = &Uhr::system();
    // The settings window with its tabs; should it not show, the own window follows 0.4 s later.
    s.einstellungsfensterAnfragen = [] { Einstellungsfenster::zeigen(); };
    s.eigenesEinstellungsfenster = [] { EigenesEinstellungsfenster::zeigen(); };
    // The keys go too, for good (a shortcut field that stops recording as its window goes takes
    // none back): a copy that starts meanwhile could not hold them otherwise. So do the windows:
    // nothing answers them while the end waits, and a window that does not answer looks hung.
    s.abtreten = [] {
        EinzelInstanz::abtreten();
        Kurzbefehle::shared().beenden();
        for (QWidget* fenster : QApplication::topLevelWidgets())
            fenster->hide();
        QGuiApplication::sync();
    };
    return s;
}

WortfangMacApp::WortfangMacApp()
    : WortfangMacApp(Schritte::system())
{}

WortfangMacApp::WortfangMacApp(Schritte schritte)
    : m_schritte(std::move(schritte))
{
    m_delegate = new WortfangAppDelegate(*this, this);

    m_schritte.absturzSchutz();
    m_schritte.vorgabenRegistrieren();
    m_schritte.einzelInstanz();
    m_schritte.mitteilungen();
    m_schritte.herzschlag();
    m_schritte.wache();
    m_schritte.werksvorgaben();
    m_schritte.anfrageBeobachten(*this);
    // Not waited for: it runs when the main thread is next free.
    QMetaObject::invokeMethod(this, &WortfangMacApp::startAufgabe, Qt::QueuedConnection);
}

WortfangMacApp::~WortfangMacApp() = default;

void WortfangMacApp::startAufgabe()
{
    // The dictation key first: it is what the user reaches for, and the tray right after it; the
    // rest of the set-up follows below.
    m_schritte.kurzbefehle();
    // Without a tray host the application is driven by its hotkeys; its settings open so the user
    // sees that it runs, unless the onboarding is about to show that (one window, not two). Either
    // window then holds the tray menu's entries.
    const bool tray = m_schritte.menueZeigen();
    if (m_schritte.fenstermenue)
        m_schritte.fenstermenue->setOhneInfobereich(!tray);
    if (!tray && !m_ohneMenueGemeldet) {
        m_ohneMenueGemeldet = true;
        if (onboardingErledigt() && !m_schritte.ausserhalbProgrammeOrdner()) {
            DiagnoseLog::schreiben(
                QStringLiteral("Menü-Symbol: kein Infobereich gefunden — Einstellungsfenster geöffnet"));
            m_schritte.eigenesEinstellungsfenster();
        } else {
            DiagnoseLog::schreiben(
                QStringLiteral("Menü-Symbol: kein Infobereich gefunden — die Einrichtung zeigt sich"));
        }
    }
    startBeobachter();
    m_schritte.bedienungshilfenFrist();
    m_schritte.toene();
    m_schritte.mikrofonWiederherstellen();
    m_schritte.containerVorlauf();

    // The first-language choice and the model status's wait for it (at most 5 s) run as tasks
    // after this one; the controller's set-up below finds the status already waiting, so the
    // model check it asks for is deferred until the language is settled.
    AppleModellStatus* status = m_schritte.modellStatus;
    status->setWartetAufErstsprache(true);
    QMetaObject::invokeMethod(
        this,
        [this, status] {
            QCoro::Task<> wahl = m_schritte.erstsprache();
            // Both run on by themselves once their task objects are dropped.
            QCoro::Task<> abwarten = status->erstspracheAbwarten(std::move(wahl));
            QCoro::Task<> frist = status->erstspracheFrist();
        },
        Qt::QueuedConnection);

    m_schritte.sprachenLaden();
    m_schritte.controllerEinrichten();
    m_schritte.starterWortschatz();
    Einstellung::mitschriftModi.entfernen(*m_schritte.einstellungen);

    if (m_schritte.ausserhalbProgrammeOrdner()) {
        DiagnoseLog::schreiben(QStringLiteral("Start außerhalb des Programme-Ordners: ") + m_schritte.programmPfad());
        m_schritte.onboardingZeigen();
    } else {
        DiagnoseLog::schreiben(QStringLiteral("Start: installierte Kopie ") + m_schritte.programmPfad());
        if (!onboardingErledigt())
            m_schritte.onboardingZeigen();
    }

    m_schritte.wortschatzSync();
    m_schritte.updater();
}

void WortfangMacApp::startBeobachter()
{
    if (m_beobachterInstalliert)
        return;
    m_beobachterInstalliert = true;
    m_flags = new RemoteFlagsAbrufer(*m_schritte.uhr, m_schritte.flagsAbruf, this);
    m_flags->starten();
}

void WortfangMacApp::feierabend()
{
    m_schritte.abtreten();
    Feierabend::ausrufen();
}

bool WortfangMacApp::onboardingErledigt() const
{
    return Einstellung::onboardingErledigt.lesen(*m_schritte.einstellungen);
}

bool WortfangMacApp::zeigtEinrichtung() const
{
    return !onboardingErledigt() || m_schritte.ausserhalbProgrammeOrdner();
}

void WortfangMacApp::einstellungenZeigen()
{
    if (zeigtEinrichtung()) {
        m_schritte.onboardingZeigen();
        return;
    }
    if (QWidget* fenster = sichtbaresFenster()) {
        fenster->raise();
        fenster->activateWindow();
        return;
    }
    const QList<QPointer<QWidget>> vorher = sichtbareFenster();
    m_schritte.einstellungsfensterAnfragen();
    einmalig(*m_schritte.uhr, this, fensterPruefung, [this, vorher] { nachPruefung(vorher); });
}

void WortfangMacApp::nachPruefung(const QList<QPointer<QWidget>>& vorher)
{
    if (sichtbaresFenster())
        return;
    for (const QPointer<QWidget>& w : sichtbareFenster()) {
        // A window that came up for the request answers it, whatever it is called.
        if (!istPanel(w) && !vorher.contains(w))
            return;
    }
    m_schritte.eigenesEinstellungsfenster();
}

QWidget* WortfangMacApp::sichtbaresFenster()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->objectName().isEmpty())
            continue;
        if (w->objectName().contains(QStringLiteral("settings"), Qt::CaseInsensitive))
            return w;
    }
    return nullptr;
}

void WortfangMacApp::eigenesEinstellungsfenster()
{
    EigenesEinstellungsfenster::zeigen();
}

#include "moc_WortfangMacApp.cpp"
