#pragma once

#include "diktat/Tastatur.h"
#include "diktat/linux/XkbBelegung.h"

#include <QList>

#include <optional>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// Keystrokes through the XTest extension on an own X connection. Main thread. The hotkey that
// started a dictation may still be held (Alt of Alt+Space); its modifiers are released first, or
// the target would see Ctrl+Alt+V. A keystroke waits for the X server twice: once for the keys
// now down and the keyboard's active group, once for the verdict on all its events together.
//
// Each key is the one that makes its symbol in the active group of the current keyboard map, as the
// target reads it (the keymap model of `XkbBelegung`): with Dvorak active, "v" lies elsewhere than
// with US. The map is read on the first keystroke and again after the server said it changed.
class XTestTastatur final : public Tastatur {
public:
    XTestTastatur();
    ~XTestTastatur() override;

    bool verfuegbar() const override { return m_bereit; }
    bool druecken(Taste taste, bool terminal) override;
    bool tasteGehalten(const QList<quint32>& codes) override;

    // How often this connection has waited for an answer of the X server so far.
    quint64 rundreisen() const { return m_rundreisen; }

private:
    // The modifier keys now down and the active group.
    struct Lage {
        QList<xcb_keycode_t> umschalter;
        int gruppe = 0;
    };
    Lage lage();
    // Reads the map again when the server reported a change since the last read.
    void belegungAuffrischen();
    std::optional<xcb_keycode_t> code(quint32 keysym, int gruppe, quint16 maske) const;
    xcb_void_cookie_t senden(quint8 art, xcb_keycode_t code);

    xcb_connection_t* m_verbindung = nullptr;
    _XCBKeySymbols* m_symbole = nullptr;
    bool m_bereit = false;
    // The keyboard extension's events and state, where the server has it.
    quint8 m_xkbEreignis = 0;
    bool m_xkb = false;
    XkbBelegung m_belegung;
    bool m_belegungVeraltet = true;
    quint64 m_rundreisen = 0;
};
