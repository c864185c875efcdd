#pragma once

#include "einstellungen/EinstellungsUmgebung.h"

#include <QWidget>

class FenstermenueLeiste;
class QScrollArea;
class QTabWidget;

// The content of every settings window: the six tabs "Diktat", "Erkennung", "Politur", "Modi",
// "Wortschatz" and "Über" on the palette's ground and ink, 560 × 620 whichever tab shows; the window
// can be made larger (the tabs scroll) but not smaller. Holds no state of its own: each tab reads and writes its
// settings and follows its objects. Which tab shows is not stored. Main thread; made anew with each window.
class MacEinstellungenFenster : public QWidget {
    Q_OBJECT
public:
    static constexpr int breite = 560;
    static constexpr int hoehe = 620;

    // The application's objects, with the desktop's dialogs.
    explicit MacEinstellungenFenster(QWidget* parent = nullptr);
    // The given ones (tests); missing dialogs are the desktop's.
    explicit MacEinstellungenFenster(EinstellungsUmgebung umgebung, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    // The tray menu's entries, shown while no tray host shows the menu.
    FenstermenueLeiste* menue() const { return m_menue; }

    // Puts a new settings view into `fenster`, sizes the window to it, and lets Escape and Ctrl+W
    // close the window.
    static MacEinstellungenFenster* einbetten(QWidget* fenster);
    static MacEinstellungenFenster* einbetten(QWidget* fenster, EinstellungsUmgebung umgebung);
    // Shows a window, centred on the screen once its frame is known, and brings it to the front.
    static void zentriertZeigen(QWidget* fenster);
    static void nachVorn(QWidget* fenster);

protected:
    // Tab and Shift+Tab also bring the whole section of the new control into view (its header and
    // the footnotes under its card), as far as the page shows it.
    bool focusNextPrevChild(bool weiter) override;

private:
    QTabWidget* m_tabs;
    FenstermenueLeiste* m_menue = nullptr;
};
