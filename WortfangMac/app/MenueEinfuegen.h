#pragma once

#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class Diktatzustellung;
class Fensterfolge;
class Uhr;
class Wecker;

// "Letztes einfügen" of the tray menu and of the windows that stand in for it: the last text
// pasted into the window the user works in. A tray menu leaves that window active, and the
// paste-last goes there at once. Clicked in one of this program's windows (a desktop without a
// tray), that window is in front, and the paste would be refused: then the window that was active
// before ours is brought back first, and the paste-last runs once it is the active window again and
// the field in it holds still (a window just brought to the front hands the keyboard to its field a
// moment later and tells the accessibility bus after that; the paste-last's own check would take
// that for another target). When there is no such window (none seen, or it was closed or minimised since), or it does
// not come to the front within `aktivierFrist`, nothing is pasted, the hint says why and offers the text for the
// clipboard. The paste-last's own checks hold either way: it never pastes into a window of this program. Main thread;
// the menu's owner holds it.
class MenueEinfuegen : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds aktivierFrist{2000};
    // Between two looks at the focused field; after `ruheBlicke` looks the paste-last decides itself.
    static constexpr std::chrono::milliseconds ruhePause{100};
    static constexpr int ruheBlicke = 20;

    // All three must outlive it.
    MenueEinfuegen(Diktatzustellung& zustellung, Fensterfolge& fenster, Uhr& uhr, QObject* parent = nullptr);
    ~MenueEinfuegen() override;

    void ausfuehren();
    // Whether a window is being brought back for a paste now.
    bool wartet() const { return m_ziel.has_value(); }

private:
    void pruefen();
    QCoro::Task<> ruheAbwarten(Abbruch abbruch);
    void einfuegen();
    void aufgegeben();
    void nichtEingefuegt(const QString& text);

    Diktatzustellung& m_zustellung;
    Fensterfolge& m_fenster;
    Uhr& m_uhr;
    std::unique_ptr<Wecker> m_frist;
    std::optional<quint32> m_ziel;
    // The window is in front; its field is being watched until it holds still.
    std::optional<Abbruch> m_ruhe;
};
