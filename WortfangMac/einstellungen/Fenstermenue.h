#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>

class QAction;

// The tray menu's entries that the program's own windows offer in the menu's place while no tray
// host shows the menu (stock GNOME without the AppIndicator extension): "Verlauf …", "Letztes
// einfügen", "Einrichtung …", "Einstellungen …" and "Beenden". Each entry is the tray menu's own
// action object, so a window does exactly what the menu does. The application hands in the actions
// and says at start whether a tray host shows the menu; the settings window and the set-up window
// show the entries while none does. Main thread; one shared instance for the application, tests
// make their own.
class Fenstermenue : public QObject {
    Q_OBJECT
public:
    enum class Eintrag { verlauf, letztesEinfuegen, einrichtung, einstellungen, beenden };
    static constexpr std::array alle{Eintrag::verlauf, Eintrag::letztesEinfuegen, Eintrag::einrichtung,
                                     Eintrag::einstellungen, Eintrag::beenden};

    explicit Fenstermenue(QObject* parent = nullptr);
    ~Fenstermenue() override;

    static Fenstermenue& shared();

    // The menu's action of an entry; none until the application has set it.
    QAction* aktion(Eintrag eintrag) const;
    void setAktion(Eintrag eintrag, QAction* aktion);

    // True while no tray host shows the menu: the windows show the entries then.
    bool ohneInfobereich() const { return m_ohneInfobereich; }
    void setOhneInfobereich(bool ohne);
    // Whether a window shows `eintrag` now: no tray host and an action to run.
    bool zeigt(Eintrag eintrag) const { return m_ohneInfobereich && aktion(eintrag); }

    // Runs the entry's action as a click in a window does; false when it is not there.
    bool ausloesen(Eintrag eintrag) const;

Q_SIGNALS:
    void geaendert();

private:
    std::array<QPointer<QAction>, alle.size()> m_aktionen;
    bool m_ohneInfobereich = false;
};
