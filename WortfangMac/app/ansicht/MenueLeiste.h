#pragma once

#include "app/WortfangMenue.h"

#include <QObject>

#include <QMap>

#include <functional>
#include <memory>

class Fenstermenue;
class MacDiktatController;
class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray icon and its pull-down menu, built from the menu model and rebuilt when the state it
// shows changes. Main thread; one instance, owned by the application.
//
// Rebuilds are queued, never run inside an item's own action, and wait while the menu is open.
// The key equivalents are shown only; the global grabs belong to the hotkey set-up.
class MenueLeiste : public QObject {
    Q_OBJECT
public:
    // The application's menu on the shared state objects.
    explicit MenueLeiste(MacDiktatController& controller, QObject* parent = nullptr);
    // The menu on the given sources (tests).
    MenueLeiste(MacDiktatController& controller, WortfangMenue::Quellen quellen, QObject* parent = nullptr);
    ~MenueLeiste() override;

    // Whether a tray host (a StatusNotifier watcher or an XEmbed tray) shows the icon. Without one the
    // application is driven by its hotkeys and shows its settings window at start.
    static bool trayVerfuegbar();

    // Shows the icon when a tray host exists; false (and nothing shown) otherwise.
    bool zeigen();

    // The items a window offers while no tray host shows the menu ("Verlauf …", "Letztes einfügen",
    // "Einstellungen …", "Beenden") are one action each, kept for the menu's life: the same object in
    // the tray menu and in the window, with the same text, state and effect.
    QAction* geteilteAktion(WortfangMenue::Befehl befehl) const { return m_geteilt.value(befehl); }
    // Hands those actions to the windows' stand-in for the menu.
    void anbieten(Fenstermenue& fenster) const;

    // What "Einstellungen …", "Einrichtung …" and "Verlauf …" open; unset, the items only log.
    void setEinstellungenOeffnen(std::function<void()> oeffnen);
    void setEinrichtungOeffnen(std::function<void()> oeffnen);
    void setVerlaufOeffnen(std::function<void()> oeffnen);

    // The menu as built now, and its model.
    QMenu& menue() const { return *m_menue; }
    WortfangMenue& modell() { return m_modell; }

    // A menu item's text as a QMenu shows it: "&" stands for itself, not for a mnemonic.
    static QString menueText(const QString& text);

public Q_SLOTS:
    // Builds the menu from the model now.
    void neuAufbauen();

private:
    void verbinden();
    void spaeterAufbauen();
    void symbolSetzen();
    // The icon's tooltip: the status line, whole.
    void tippSetzen();
    // Brings `menue` to `punkte`, keeping the actions of the items that stay.
    void fuellen(QMenu& menue, const QList<WortfangMenue::Punkt>& punkte);
    QAction* neu(QMenu& menue, const WortfangMenue::Punkt& punkt, QAction* davor);
    void setzen(QAction* aktion, const WortfangMenue::Punkt& punkt);

    MacDiktatController& m_controller;
    WortfangMenue m_modell;
    std::unique_ptr<QMenu> m_menue;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QMap<WortfangMenue::Befehl, QAction*> m_geteilt;
    bool m_aufbauGeplant = false;
    bool m_veraltet = false;
};
