#include "kurzbefehle/linux/XcbTastenGreifer.h"

#include "grund/DiagnoseLog.h"
#include "kurzbefehle/linux/XTastensymbol.h"

#include <QChar>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
// The header names a struct member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <array>
#include <cstdlib>
#include <memory>

namespace {

struct FreiGeben {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbAntwort = std::unique_ptr<T, FreiGeben>;

constexpr quint8 badAccess = 10;

bool einerVon(xcb_keysym_t symbol, std::initializer_list<xcb_keysym_t> liste)
{
    for (xcb_keysym_t s : liste) {
        if (s == symbol)
            return true;
    }
    return false;
}

} // namespace

XcbTastenGreifer::XcbTastenGreifer(QObject* parent)
    : TastenGreifer(parent)
{
    auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = anwendung ? anwendung->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        DiagnoseLog::schreiben(
            QStringLiteral("Kurzbefehle: keine X11-Verbindung — globale Tastenkürzel nicht verfügbar"));
        return;
    }
    m_verbindung = x11->connection();
    m_wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_verbindung)).data->root;
    m_symbole = xcb_key_symbols_alloc(m_verbindung);
    modifikatorenLesen();
    belegungBeobachten();
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbTastenGreifer::~XcbTastenGreifer()
{
    if (!m_verbindung)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Griff& g : std::as_const(m_griffe)) {
        if (g.code != 0)
            abmelden(g.code, g.maske, m_numLock);
    }
    xcb_flush(m_verbindung);
    xcb_key_symbols_free(m_symbole);
}

void XcbTastenGreifer::belegungBeobachten()
{
    // Qt's connection uses the keyboard extension where the server has it, and such a client hears
    // of a new keymap (setxkbmap, a desktop switching the layout) only through the extension's
    // events: the server sends it no core MappingNotify then. The selection adds to Qt's own on
    // this connection and takes nothing from it. A connection that has not taken the extension up
    // is refused and gets the core event.
    const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(m_verbindung, &xcb_xkb_id);
    if (!xkb || !xkb->present)
        return;
    xcb_xkb_select_events_details_t einzelheiten{};
    einzelheiten.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    einzelheiten.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    const quint16 ereignisse = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const quint16 teile = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
    XcbAntwort<xcb_generic_error_t> fehler(xcb_request_check(
        m_verbindung, xcb_xkb_select_events_aux_checked(m_verbindung, XCB_XKB_ID_USE_CORE_KBD, ereignisse, 0, 0, teile,
                                                        teile, &einzelheiten)));
    if (!fehler)
        m_xkbEreignis = xkb->first_event;
}

void XcbTastenGreifer::modifikatorenLesen()
{
    m_numLock = XCB_MOD_MASK_2;
    m_alt = XCB_MOD_MASK_1;
    m_super = XCB_MOD_MASK_4;
    XcbAntwort<xcb_get_modifier_mapping_reply_t> antwort(
        xcb_get_modifier_mapping_reply(m_verbindung, xcb_get_modifier_mapping(m_verbindung), nullptr));
    if (!antwort)
        return;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(antwort.get());
    const int jeModifikator = antwort->keycodes_per_modifier;
    m_altGr = 0;
    // Rows 3..7 are Mod1..Mod5; which of them carries Num Lock, Alt, Super and AltGr depends on the
    // keymap.
    for (int reihe = 3; reihe < 8; ++reihe) {
        const auto maske = quint16(1u << reihe);
        for (int k = 0; k < jeModifikator; ++k) {
            const xcb_keycode_t code = codes[reihe * jeModifikator + k];
            if (code == 0)
                continue;
            for (int spalte = 0; spalte < 4; ++spalte) {
                const xcb_keysym_t symbol = xcb_key_symbols_get_keysym(m_symbole, code, spalte);
                if (symbol == XK_Num_Lock)
                    m_numLock = maske;
                else if (einerVon(symbol, {XK_Alt_L, XK_Alt_R}))
                    m_alt = maske;
                else if (einerVon(symbol, {XK_Super_L, XK_Super_R}))
                    m_super = maske;
                else if (einerVon(symbol, {XK_ISO_Level3_Shift, XK_Mode_switch}))
                    m_altGr |= maske;
            }
        }
    }
    // A keymap may put AltGr beside Alt; that modifier is Alt's then.
    m_altGr &= quint16(~(relevanteMaske() | XCB_MOD_MASK_LOCK | m_numLock));
}

quint16 XcbTastenGreifer::relevanteMaske() const
{
    return quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_alt | m_super);
}

