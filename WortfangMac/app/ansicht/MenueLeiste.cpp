#include "app/ansicht/MenueLeiste.h"

#include "aktualisierung/WortfangUpdater.h"
#include "app/ansicht/MenueSymbol.h"
#include "audio/AppleModellStatus.h"
#include "audio/WhisperMac.h"
#include "diktat/MacDiktatController.h"
#include "einstellungen/Fenstermenue.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "verlauf/MacVerlaufStore.h"

#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

using Punkt = WortfangMenue::Punkt;
using Befehl = WortfangMenue::Befehl;

MenueLeiste::MenueLeiste(MacDiktatController& controller, QObject* parent)
    : MenueLeiste(controller, WortfangMenue::Quellen::system(), parent)
{
    // The engine's readiness in the status line follows the speech-model state and the Whisper wrapper.
    const auto aufbauen = [this] { spaeterAufbauen(); };
    connect(&AppleModellStatus::shared(), &AppleModellStatus::zustandGeaendert, this, aufbauen);
    WhisperMac& whisper = WhisperMac::shared();
    connect(&whisper, &WhisperMac::downloadFortschrittGeaendert, this, aufbauen);
    connect(&whisper, &WhisperMac::vorhandeneVariantenGeaendert, this, aufbauen);
    connect(&whisper, &WhisperMac::ladendeVarianteGeaendert, this, aufbauen);
    connect(&whisper, &WhisperMac::gewaehlteVarianteGeaendert, this, aufbauen);
    connect(&whisper, &WhisperMac::motorGeaendert, this, aufbauen);
    // The first line names a taken dictation shortcut, or one this display cannot hold, while it lasts.
    connect(&KuerzelKonflikt::shared(), &KuerzelKonflikt::diktatBelegtGeaendert, this, aufbauen);
    connect(&KuerzelKonflikt::shared(), &KuerzelKonflikt::diktatNichtHaltbarGeaendert, this, aufbauen);
}

MenueLeiste::MenueLeiste(MacDiktatController& controller, WortfangMenue::Quellen quellen, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_modell(controller, std::move(quellen))
    , m_menue(std::make_unique<QMenu>())
{
    m_menue->setTitle(QStringLiteral("Wortfang"));
    // The shortened lines carry their whole text, the disabled items their reason, as tooltips.
    m_menue->setToolTipsVisible(true);
    connect(m_menue.get(), &QMenu::aboutToShow, this, &MenueLeiste::neuAufbauen);
    connect(m_menue.get(), &QMenu::aboutToHide, this, [this] {
        if (m_veraltet)
            spaeterAufbauen();
    });
    for (const Befehl befehl :
         {Befehl::verlauf, Befehl::letztesEinfuegen, Befehl::einrichtung, Befehl::einstellungen, Befehl::beenden}) {
        auto* aktion = new QAction(this);
        connect(aktion, &QAction::triggered, this, [this, befehl] { m_modell.ausfuehren(befehl); });
        m_geteilt.insert(befehl, aktion);
    }
    verbinden();
    neuAufbauen();
}

MenueLeiste::~MenueLeiste()
{
    if (m_tray)
        m_tray->hide();
}

bool MenueLeiste::trayVerfuegbar()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool MenueLeiste::zeigen()
{
    if (!trayVerfuegbar())
        return false;
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setContextMenu(m_menue.get());
        // Hosts that give the left click to the application get the menu as well.
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason grund) {
            if (grund == QSystemTrayIcon::Trigger)
                m_menue->popup(QCursor::pos());
        });
        symbolSetzen();
    }
    m_tray->show();
    return true;
}

void MenueLeiste::anbieten(Fenstermenue& fenster) const
{
    using Eintrag = Fenstermenue::Eintrag;
    fenster.setAktion(Eintrag::verlauf, geteilteAktion(Befehl::verlauf));
    fenster.setAktion(Eintrag::letztesEinfuegen, geteilteAktion(Befehl::letztesEinfuegen));
    fenster.setAktion(Eintrag::einrichtung, geteilteAktion(Befehl::einrichtung));
    fenster.setAktion(Eintrag::einstellungen, geteilteAktion(Befehl::einstellungen));
    fenster.setAktion(Eintrag::beenden, geteilteAktion(Befehl::beenden));
}

