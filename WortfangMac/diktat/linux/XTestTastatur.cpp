#include "diktat/linux/XTestTastatur.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

// From X11/keysymdef.h.
constexpr quint32 tasteV = 0x0076;
constexpr quint32 tasteC = 0x0063;
constexpr quint32 tasteEingabe = 0xff0d;
constexpr quint32 tasteStrg = 0xffe3;
constexpr quint32 tasteUmschalt = 0xffe1;

} // namespace

XTestTastatur::XTestTastatur()
    : m_verbindung(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_verbindung))
        return;
    const xcb_query_extension_reply_t* test = xcb_get_extension_data(m_verbindung, &xcb_test_id);
    if (!test || !test->present)
        return;
    m_symbole = xcb_key_symbols_alloc(m_verbindung);
    m_bereit = m_symbole != nullptr;
}

XTestTastatur::~XTestTastatur()
{
    if (m_symbole)
        xcb_key_symbols_free(m_symbole);
    xcb_disconnect(m_verbindung);
}

std::optional<xcb_keycode_t> XTestTastatur::code(quint32 keysym)
{
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbole, keysym);
    if (!codes)
        return std::nullopt;
    const xcb_keycode_t erster = codes[0];
    std::free(codes);
    if (erster == XCB_NO_SYMBOL)
        return std::nullopt;
    return erster;
}

xcb_void_cookie_t XTestTastatur::senden(quint8 art, xcb_keycode_t code)
{
    return xcb_test_fake_input_checked(m_verbindung, art, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

XTestTastatur::Gedrueckt XTestTastatur::gedrueckt()
{
    Gedrueckt ergebnis;
    // Both questions go out together: one wait for the two answers.
    const xcb_query_keymap_cookie_t tastenFrage = xcb_query_keymap(m_verbindung);
    const xcb_get_modifier_mapping_cookie_t belegungFrage = xcb_get_modifier_mapping(m_verbindung);
    ++m_rundreisen;
    xcb_query_keymap_reply_t* tasten = xcb_query_keymap_reply(m_verbindung, tastenFrage, nullptr);
    xcb_get_modifier_mapping_reply_t* belegung = xcb_get_modifier_mapping_reply(m_verbindung, belegungFrage, nullptr);
    if (tasten && belegung) {
        const auto unten = [tasten](xcb_keycode_t c) { return (tasten->keys[c / 8] & (1 << (c % 8))) != 0; };
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(belegung);
        const int anzahl = xcb_get_modifier_mapping_keycodes_length(belegung);
        QList<xcb_keycode_t> alleUmschalter;
        for (int i = 0; i < anzahl; ++i) {
            const xcb_keycode_t c = codes[i];
            if (c == 0)
                continue;
            alleUmschalter.append(c);
            if (unten(c) && !ergebnis.umschalter.contains(c))
                ergebnis.umschalter.append(c);
        }
        for (int c = 8; c < 256 && !ergebnis.andere; ++c)
            ergebnis.andere = unten(xcb_keycode_t(c)) && !alleUmschalter.contains(xcb_keycode_t(c));
    }
    std::free(tasten);
    std::free(belegung);
    return ergebnis;
}

bool XTestTastatur::tasteGehalten()
{
    if (!m_bereit || xcb_connection_has_error(m_verbindung))
        return false;
    return gedrueckt().andere;
}

bool XTestTastatur::druecken(Taste taste, bool terminal)
{
    if (!m_bereit || xcb_connection_has_error(m_verbindung))
        return false;

    QList<xcb_keycode_t> folge; // modifiers first, the key last
    switch (taste) {
    case Taste::einfuegen:
    case Taste::kopieren: {
        const std::optional<xcb_keycode_t> strg = code(tasteStrg);
        const std::optional<xcb_keycode_t> buchstabe = code(taste == Taste::einfuegen ? tasteV : tasteC);
        const std::optional<xcb_keycode_t> umschalt = code(tasteUmschalt);
        if (!strg || !buchstabe || (terminal && !umschalt))
            return false;
        folge.append(*strg);
        if (terminal)
            folge.append(*umschalt);
        folge.append(*buchstabe);
        break;
    }
    case Taste::eingabe: {
        const std::optional<xcb_keycode_t> eingabe = code(tasteEingabe);
        if (!eingabe)
            return false;
        folge.append(*eingabe);
        break;
    }
    }

    // Every event is sent at once and checked together: the first check waits for the server to
    // have handled them all, the others find their verdict already there. A refused event still
    // makes the keystroke fail.
    QList<xcb_void_cookie_t> gesendet;
    for (const xcb_keycode_t c : gedrueckt().umschalter)
        gesendet.append(senden(XCB_KEY_RELEASE, c));
    const qsizetype losgelassen = gesendet.size();
    for (const xcb_keycode_t c : folge)
        gesendet.append(senden(XCB_KEY_PRESS, c));
    for (auto it = folge.crbegin(); it != folge.crend(); ++it)
        gesendet.append(senden(XCB_KEY_RELEASE, *it));
    xcb_flush(m_verbindung);
    ++m_rundreisen;
    bool gut = true;
    for (qsizetype i = 0; i < gesendet.size(); ++i) {
        if (xcb_generic_error_t* fehler = xcb_request_check(m_verbindung, gesendet.at(i))) {
            std::free(fehler);
            // Releasing a held modifier that the server refused does not stop the keystroke.
            gut = gut && i < losgelassen;
        }
    }
    return gut && !xcb_connection_has_error(m_verbindung);
}
