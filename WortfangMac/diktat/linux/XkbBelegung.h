#pragma once

#include <QList>
#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// The keyboard map as the X server holds it: which key symbol a key makes in each group (layout) of
// the map with a given set of modifiers. Read whole through the keyboard extension, with the key
// types that say which modifiers pick which level; a server without the extension gives its core
// map, one group whose second level Shift picks. A value, read anew after every change of the map.
// The one rule for which key makes a symbol: the global shortcuts grab by it, the keystrokes the
// program sends (Ctrl+V, Return, Ctrl+C) press by it.
class XkbBelegung {
public:
    // The keys found for a symbol, and whether they make it in the active group themselves or stand
    // in for another group's.
    struct Treffer {
        QList<xcb_keycode_t> codes;
        bool direkt = true;
    };

    // `symbole`: the core map, used only without the keyboard extension.
    static XkbBelegung lesen(xcb_connection_t* verbindung, _XCBKeySymbols* symbole);
    // Asks the server to tell `verbindung` of every new map, and with `gruppenwechsel` of every
    // switch of the active group, through the keyboard extension's events; their type, or 0 where
    // the server has no extension or refuses (the connection gets the core MappingNotify then). A
    // client of the extension hears of a new map only this way.
    static quint8 aenderungenWaehlen(xcb_connection_t* verbindung, bool gruppenwechsel);

    // The groups of the map: 1 to 4.
    int gruppen() const { return m_gruppen; }
    xcb_keycode_t ersterCode() const { return m_erster; }
    xcb_keycode_t letzterCode() const { return xcb_keycode_t(m_erster + m_tasten.size() - 1); }
    // The symbol `code` makes in `gruppe` with the core modifiers `maske` (Lock and Num Lock left
    // out by the caller); 0 for none. A group beyond the key's own is brought into range as the key
    // says (wrapped, clamped or redirected), as the server does.
    xcb_keysym_t symbol(xcb_keycode_t code, int gruppe, quint16 maske) const;
    // The keys that make `keysym` in `gruppe` as pressed with `maske` alone: a character on the
    // level the modifiers pick (with Shift a letter's capital, which names it too; "!" never on the
    // 1 without Shift), another key on that level or its first. What AltGr makes is on no such
    // level: a grab would take its key without AltGr.
    QList<xcb_keycode_t> tasten(xcb_keysym_t keysym, int gruppe, quint16 maske) const;
    // The keys that make `keysym` with `maske` while `gruppe` is the active group: its own keys for
    // it; where that group cannot make the symbol at all (Ctrl+V while the Russian layout of "ru,us"
    // is active), the keys that make it in the first other group that can, as desktops and
    // programs take a shortcut on a non-Latin layout. None where no group makes it.
    std::optional<Treffer> tastenFuer(xcb_keysym_t keysym, int gruppe, quint16 maske) const;

private:
    // Which modifiers a key type looks at, and the level each of their combinations picks (none
    // listed: the first).
    struct Typ {
        quint8 maske = 0;
        QList<std::pair<quint8, quint8>> ebenen;
    };
    struct Taste {
        std::array<quint8, 4> typ{};
        quint8 gruppenInfo = 0;
        quint8 breite = 0;
        QList<xcb_keysym_t> symbole;
    };

    static XkbBelegung ausKernbelegung(xcb_connection_t* verbindung, _XCBKeySymbols* symbole);

    QList<Typ> m_typen;
    QList<Taste> m_tasten;
    xcb_keycode_t m_erster = 8;
    int m_gruppen = 1;
};
