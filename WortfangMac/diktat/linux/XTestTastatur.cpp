#include "diktat/linux/XTestTastatur.h"

#include "diktat/linux/XcbXkb.h"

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

    // This connection is its own: it takes the keyboard extension up before it asks for its events.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(m_verbindung, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    const XcbAntwort<xcb_xkb_use_extension_reply_t> nutzung(
        xcb_xkb_use_extension_reply(m_verbindung, xcb_xkb_use_extension(m_verbindung, 1, 0), nullptr));
    if (!nutzung || !nutzung->supported)
        return;
    m_xkbEreignis = XkbBelegung::aenderungenWaehlen(m_verbindung, false);
    m_xkb = m_xkbEreignis != 0;
}

XTestTastatur::~XTestTastatur()
{
    if (m_symbole)
        xcb_key_symbols_free(m_symbole);
    xcb_disconnect(m_verbindung);
}

std::optional<xcb_keycode_t> XTestTastatur::code(quint32 keysym, int gruppe, quint16 maske) const
{
    const std::optional<XkbBelegung::Treffer> treffer = m_belegung.tastenFuer(keysym, gruppe, maske);
    if (!treffer || treffer->codes.isEmpty())
        return std::nullopt;
    return treffer->codes.first();
}

xcb_void_cookie_t XTestTastatur::senden(quint8 art, xcb_keycode_t code)
{
    return xcb_test_fake_input_checked(m_verbindung, art, code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
}

XTestTastatur::Lage XTestTastatur::lage()
{
    Lage ergebnis;
    // The questions go out together: one wait for all answers.
    const xcb_query_keymap_cookie_t tastenFrage = xcb_query_keymap(m_verbindung);
    const xcb_get_modifier_mapping_cookie_t belegungFrage = xcb_get_modifier_mapping(m_verbindung);
    std::optional<xcb_xkb_get_state_cookie_t> gruppenFrage;
    if (m_xkb)
        gruppenFrage = xcb_xkb_get_state(m_verbindung, XCB_XKB_ID_USE_CORE_KBD);
    ++m_rundreisen;
    const XcbAntwort<xcb_query_keymap_reply_t> tasten(xcb_query_keymap_reply(m_verbindung, tastenFrage, nullptr));
    const XcbAntwort<xcb_get_modifier_mapping_reply_t> belegung(
        xcb_get_modifier_mapping_reply(m_verbindung, belegungFrage, nullptr));
    if (gruppenFrage) {
        const XcbAntwort<xcb_xkb_get_state_reply_t> zustand(
            xcb_xkb_get_state_reply(m_verbindung, *gruppenFrage, nullptr));
        if (zustand)
            ergebnis.gruppe = zustand->group;
    }
    if (tasten && belegung) {
        const auto unten = [&tasten](xcb_keycode_t c) { return (tasten->keys[c / 8] & (1 << (c % 8))) != 0; };
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(belegung.get());
        const int anzahl = xcb_get_modifier_mapping_keycodes_length(belegung.get());
        for (int i = 0; i < anzahl; ++i) {
            const xcb_keycode_t c = codes[i];
            if (c != 0 && unten(c) && !ergebnis.umschalter.contains(c))
                ergebnis.umschalter.append(c);
        }
    }
    return ergebnis;
}

void XTestTastatur::belegungAuffrischen()
{
    // The answers above came after every event the server sent before them: a change of the map
    // made before this keystroke is read by now.
    while (xcb_generic_event_t* ereignis = xcb_poll_for_event(m_verbindung)) {
        const quint8 art = ereignis->response_type & 0x7f;
        if (art == XCB_MAPPING_NOTIFY || (m_xkb && art == m_xkbEreignis))
            m_belegungVeraltet = true;
        std::free(ereignis);
    }
    if (!m_belegungVeraltet)
        return;
    m_belegungVeraltet = false;
    xcb_key_symbols_free(m_symbole);
    m_symbole = xcb_key_symbols_alloc(m_verbindung);
    ++m_rundreisen;
    m_belegung = XkbBelegung::lesen(m_verbindung, m_symbole);
}

bool XTestTastatur::tasteGehalten(const QList<quint32>& codes)
{
    if (codes.isEmpty() || !m_bereit || xcb_connection_has_error(m_verbindung))
        return false;
    ++m_rundreisen;
    const XcbAntwort<xcb_query_keymap_reply_t> tasten(
        xcb_query_keymap_reply(m_verbindung, xcb_query_keymap(m_verbindung), nullptr));
    if (!tasten)
        return false;
    for (const quint32 c : codes) {
        if (c < 256 && (tasten->keys[c / 8] & (1 << (c % 8))) != 0)
            return true;
    }
    return false;
}

bool XTestTastatur::druecken(Taste taste, bool terminal)
{
    if (!m_bereit || xcb_connection_has_error(m_verbindung))
        return false;
    const Lage jetzt = lage();
    belegungAuffrischen();

    // Modifiers first, the key last; each key as the active group makes its symbol. A symbol no key
    // makes (a "v" on a Russian map alone) sends nothing: another key would type something else.
    QList<xcb_keycode_t> folge;
    switch (taste) {
    case Taste::einfuegen:
    case Taste::kopieren: {
        const auto maske = quint16(XCB_MOD_MASK_CONTROL | (terminal ? XCB_MOD_MASK_SHIFT : 0));
        const std::optional<xcb_keycode_t> strg = code(tasteStrg, jetzt.gruppe, 0);
        const std::optional<xcb_keycode_t> umschalt = code(tasteUmschalt, jetzt.gruppe, 0);
        const std::optional<xcb_keycode_t> buchstabe =
            code(taste == Taste::einfuegen ? tasteV : tasteC, jetzt.gruppe, maske);
        if (!strg || !buchstabe || (terminal && !umschalt))
            return false;
        folge.append(*strg);
        if (terminal)
            folge.append(*umschalt);
        folge.append(*buchstabe);
        break;
    }
    case Taste::eingabe: {
        const std::optional<xcb_keycode_t> eingabe = code(tasteEingabe, jetzt.gruppe, 0);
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
    for (const xcb_keycode_t c : jetzt.umschalter)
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