void MenueLeiste::setEinstellungenOeffnen(std::function<void()> oeffnen)
{
    m_modell.handlungen().einstellungenOeffnen = std::move(oeffnen);
}

void MenueLeiste::setEinrichtungOeffnen(std::function<void()> oeffnen)
{
    m_modell.handlungen().einrichtungOeffnen = std::move(oeffnen);
}

void MenueLeiste::setVerlaufOeffnen(std::function<void()> oeffnen)
{
    m_modell.handlungen().verlaufOeffnen = std::move(oeffnen);
}

QString MenueLeiste::menueText(const QString& text)
{
    QString t = text;
    t.replace(u'&', QStringLiteral("&&"));
    return t;
}

void MenueLeiste::verbinden()
{
    const auto aufbauen = [this] { spaeterAufbauen(); };
    MacDiktatController* c = &m_controller;
    connect(c, &MacDiktatController::phaseGeaendert, this, [this] {
        symbolSetzen();
        spaeterAufbauen();
    });
    connect(c, &MacDiktatController::auftragGeaendert, this, aufbauen);
    connect(c, &MacDiktatController::laufModusGeaendert, this, aufbauen);
    connect(c, &MacDiktatController::laufModusVerbrauchtGeaendert, this, aufbauen);
    connect(c, &MacDiktatController::letzteMotorMeldungGeaendert, this, aufbauen);
    connect(c, &MacDiktatController::verfuegbareMikrofoneGeaendert, this, aufbauen);
    connect(c, &MacDiktatController::gewaehltesMikrofonIDGeaendert, this, aufbauen);
    // Mode, engine, names, custom modes and shortcuts all live in the settings.
    connect(&Einstellung::speicher(), &UserDefaults::changed, this, aufbauen);
    const WortfangMenue::Quellen& q = m_modell.quellen();
    if (q.verlauf)
        connect(q.verlauf, &MacVerlaufStore::eintraegeGeaendert, this, aufbauen);
    if (q.updater) {
        connect(q.updater, &WortfangUpdater::kannPruefenGeaendert, this, aufbauen);
        connect(q.updater, &WortfangUpdater::wartendeVersionGeaendert, this, aufbauen);
    }
    if (q.kurzbefehle)
        connect(q.kurzbefehle, &Kurzbefehle::geaendert, this, aufbauen);
}

void MenueLeiste::spaeterAufbauen()
{
    m_veraltet = true;
    if (m_aufbauGeplant)
        return;
    m_aufbauGeplant = true;
    // Queued: an item's action may change the state while its own QAction is still emitting.
    QTimer::singleShot(0, this, [this] {
        m_aufbauGeplant = false;
        // An open menu keeps its items until it closes; it is rebuilt then.
        if (m_menue->isVisible())
            return;
        neuAufbauen();
    });
}

void MenueLeiste::symbolSetzen()
{
    if (!m_tray)
        return;
    const MenueSymbol::Bild& bild = MenueSymbol::bild(MenueSymbol::zustand(m_controller.phase()));
    m_tray->setIcon(bild.icon);
    tippSetzen();
}

void MenueLeiste::tippSetzen()
{
    if (m_tray)
        m_tray->setToolTip(m_modell.symbolTipp(WortfangMenue::Lage::von(m_controller)));
}

void MenueLeiste::neuAufbauen()
{
    m_veraltet = false;
    fuellen(*m_menue, m_modell.punkte());
    tippSetzen();
}

namespace {

// What makes an item the same item across rebuilds: its kind and what it does (a submenu: its
// place among the submenus). Its text, state and tooltip may change.
QString schluessel(const Punkt& punkt, int untermenue)
{
    QString s = QString::number(int(punkt.art)) + u'|';
    if (punkt.art == Punkt::Art::untermenue)
        return s + QString::number(untermenue);
    if (punkt.art == Punkt::Art::befehl || punkt.art == Punkt::Art::wahl) {
        s += QString::number(int(punkt.befehl)) + u'|';
        // The default microphone's entry has no value; no microphone id is empty.
        s += punkt.wert ? u'=' + *punkt.wert : QStringLiteral("-");
    }
    return s;
}

void entfernen(QMenu& menue, QAction* aktion)
{
    if (QMenu* unter = aktion->menu()) {
        delete unter;
        return;
    }
    menue.removeAction(aktion);
    // An action shared with the windows belongs to the tray menu's owner: it only leaves this menu.
    if (aktion->parent() == &menue)
        delete aktion;
}

} // namespace

