#pragma once

#include <QWidget>

// The settings window the application opens itself when no other settings window came up for a
// request (and at start when no tray host shows the icon): the six settings tabs in a window of its
// own. Main thread.
class EigenesEinstellungsfenster : public QWidget {
    Q_OBJECT
public:
    explicit EigenesEinstellungsfenster(QWidget* parent = nullptr);
    ~EigenesEinstellungsfenster() override;

    static QString kennung() { return QStringLiteral("wortfang_Settings_rueckweg"); }

    // Brings the open window to the front, or makes a new one (with one log line), centred on the
    // screen. Closing the window forgets it, so the next request makes a new one.
    static EigenesEinstellungsfenster* zeigen();
    // The open window; none after it was closed.
    static EigenesEinstellungsfenster* offenes();
};
