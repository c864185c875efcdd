#pragma once

#include <QObject>

class InstanzDienst;
class WortfangMacApp;

// The answer to the user reopening the running application. On Linux a reopen is a second start,
// which hands over to this copy over the session bus before it ends. Main thread.
class WortfangAppDelegate : public QObject {
    Q_OBJECT
public:
    explicit WortfangAppDelegate(WortfangMacApp& app, QObject* parent = nullptr);

    // Follows the hand-over of a second start and answers which window it brings up; installed once.
    void beobachten(InstanzDienst& dienst);
    // Shows the settings (or the onboarding) and answers false, whatever windows are visible: the
    // system's own reopen handling never runs.
    bool wiederOeffnen(bool sichtbareFenster);

private:
    WortfangMacApp& m_app;
    bool m_beobachtet = false;
};
