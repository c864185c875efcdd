#pragma once

#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

// Another X client that holds one combination on the root window, as a launcher would: its own
// connection, so the server answers a grab of ours with BadAccess. Let go with the object.
class FremderClient {
public:
    // A key by its place on the keyboard, whatever the layout makes of it.
    struct Tastencode {
        xcb_keycode_t code;
    };

    // The first key that carries `symbol` in the core map.
    FremderClient(xcb_keysym_t symbol, quint16 maske)
        : m_verbindung(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_verbindung))
            return;
        xcb_key_symbols_t* symbole = xcb_key_symbols_alloc(m_verbindung);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbole, symbol);
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbole);
        halten(code, maske);
    }
    FremderClient(Tastencode taste, quint16 maske)
        : m_verbindung(xcb_connect(nullptr, nullptr))
    {
        if (!xcb_connection_has_error(m_verbindung))
            halten(taste.code, maske);
    }
    ~FremderClient() { xcb_disconnect(m_verbindung); }
    FremderClient(const FremderClient&) = delete;
    FremderClient& operator=(const FremderClient&) = delete;

    bool haelt() const { return m_gehalten; }

private:
    void halten(xcb_keycode_t code, quint16 maske)
    {
        if (code == 0)
            return;
        const xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_verbindung)).data->root;
        xcb_generic_error_t* fehler =
            xcb_request_check(m_verbindung, xcb_grab_key_checked(m_verbindung, 1, wurzel, maske, code,
                                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        m_gehalten = !fehler;
        std::free(fehler);
    }

    xcb_connection_t* m_verbindung;
    bool m_gehalten = false;
};