std::optional<std::pair<xcb_keycode_t, quint16>> XcbTastenGreifer::uebersetzen(QKeyCombination kombination) const
{
    const std::uint32_t symbol = XTastensymbol::fuer(kombination.key());
    if (symbol == 0)
        return std::nullopt;
    XcbAntwort<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(m_symbole, symbol));
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL)
        return std::nullopt;
    const Qt::KeyboardModifiers mod = kombination.keyboardModifiers();
    quint16 maske = 0;
    if (mod & Qt::ShiftModifier)
        maske |= XCB_MOD_MASK_SHIFT;
    if (mod & Qt::ControlModifier)
        maske |= XCB_MOD_MASK_CONTROL;
    if (mod & Qt::AltModifier)
        maske |= m_alt;
    if (mod & Qt::MetaModifier)
        maske |= m_super;
    return std::pair{codes.get()[0], maske};
}

std::optional<std::pair<xcb_keycode_t, quint16>> XcbTastenGreifer::greifbar(QKeyCombination kombination) const
{
    const auto ziel = uebersetzen(kombination);
    if (!ziel || !macht(ziel->first, ziel->second, XTastensymbol::fuer(kombination.key())))
        return std::nullopt;
    return ziel;
}

bool XcbTastenGreifer::macht(xcb_keycode_t code, quint16 maske, std::uint32_t symbol) const
{
    // The first group's two levels as the core keymap holds them; a second level without a symbol
    // of its own is the first one (xcb gives a letter's capital itself). What AltGr or another
    // group makes lies beyond them, and no grab can ask for it: the grab would take the key without.
    const xcb_keysym_t erste = xcb_key_symbols_get_keysym(m_symbole, code, 0);
    xcb_keysym_t zweite = xcb_key_symbols_get_keysym(m_symbole, code, 1);
    if (zweite == XCB_NO_SYMBOL)
        zweite = erste;
    // A character is grabbed on the level Shift picks: "Ctrl+!" grabbed without Shift would take
    // Ctrl+1. Letters are named by their small symbol, with Shift too.
    if (symbol < 0x100) {
        const xcb_keysym_t ebene = (maske & XCB_MOD_MASK_SHIFT) ? zweite : erste;
        return (ebene < 0x100 ? xcb_keysym_t(QChar(char16_t(ebene)).toLower().unicode()) : ebene) == symbol;
    }
    // The other keys' second level is the same key under a modifier the core keymap does not name
    // (Print's Sys_Req with Alt, Pause's Break with Ctrl, Tab's ISO_Left_Tab with Shift): either
    // level is that key.
    return erste == symbol || zweite == symbol;
}

