#pragma once

#include "diktat/Ablage.h"
#include "grund/Abbruch.h"

#include <functional>

#include <xcb/xcb.h>

// One read of a selection (the CLIPBOARD unless another is named) on an own X connection and window, made and used on
// one worker thread. Each target is asked for with ConvertSelection and read back from a property, large data through
// the INCR protocol. A wait ends when the owner answers, when `aufgeben` is cancelled, or after 5 s without an answer
// at the latest.
class XcbAblageLesung final : public AblageLesung {
public:
    explicit XcbAblageLesung(Abbruch aufgeben, const QByteArray& auswahl = QByteArrayLiteral("CLIPBOARD"));
    ~XcbAblageLesung() override;

    std::optional<QStringList> typen() override;
    std::optional<QByteArray> daten(const QString& typ) override;

    // How many reads are open in this process now, on any thread.
    static int offen();

private:
    std::optional<QByteArray> umwandeln(xcb_atom_t ziel, xcb_atom_t* typ);
    // Waits for an event that `passt`; it is freed by the caller.
    xcb_generic_event_t* warten(const std::function<bool(xcb_generic_event_t*)>& passt);
    std::optional<QByteArray> inkrementellLesen();

    Abbruch m_aufgeben;
    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    xcb_atom_t m_eigenschaft = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    std::optional<QStringList> m_typen;
    bool m_bereit = false;
};
