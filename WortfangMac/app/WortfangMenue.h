#pragma once

#include "diktat/DiktatAuftrag.h"
#include "diktat/MacDiktatController.h"
#include "diktat/MacDiktatPhase.h"
#include "modi/ModusRad.h"
#include "politur/MacMotor.h"

#include <QByteArray>
#include <QDateTime>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Kurzbefehle;
class MacVerlaufStore;
class Uhr;
class WortfangUpdater;

// The mode list of the menu, kept until the stored custom modes change: the spokes depend on
// nothing else the menu shows, and computing them reads the secret store for the polish route.
// Owned by the menu; main thread.
class MenueSpeichenVorrat {
public:
    // The spokes for the stored value `daten` of "eigene_modi_v1": the kept list while `daten`
    // equals the stamp and the list is not empty, else `berechnen()`, kept with `daten` as stamp.
    const QList<ModusRad::Speiche>& speichen(const std::optional<QByteArray>& daten,
                                             const std::function<QList<ModusRad::Speiche>()>& berechnen);

    const std::optional<QByteArray>& stempel() const { return m_stempel; }

private:
    std::optional<QByteArray> m_stempel;
    QList<ModusRad::Speiche> m_vorrat;
};

// The tray menu's content as values: every item with its text, enabled and checked state, key
// equivalent and submenu, computed from the dictation controller, the settings, the history, the
// updater and the engine's readiness; and the items' actions. The view (`MenueLeiste`) draws the
// items and hands a chosen one back to `ausfuehren`. Main thread; holds its sources by reference,
// they must outlive it.
class WortfangMenue {
public:
    // What an item does when chosen.
    enum class Befehl {
        keiner,
        diktatStarten,
        diktatStoppen,
        auswahlBearbeiten,
        modusWaehlen,
        mikrofonWaehlen,
        verlauf,
        letztesEinfuegen,
        letztesKopieren,
        einrichtung,
        einstellungen,
        update,
        hilfe,
        beenden
    };

    // One row of the menu. A submenu carries its entries; a picker entry carries its value and
    // whether it is the current choice.
    struct Punkt {
        enum class Art { zeile, trenner, befehl, untermenue, wahl };
        Art art = Art::befehl;
        QString text;
        bool aktiv = true;
        Befehl befehl = Befehl::keiner;
        std::optional<QKeySequence> kuerzel;
        QList<Punkt> eintraege;
        std::optional<QString> wert; // picker entries: the mode id, or the microphone id (none: default)
        bool gewaehlt = false;
        // The item's tooltip: the whole text of a shortened line, or why an item cannot be chosen.
        QString tipp;
    };

    // The controller's state as the menu reads it.
    struct Lage {
        MacDiktatPhase phase;
        DiktatAuftrag auftrag;
        std::optional<MacDiktatController::LaufModus> laufModus;
        std::optional<QString> letzteMotorMeldung;
        QList<MacDiktatController::MikrofonInfo> mikrofone;
        std::optional<QString> gewaehltesMikrofon;
        QString mikrofonTitel;
        MacMotor laufenderMotor = MacMotor::appleLokal;
        static Lage von(const MacDiktatController& controller);
    };

    // The shared state besides the controller. `kurzbefehle` none: no key equivalents.
    // `bereitschaft`: why the engine cannot dictate now, none when it can.
    struct Quellen {
        MacVerlaufStore* verlauf = nullptr;
        WortfangUpdater* updater = nullptr;
        Kurzbefehle* kurzbefehle = nullptr;
        Uhr* uhr = nullptr;
        std::function<std::optional<QString>(MacMotor)> bereitschaft;
        // A lasting problem the first line names while no run is under way (the dictation
        // shortcut held by another program); none while there is none.
        std::function<std::optional<QString>()> stoerung;
        // The application's shared instances; creates those that do not exist yet.
        static Quellen system();
    };

    // The actions that open windows or leave the process; the application sets the window ones.
    // An unset one logs and does nothing.
    struct Handlungen {
        std::function<void()> einstellungenOeffnen;
        std::function<void()> einrichtungOeffnen;
        std::function<void()> verlaufOeffnen;
        // "Letztes einfügen"; unset: the paste-last into the active window.
        std::function<void()> letztesEinfuegen;
        std::function<void(const QUrl&)> adresseOeffnen;
        std::function<void()> beenden;
        // Opening addresses in the default browser and quitting the application.
        static Handlungen system();
    };

    WortfangMenue(MacDiktatController& controller, Quellen quellen, Handlungen handlungen = Handlungen::system());

    // The whole menu, top to bottom, for the controller's state now.
    QList<Punkt> punkte();
    QList<Punkt> punkte(const Lage& lage);

    // Runs an item's action; `wert` is the picker entry's value.
    void ausfuehren(Befehl befehl, const std::optional<QString>& wert = std::nullopt);

    Handlungen& handlungen() { return m_handlungen; }
    const Quellen& quellen() const { return m_quellen; }
    MenueSpeichenVorrat& speichenVorrat() { return m_vorrat; }

    // Single rows, for the view's tooltip and for tests. The menu shows the status line shortened
    // (`kurzfassung`), the tray icon's tooltip (`symbolTipp`) whole.
    QString statusZeile(const Lage& lage) const;
    QString ergebnisZeile(const Lage& lage) const;
    QString symbolTipp(const Lage& lage) const;

    // The longest line of the two status lines the menu shows, in characters: longer ones would
    // stretch the whole menu across the screen, or be cut by a panel that keeps its menus narrow.
    static constexpr int statusGrenze = 56;
    // A status line (the status, the engine's last message) as the menu shows it: whole up to
    // `statusGrenze` characters; else its head before " — " or " (", with the engine after the last
    // " · " kept; cut with "…" if still too long.
    static QString kurzfassung(const QString& zeile);

    // "jetzt", "vor 5 Minuten", "gestern", "vor 3 Tagen", "letzte Woche", … in German.
    static QString relativesDatum(const QDateTime& datum, const QDateTime& jetzt);

private:
    Punkt diktatPunkt(const Lage& lage) const;
    Punkt modusMenue(const Lage& lage);
    Punkt mikrofonMenue(const Lage& lage) const;
    Punkt updatePunkt() const;
    std::optional<QKeySequence> kuerzel(const QString& name) const;
    const QList<ModusRad::Speiche>& speichen();
    QString modusName(const QString& kennung);
    void modusGewaehlt(const QString& kennung);

    MacDiktatController& m_controller;
    Quellen m_quellen;
    Handlungen m_handlungen;
    MenueSpeichenVorrat m_vorrat;
};