// Items that are still there keep their actions. A desktop panel shows the menu through the
// actions' ids on the session bus: an item made anew gets a new id, and a click the panel sends
// for the item the user saw would then land nowhere. Rebuilds come at any time (a state change, the
// panel opening the menu), so only what really changed is made anew.
void MenueLeiste::fuellen(QMenu& menue, const QList<Punkt>& punkte)
{
    const QList<QAction*> alt = menue.actions();
    qsizetype naechste = 0;
    int untermenues = 0;
    for (const Punkt& punkt : punkte) {
        const QString s = schluessel(punkt, punkt.art == Punkt::Art::untermenue ? untermenues++ : 0);
        qsizetype treffer = -1;
        for (qsizetype i = naechste; i < alt.size() && treffer < 0; ++i) {
            if (alt.at(i)->data().toString() == s)
                treffer = i;
        }
        QAction* aktion = nullptr;
        if (treffer >= 0) {
            for (qsizetype i = naechste; i < treffer; ++i)
                entfernen(menue, alt.at(i));
            aktion = alt.at(treffer);
            naechste = treffer + 1;
        } else {
            aktion = neu(menue, punkt, naechste < alt.size() ? alt.at(naechste) : nullptr);
            aktion->setData(s);
        }
        setzen(aktion, punkt);
    }
    for (qsizetype i = naechste; i < alt.size(); ++i)
        entfernen(menue, alt.at(i));
}

QAction* MenueLeiste::neu(QMenu& menue, const Punkt& punkt, QAction* davor)
{
    switch (punkt.art) {
    case Punkt::Art::trenner:
        return menue.insertSeparator(davor);
    case Punkt::Art::untermenue: {
        auto* unter = new QMenu(&menue);
        unter->setToolTipsVisible(true);
        return menue.insertMenu(davor, unter);
    }
    case Punkt::Art::zeile:
    case Punkt::Art::befehl:
    case Punkt::Art::wahl:
        break;
    }
    if (QAction* geteilt = punkt.art == Punkt::Art::befehl ? geteilteAktion(punkt.befehl) : nullptr) {
        menue.insertAction(davor, geteilt);
        return geteilt;
    }
    auto* aktion = new QAction(&menue);
    menue.insertAction(davor, aktion);
    if (punkt.art == Punkt::Art::wahl) {
        // Entries of one picker exclude each other.
        QActionGroup* gruppe = menue.findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
        if (!gruppe)
            gruppe = new QActionGroup(&menue);
        aktion->setCheckable(true);
        gruppe->addAction(aktion);
    }
    if (punkt.art != Punkt::Art::zeile) {
        const WortfangMenue::Befehl befehl = punkt.befehl;
        const std::optional<QString> wert = punkt.wert;
        connect(aktion, &QAction::triggered, this, [this, befehl, wert] { m_modell.ausfuehren(befehl, wert); });
    }
    return aktion;
}

void MenueLeiste::setzen(QAction* aktion, const Punkt& punkt)
{
    if (punkt.art == Punkt::Art::trenner)
        return;
    if (QMenu* unter = aktion->menu()) {
        unter->setTitle(menueText(punkt.text));
        unter->setEnabled(punkt.aktiv);
        fuellen(*unter, punkt.eintraege);
        return;
    }
    aktion->setText(menueText(punkt.text));
    aktion->setEnabled(punkt.aktiv);
    aktion->setToolTip(punkt.tipp);
    if (punkt.kuerzel) {
        // Shown only: the grab lives with the hotkeys, so the menu must not take the keys.
        aktion->setShortcut(*punkt.kuerzel);
        aktion->setShortcutContext(Qt::WidgetShortcut);
        aktion->setShortcutVisibleInContextMenu(true);
    } else {
        aktion->setShortcut(QKeySequence());
    }
    if (punkt.art == Punkt::Art::wahl)
        aktion->setChecked(punkt.gewaehlt);
}

#include "moc_MenueLeiste.cpp"
