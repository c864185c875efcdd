/*
 * Keeps a snapshot of the keyboard map and answers which symbol a key gives in a group under given
 * modifiers, and which keys give a wanted symbol. `lesen` fills it from the XKB extension, or from
 * the core map when XKB gives no answer, and both paths build the same tables of types and keys.
 * `symbol` is the one place that evaluates these tables; `tasten` tries it on each key code, and
 * `tastenFuer` repeats that over the other groups. The snapshot does not follow later changes:
 * `aenderungenWaehlen` subscribes to the events that tell a caller to read again.
 */
#include "diktat/linux/XkbBelegung.h"

#include "diktat/linux/XTastensymbol.h"

#include "diktat/linux/XcbXkb.h"

#include <xcb/xcb_keysyms.h>

#include <algorithm>

namespace {

// How a key brings a group beyond its own into range (the top bits of its group info).
constexpr quint8 klemmen = 0x40;
// With neither of the two values set, the group wraps round by the number of groups the key has.
constexpr quint8 umleiten = 0x80;

} // namespace

// Returns the number of the extension's first event, by which a caller recognises XKB events, or 0
// when there will be none. The server refuses XKB requests from a client that has not sent
// UseExtension on this connection; then 0 comes back here, and `lesen` falls back to the core map.
quint8 XkbBelegung::aenderungenWaehlen(xcb_connection_t* verbindung, bool gruppenwechsel)
{
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(verbindung, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return 0;
    // The `affect` fields say which details the request changes, the others what they are set to.
    // Map changes have no fields here: their parts are passed as arguments of the request itself.
    xcb_xkb_select_events_details_t einzelheiten{};
    einzelheiten.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    einzelheiten.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    auto ereignisse = quint16(XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY);
    if (gruppenwechsel) {
        einzelheiten.affectState = XCB_XKB_STATE_PART_GROUP_STATE;
        einzelheiten.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
        ereignisse |= XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    }
    const quint16 teile = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    // The checked form waits for the server's verdict, so a refusal shows up here and not later in
    // the event queue.
    const XcbAntwort<xcb_generic_error_t> fehler(
        xcb_request_check(verbindung, xcb_xkb_select_events_aux_checked(verbindung, XCB_XKB_ID_USE_CORE_KBD, ereignisse,
                                                                        0, 0, teile, teile, &einzelheiten)));
    return fehler ? 0 : xkb->first_event;
}

XkbBelegung XkbBelegung::lesen(xcb_connection_t* verbindung, _XCBKeySymbols* symbole)
{
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(verbindung, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return ausKernbelegung(verbindung, symbole);
    const xcb_setup_t* setup = xcb_get_setup(verbindung);
    const xcb_keycode_t erster = setup->min_keycode;
    // Both ends of the range count: codes 8 to 255 make 248 keys.
    const auto anzahl = quint8(setup->max_keycode - setup->min_keycode + 1);
    XcbAntwort<xcb_xkb_get_map_reply_t> antwort(xcb_xkb_get_map_reply(
        verbindung,
        xcb_xkb_get_map(verbindung, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS, 0,
                        0, 0, erster, anzahl, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        nullptr));
    if (!antwort)
        return ausKernbelegung(verbindung, symbole);
    xcb_xkb_get_map_map_t karte{};
    // The counts from the reply are needed to find where each part starts. `karte` only points
    // into the memory of `antwort`, which therefore has to live until both loops are done.
    xcb_xkb_get_map_map_unpack(xcb_xkb_get_map_map(antwort.get()), antwort->nTypes, antwort->nKeySyms,
                               antwort->nKeyActions, antwort->totalActions, antwort->totalKeyBehaviors,
                               antwort->virtualMods, antwort->totalKeyExplicit, antwort->totalModMapKeys,
                               antwort->totalVModMapKeys, antwort->present, &karte);

    XkbBelegung b;
    // The key code that index 0 of `m_tasten` stands for; `symbol` subtracts it from each code.
    b.m_erster = antwort->firstKeySym;
    for (auto typen = xcb_xkb_get_map_map_types_rtrn_iterator(antwort.get(), &karte); typen.rem > 0;
         xcb_xkb_key_type_next(&typen)) {
        Typ typ;
        typ.maske = typen.data->mods_mask;
        const xcb_xkb_kt_map_entry_t* eintraege = xcb_xkb_key_type_map(typen.data);
        const int zahl = xcb_xkb_key_type_map_length(typen.data);
        // An entry whose virtual modifiers are bound to none is not in force.
        for (int i = 0; i < zahl; ++i) {
            if (eintraege[i].active)
                typ.ebenen.append({eintraege[i].mods_mask, eintraege[i].level});
        }
        b.m_typen.append(typ);
    }
    // Keys without symbols are appended as well. Skipping one would shift all later keys away from
    // their codes.
    for (auto tasten = xcb_xkb_get_map_map_syms_rtrn_iterator(antwort.get(), &karte); tasten.rem > 0;
         xcb_xkb_key_sym_map_next(&tasten)) {
        Taste taste;
        std::copy(std::begin(tasten.data->kt_index), std::end(tasten.data->kt_index), taste.typ.begin());
        taste.gruppenInfo = tasten.data->groupInfo;
        taste.breite = tasten.data->width;
        const xcb_keysym_t* s = xcb_xkb_key_sym_map_syms(tasten.data);
        const int zahl = xcb_xkb_key_sym_map_syms_length(tasten.data);
        // The symbols lie group after group, each group taking `breite` places.
        taste.symbole = QList<xcb_keysym_t>(s, s + zahl);
        // The low four bits hold the key's own number of groups; the largest over all keys bounds
        // the search in `tastenFuer`.
        b.m_gruppen = std::max(b.m_gruppen, int(taste.gruppenInfo & 0x0f));
        b.m_tasten.append(taste);
    }
    return b;
}

// Builds the tables by hand with one group and two levels, so that `symbol` needs no second path.
// The only type looks at Shift alone: other modifiers do not change the level.
XkbBelegung XkbBelegung::ausKernbelegung(xcb_connection_t* verbindung, _XCBKeySymbols* symbole)
{
    XkbBelegung b;
    const xcb_setup_t* setup = xcb_get_setup(verbindung);
    b.m_erster = setup->min_keycode;
    b.m_typen.append(Typ{XCB_MOD_MASK_SHIFT, {{quint8(XCB_MOD_MASK_SHIFT), quint8(1)}}});
    for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
        // A second level without a symbol of its own is the first one (xcb gives a letter's
        // capital itself).
        const xcb_keysym_t erste = xcb_key_symbols_get_keysym(symbole, xcb_keycode_t(code), 0);
        xcb_keysym_t zweite = xcb_key_symbols_get_keysym(symbole, xcb_keycode_t(code), 1);
        if (zweite == XCB_NO_SYMBOL)
            zweite = erste;
        // Group info 1 means one group that wraps, so a request for any group lands in the first.
        // The empty index list points to type 0, the Shift type made above.
        b.m_tasten.append(Taste{{}, 1, 2, {erste, zweite}});
    }
    return b;
}

// A keysym that stands for a character is compared by that character, so different keysyms for one
// character find the same keys. One without a character must match exactly, or be the key's first
// level.
QList<xcb_keycode_t> XkbBelegung::tasten(xcb_keysym_t keysym, int gruppe, quint16 maske) const
{
    const char32_t gesucht = XTastensymbol::zeichen(keysym);
    QList<xcb_keycode_t> codes;
    // Counted as an int, because an 8-bit key code would wrap from 255 to 0 and the loop could not
    // end there.
    for (int c = ersterCode(); c <= letzterCode(); ++c) {
        const auto code = xcb_keycode_t(c);
        const xcb_keysym_t erzeugt = symbol(code, gruppe, maske);
        // The other keys' further level is the same key under a modifier (Print's Sys_Req with Alt,
        // Pause's Break with Ctrl, Tab's ISO_Left_Tab with Shift, F1's console switch with
        // Ctrl+Alt): its first level is that key too.
        const bool macht = gesucht != 0 ? XTastensymbol::zeichen(erzeugt) == gesucht
                                        : erzeugt == keysym || symbol(code, gruppe, 0) == keysym;
        if (macht)
            codes.append(code);
    }
    return codes;
}

// The flag in the result is true when the keys give the symbol in `gruppe` itself, and false when
// the keyboard would first have to be in another group.
std::optional<XkbBelegung::Treffer> XkbBelegung::tastenFuer(xcb_keysym_t keysym, int gruppe, quint16 maske) const
{
    if (QList<xcb_keycode_t> codes = tasten(keysym, gruppe, maske); !codes.isEmpty())
        return Treffer{codes, true};
    // The first other group in the map's order. Its key types something else here.
    for (int g = 0; g < gruppen(); ++g) {
        if (g == gruppe)
            continue;
        if (QList<xcb_keycode_t> codes = tasten(keysym, g, maske); !codes.isEmpty())
            return Treffer{codes, false};
    }
    return std::nullopt;
}

// Finds the symbol in three steps: bring the group into the key's range, let the key's type turn
// the modifiers into a level, then look up that place. XCB_NO_SYMBOL means the key gives nothing
// there.
xcb_keysym_t XkbBelegung::symbol(xcb_keycode_t code, int gruppe, quint16 maske) const
{
    if (code < m_erster || code - m_erster >= m_tasten.size())
        return XCB_NO_SYMBOL;
    const Taste& taste = m_tasten.at(code - m_erster);
    const int eigene = taste.gruppenInfo & 0x0f;
    if (eigene == 0 || taste.breite == 0)
        return XCB_NO_SYMBOL;
    int g = std::max(gruppe, 0);
    // For a key with two groups asked for group 2, clamping gives group 1 and wrapping gives group
    // 0. Redirecting takes the target from bits 4 and 5: info 0x92 leads to group 1, while 0xb2
    // names group 3, which the key lacks, and so leads to 0.
    if (g >= eigene) {
        if ((taste.gruppenInfo & 0xc0) == klemmen)
            g = eigene - 1;
        else if ((taste.gruppenInfo & 0xc0) == umleiten)
            g = (taste.gruppenInfo >> 4 & 0x03) < eigene ? taste.gruppenInfo >> 4 & 0x03 : 0;
        else
            g %= eigene;
    }
    int ebene = 0;
    if (taste.typ.at(g) < m_typen.size()) {
        const Typ& typ = m_typen.at(taste.typ.at(g));
        for (const auto& [mods, stufe] : typ.ebenen) {
            // Modifiers outside the type's mask are dropped, the rest must match exactly. With
            // mask 0x03 and an entry for 0x01, modifiers 0x11 give that entry's level; 0x03
            // matches nothing and stays at level 0.
            if ((maske & typ.maske) == mods) {
                ebene = stufe;
                break;
            }
        }
    }
    // A type can have more levels than the key has symbols. Without this check the index would run
    // into the next group's symbols.
    if (ebene >= taste.breite)
        return XCB_NO_SYMBOL;
    // With a width of 2, group 1 and level 1 give index 3.
    return taste.symbole.value(g * taste.breite + ebene, XCB_NO_SYMBOL);
}
