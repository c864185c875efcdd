#include "kurzbefehle/linux/XcbTastenGreifer.h"

#include "diktat/linux/XTastensymbol.h"
#include "diktat/linux/XcbXkb.h"
#include "grund/DiagnoseLog.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <array>

namespace {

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
    m_belegung = XkbBelegung::lesen(m_verbindung, m_symbole);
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
        for (xcb_keycode_t code : g.ziel.codes)
            abmelden(code, g.ziel.maske, m_numLock);
    }
    xcb_flush(m_verbindung);
    xcb_key_symbols_free(m_symbole);
}

void XcbTastenGreifer::belegungBeobachten()
{
    // Qt's connection uses the keyboard extension where the server has it, and such a client hears
    // of a new keymap (setxkbmap, a desktop switching the layout) only through the extension's
    // events: the server sends it no core MappingNotify then. A switch of the active group (the
    // layout a desktop picks among several of one map) is the state's. The selection adds to Qt's
    // own on this connection and takes nothing from it. A connection that has not taken the
    // extension up is refused and gets the core event.
    m_xkbEreignis = XkbBelegung::aenderungenWaehlen(m_verbindung, true);
    gruppeLesen();
}

void XcbTastenGreifer::gruppeLesen()
{
    if (m_xkbEreignis == 0)
        return;
    XcbAntwort<xcb_xkb_get_state_reply_t> zustand(
        xcb_xkb_get_state_reply(m_verbindung, xcb_xkb_get_state(m_verbindung, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    if (zustand)
        m_gruppe = zustand->group;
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

quint16 XcbTastenGreifer::maskeVon(QKeyCombination kombination) const
{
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
    return maske;
}

std::optional<XcbTastenGreifer::Ziel> XcbTastenGreifer::ziel(QKeyCombination kombination, int gruppe) const
{
    const std::uint32_t symbol = XTastensymbol::fuer(kombination.key());
    if (symbol == 0)
        return std::nullopt;
    const quint16 maske = maskeVon(kombination);
    // A key that stands in for another group's symbol types something else here, which no shortcut of
    // this group can be then.
    const std::optional<XkbBelegung::Treffer> treffer = m_belegung.tastenFuer(symbol, gruppe, maske);
    if (!treffer)
        return std::nullopt;
    return Ziel{treffer->codes, maske, treffer->direkt};
}

bool XcbTastenGreifer::haeltSonst(xcb_keycode_t code, quint16 maske, const Griff* ausser) const
{
    for (const Griff& g : m_griffe) {
        if (&g != ausser && g.ziel.maske == maske && g.ziel.codes.contains(code))
            return true;
    }
    return false;
}

void XcbTastenGreifer::einnehmen(Griff& griff)
{
    griff.ziel.codes.clear();
    const std::optional<Ziel> z = ziel(griff.kombination, m_gruppe);
    if (!z) {
        griff.stand = Ergebnis::nichtMoeglich;
        return;
    }
    QList<xcb_keycode_t> neu;
    Ergebnis e = Ergebnis::gegriffen;
    for (xcb_keycode_t code : z->codes) {
        // Two names may share one combination, and two combinations one key.
        if (haeltSonst(code, z->maske, &griff))
            continue;
        e = anmelden(code, z->maske);
        if (e != Ergebnis::gegriffen)
            break;
        neu.append(code);
    }
    if (e != Ergebnis::gegriffen) {
        // Held on some of its keys only, it would answer there and fail on the others.
        for (xcb_keycode_t code : std::as_const(neu))
            abmelden(code, z->maske, m_numLock);
        griff.stand = e;
        return;
    }
    griff.ziel = *z;
    griff.stand = Ergebnis::gegriffen;
}

void XcbTastenGreifer::freigeben(Griff& griff, quint16 numLock)
{
    for (xcb_keycode_t code : std::as_const(griff.ziel.codes)) {
        if (!haeltSonst(code, griff.ziel.maske, &griff))
            abmelden(code, griff.ziel.maske, numLock);
    }
    griff.ziel.codes.clear();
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

QList<quint32> XcbTastenGreifer::tastencodes() const
{
    QList<quint32> codes;
    for (const Griff& g : m_griffe) {
        if (g.stand != Ergebnis::gegriffen)
            continue;
        for (const xcb_keycode_t code : g.ziel.codes) {
            if (!codes.contains(code))
                codes.append(code);
        }
    }
    return codes;
}

TastenGreifer::Ergebnis XcbTastenGreifer::greifen(QKeyCombination kombination)
{
    if (!m_verbindung)
        return Ergebnis::ohneAnzeige;
    Griff griff;
    griff.kombination = kombination;
    einnehmen(griff);
    m_griffe.append(griff);
    xcb_flush(m_verbindung);
    return griff.stand;
}

void XcbTastenGreifer::loslassen(QKeyCombination kombination)
{
    if (!m_verbindung)
        return;
    for (qsizetype i = 0; i < m_griffe.size(); ++i) {
        if (m_griffe.at(i).kombination != kombination)
            continue;
        Griff griff = m_griffe.takeAt(i);
        freigeben(griff, m_numLock);
        xcb_flush(m_verbindung);
        return;
    }
}

TastenGreifer::Abweichung XcbTastenGreifer::abweichung(QKeyCombination kombination, Tastendruck druck) const
{
    if (!m_verbindung)
        return Abweichung::keine;
    // The core modifiers; the two bits above them hold the keyboard group the press was made in.
    const auto zustand = quint16(druck.modifikatoren & 0xff);
    if (zustand & m_altGr)
        return Abweichung::mitAltGr;
    const std::optional<Ziel> z = ziel(kombination, int(druck.modifikatoren >> 13 & 0x03));
    // No key to grab at all: the trial grab says so.
    if (!z)
        return Abweichung::keine;
    // The lock keys do not matter: every grab is taken with them too. Any other modifier does, a
    // grab without it never sees this press.
    const auto fremdeModifikatoren = quint16(zustand & ~(relevanteMaske() | XCB_MOD_MASK_LOCK | m_numLock));
    if (druck.code > 0xff || !z->codes.contains(xcb_keycode_t(druck.code)) ||
        z->maske != (zustand & relevanteMaske()) || fremdeModifikatoren != 0)
        return Abweichung::andereTaste;
    return Abweichung::keine;
}

void XcbTastenGreifer::belegungNeuLesen()
{
    const quint16 numLockVorher = m_numLock;
    xcb_key_symbols_free(m_symbole);
    m_symbole = xcb_key_symbols_alloc(m_verbindung);
    modifikatorenLesen();
    m_belegung = XkbBelegung::lesen(m_verbindung, m_symbole);
    // A map with fewer groups brings the active one into its range.
    gruppeLesen();
    neuZuordnen(numLockVorher);
}

void XcbTastenGreifer::neuZuordnen(quint16 numLockVorher)
{
    // The keyboard extension also tells of each switch from one keyboard to another, mostly with the
    // keymap as it was: the grabs stay untouched then. One another program held is tried again.
    bool gleich = m_numLock == numLockVorher;
    QList<std::optional<Ziel>> ziele;
    for (const Griff& g : std::as_const(m_griffe)) {
        const std::optional<Ziel>& z = ziele.emplace_back(ziel(g.kombination, m_gruppe));
        gleich = gleich && (z ? g.stand == Ergebnis::gegriffen && g.ziel.codes == z->codes && g.ziel.maske == z->maske
                              : g.stand == Ergebnis::nichtMoeglich);
    }
    if (gleich) {
        // The same keys may make a combination in one group and stand in for another's in the next.
        for (qsizetype i = 0; i < m_griffe.size(); ++i)
            m_griffe[i].ziel.direkt = !ziele.at(i) || ziele.at(i)->direkt;
        return;
    }
    QList<Ergebnis> vorher;
    for (Griff& g : m_griffe) {
        vorher.append(g.stand);
        for (xcb_keycode_t code : std::as_const(g.ziel.codes))
            abmelden(code, g.ziel.maske, numLockVorher);
        g.ziel.codes.clear();
    }
    for (Griff& g : m_griffe)
        einnehmen(g);
    xcb_flush(m_verbindung);
    // Said once every grab has its place: a listener may take or let go of combinations.
    QList<std::pair<QKeyCombination, Ergebnis>> gewechselt;
    for (qsizetype i = 0; i < m_griffe.size(); ++i) {
        if (m_griffe.at(i).stand != vorher.at(i))
            gewechselt.append({m_griffe.at(i).kombination, m_griffe.at(i).stand});
    }
    for (const auto& [kombination, stand] : std::as_const(gewechselt))
        Q_EMIT standGeaendert(kombination, stand);
}

bool XcbTastenGreifer::tasteGedrueckt(const xcb_key_press_event_t& taste)
{
    // A grab's press carries the grab state, without the group: the grabs are those of the active
    // group, whose switch is read before any press made after it.
    const quint16 maske = taste.state & relevanteMaske();
    const Griff* treffer = nullptr;
    const Griff* ersatz = nullptr;
    for (const Griff& g : std::as_const(m_griffe)) {
        if (g.stand != Ergebnis::gegriffen || g.ziel.maske != maske || !g.ziel.codes.contains(taste.detail))
            continue;
        // What the key makes here wins over what it stands in for.
        if (g.ziel.direkt) {
            treffer = &g;
            break;
        }
        if (!ersatz)
            ersatz = &g;
    }
    if (!treffer)
        treffer = ersatz;
    if (!treffer)
        return false;
    const bool wiederholung =
        m_unten == taste.detail || (m_losgelassenCode == taste.detail && m_losgelassenZeit == taste.time);
    m_unten = taste.detail;
    if (!wiederholung)
        Q_EMIT gedrueckt(treffer->kombination);
    return true;
}

bool XcbTastenGreifer::nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr*)
{
    if (typ != "xcb_generic_event_t")
        return false;
    auto* ereignis = static_cast<xcb_generic_event_t*>(nachricht);
    const quint8 art = ereignis->response_type & 0x7f;

    // Qt reads its own keymap and keyboard state from these events as well.
    if (m_xkbEreignis != 0 && art == m_xkbEreignis) {
        // The extension's events share one code; the byte after it tells them apart.
        const quint8 xkbArt = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(ereignis)->xkbType;
        if (xkbArt == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbArt == XCB_XKB_MAP_NOTIFY) {
            belegungNeuLesen();
        } else if (xkbArt == XCB_XKB_STATE_NOTIFY) {
            const int gruppe = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(ereignis)->group;
            if (gruppe != m_gruppe) {
                m_gruppe = gruppe;
                neuZuordnen(m_numLock);
            }
        }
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
    return tasteGedrueckt(*taste);
}

#include "moc_XcbTastenGreifer.cpp"