TastenGreifer::Ergebnis XcbTastenGreifer::anmelden(xcb_keycode_t code, quint16 maske)
{
    const std::array<quint16, 4> varianten{0, XCB_MOD_MASK_LOCK, m_numLock, quint16(XCB_MOD_MASK_LOCK | m_numLock)};
    std::array<xcb_void_cookie_t, 4> anfragen{};
    for (size_t i = 0; i < varianten.size(); ++i) {
        // owner_events false: the press reaches us through the root window even while one of our
        // own windows has the focus.
        anfragen[i] = xcb_grab_key_checked(m_verbindung, 0, m_wurzel, quint16(maske | varianten[i]), code,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool belegt = false;
    bool fehler = false;
    for (const xcb_void_cookie_t& anfrage : anfragen) {
        XcbAntwort<xcb_generic_error_t> f(xcb_request_check(m_verbindung, anfrage));
        if (!f)
            continue;
        if (f->error_code == badAccess)
            belegt = true;
        else
            fehler = true;
    }
    if (!belegt && !fehler)
        return Ergebnis::gegriffen;
    // Half a grab would still swallow the key in some lock states.
    abmelden(code, maske, m_numLock);
    xcb_flush(m_verbindung);
    return belegt ? Ergebnis::belegt : Ergebnis::nichtMoeglich;
}

void XcbTastenGreifer::abmelden(xcb_keycode_t code, quint16 maske, quint16 numLock)
{
    const std::array<quint16, 4> varianten{0, XCB_MOD_MASK_LOCK, numLock, quint16(XCB_MOD_MASK_LOCK | numLock)};
    for (quint16 v : varianten)
        xcb_ungrab_key(m_verbindung, code, m_wurzel, quint16(maske | v));
}

TastenGreifer::Ergebnis XcbTastenGreifer::greifen(QKeyCombination kombination)
{
    if (!m_verbindung)
        return Ergebnis::ohneAnzeige;
    const auto ziel = greifbar(kombination);
    if (!ziel)
        return Ergebnis::nichtMoeglich;
    const Ergebnis e = anmelden(ziel->first, ziel->second);
    if (e == Ergebnis::gegriffen)
        m_griffe.append(Griff{kombination, ziel->first, ziel->second});
    return e;
}

void XcbTastenGreifer::loslassen(QKeyCombination kombination)
{
    if (!m_verbindung)
        return;
    const qsizetype i = [&] {
        for (qsizetype k = 0; k < m_griffe.size(); ++k) {
            if (m_griffe.at(k).kombination == kombination)
                return k;
        }
        return qsizetype(-1);
    }();
    if (i < 0)
        return;
    const Griff g = m_griffe.takeAt(i);
    if (g.code == 0)
        return;
    // Two names may share one combination; the grab stays while one of them holds it.
    for (const Griff& andere : std::as_const(m_griffe)) {
        if (andere.code == g.code && andere.maske == g.maske)
            return;
    }
    abmelden(g.code, g.maske, m_numLock);
    xcb_flush(m_verbindung);
}

TastenGreifer::Abweichung XcbTastenGreifer::abweichung(QKeyCombination kombination, Tastendruck druck) const
{
    if (!m_verbindung)
        return Abweichung::keine;
    // The core modifiers; the bits above them hold the keyboard group, which no grab asks for.
    const auto zustand = quint16(druck.modifikatoren & 0xff);
    if (zustand & m_altGr)
        return Abweichung::mitAltGr;
    const auto ziel = uebersetzen(kombination);
    // No key to grab at all: the trial grab says so.
    if (!ziel)
        return Abweichung::keine;
    // The lock keys do not matter: every grab is taken with them too. Any other modifier does, a
    // grab without it never sees this press.
    const auto fremdeModifikatoren = quint16(zustand & ~(relevanteMaske() | XCB_MOD_MASK_LOCK | m_numLock));
    if (ziel->first != druck.code || ziel->second != (zustand & relevanteMaske()) || fremdeModifikatoren != 0)
        return Abweichung::andereTaste;
    return Abweichung::keine;
}

void XcbTastenGreifer::belegungNeuLesen()
{
    xcb_key_symbols_free(m_symbole);
    m_symbole = xcb_key_symbols_alloc(m_verbindung);
    neuZuordnen();
}

void XcbTastenGreifer::neuZuordnen()
{
    const quint16 numLockVorher = m_numLock;
    modifikatorenLesen();
    QList<Griff> neu;
    neu.reserve(m_griffe.size());
    bool gleich = m_numLock == numLockVorher;
    for (const Griff& g : std::as_const(m_griffe)) {
        const auto ziel = greifbar(g.kombination);
        const Griff n{g.kombination, ziel ? ziel->first : xcb_keycode_t(0), ziel ? ziel->second : quint16(0)};
        gleich = gleich && n.code == g.code && n.maske == g.maske;
        neu.append(n);
    }
    // The keyboard extension also tells of each switch from one keyboard to another, mostly with the
    // keymap as it was: the grabs stay untouched then.
    if (gleich)
        return;
    for (const Griff& g : std::as_const(m_griffe)) {
        if (g.code != 0)
            abmelden(g.code, g.maske, numLockVorher);
    }
    for (Griff& g : neu) {
        if (g.code != 0 && anmelden(g.code, g.maske) != Ergebnis::gegriffen)
            g = Griff{g.kombination};
    }
    m_griffe = std::move(neu);
    xcb_flush(m_verbindung);
}

bool XcbTastenGreifer::nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr*)
{
    if (typ != "xcb_generic_event_t")
        return false;
    auto* ereignis = static_cast<xcb_generic_event_t*>(nachricht);
    const quint8 art = ereignis->response_type & 0x7f;

    // Qt reads its own keymap from these events as well.
    if (m_xkbEreignis != 0 && art == m_xkbEreignis) {
        // The extension's events share one code; the byte after it tells them apart.
        const quint8 xkbArt = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(ereignis)->xkbType;
        if (xkbArt == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbArt == XCB_XKB_MAP_NOTIFY)
            belegungNeuLesen();
        return false;
    }
    if (art == XCB_MAPPING_NOTIFY) {
        const auto* m = reinterpret_cast<const xcb_mapping_notify_event_t*>(ereignis);
        if (m->request == XCB_MAPPING_KEYBOARD || m->request == XCB_MAPPING_MODIFIER)
            belegungNeuLesen();
        return false;
    }
    if (art != XCB_KEY_PRESS && art != XCB_KEY_RELEASE)
        return false;
    auto* taste = reinterpret_cast<xcb_key_press_event_t*>(ereignis);
    if (taste->event != m_wurzel)
        return false;

    if (art == XCB_KEY_RELEASE) {
        if (taste->detail == m_unten)
            m_unten = 0;
        m_losgelassenCode = taste->detail;
        m_losgelassenZeit = taste->time;
        return true;
    }

    const quint16 maske = taste->state & relevanteMaske();
    for (const Griff& g : std::as_const(m_griffe)) {
        if (g.code != taste->detail || g.maske != maske)
            continue;
        const bool wiederholung =
            m_unten == taste->detail || (m_losgelassenCode == taste->detail && m_losgelassenZeit == taste->time);
        m_unten = taste->detail;
        if (!wiederholung)
            Q_EMIT gedrueckt(g.kombination);
        return true;
    }
    return false;
}

#include "moc_XcbTastenGreifer.cpp"
