#pragma once

#include <QWidget>

// The settings window the application opens for its settings request and the tray's
// "Einstellungen …": the six tabs in a window whose object name holds "Settings", so the request's
// check finds it. One at a time; closing forgets it and the next request makes a new one with fresh
// tabs. Main thread.
class Einstellungsfenster : public QWidget {
    Q_OBJECT
public:
    explicit Einstellungsfenster(QWidget* parent = nullptr);
    ~Einstellungsfenster() override;

    static QString kennung() { return QStringLiteral("wortfang_Settings"); }

    // Brings the open window to the front, or makes and centres a new one.
    static Einstellungsfenster* zeigen();
    // The open window; none after it was closed.
    static Einstellungsfenster* offenes();
};
