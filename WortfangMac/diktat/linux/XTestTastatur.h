#pragma once

#include "diktat/Tastatur.h"

#include <QList>

#include <optional>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// Keystrokes through the XTest extension on an own X connection. Main thread. The hotkey that
// started a dictation may still be held (Alt of Alt+Space); its modifiers are released first, or
// the target would see Ctrl+Alt+V. A keystroke waits for the X server twice: once for the keys
// now down, once for the verdict on all its events together.
class XTestTastatur final : public Tastatur {
public:
    XTestTastatur();
    ~XTestTastatur() override;

    bool verfuegbar() const override { return m_bereit; }
    bool druecken(Taste taste, bool terminal) override;
    bool tasteGehalten() override;

    // How often this connection has waited for an answer of the X server so far.
    quint64 rundreisen() const { return m_rundreisen; }

private:
    std::optional<xcb_keycode_t> code(quint32 keysym);
    xcb_void_cookie_t senden(quint8 art, xcb_keycode_t code);
    // The keys now down, modifiers and others apart.
    struct Gedrueckt {
        QList<xcb_keycode_t> umschalter;
        bool andere = false;
    };
    Gedrueckt gedrueckt();

    xcb_connection_t* m_verbindung = nullptr;
    _XCBKeySymbols* m_symbole = nullptr;
    bool m_bereit = false;
    quint64 m_rundreisen = 0;
};
