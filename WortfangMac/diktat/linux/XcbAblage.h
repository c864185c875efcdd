#pragma once

#include "diktat/Ablage.h"

#include <xcb/xcb.h>

class QSocketNotifier;

// The CLIPBOARD selection of the X server. Writes go through QClipboard (Qt then serves the
// targets to other programs); reads run on worker threads through `XcbAblageLesung`; the change
// count follows the selection-owner notifications of the XFixes extension on an own connection.
// Main thread. Without an X server the count follows this process's own writes only.
class XcbAblage final : public Ablage {
    Q_OBJECT
public:
    explicit XcbAblage(QObject* eltern = nullptr);
    ~XcbAblage() override;

    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt) override;
    bool eigenerInhaltAbgeholt() const override { return m_abgeholt; }
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;
    std::optional<AblageElement> eigenerInhalt() override;

private:
    void ereignisseLesen();

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    quint8 m_xfixesBasis = 0;
    bool m_beobachtet = false;
    QSocketNotifier* m_melder = nullptr;
    quint64 m_zaehler = 0;
    quint64 m_generation = 0;
    bool m_abgeholt = false;
    // The content written last and the change count that made this process its owner.
    std::optional<AblageElement> m_eigener;
    quint64 m_eigenerStand = 0;
};
