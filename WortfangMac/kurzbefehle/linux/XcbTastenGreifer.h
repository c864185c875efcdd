#pragma once

#include "diktat/linux/XkbBelegung.h"
#include "kurzbefehle/TastenGreifer.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// Global key combinations on X11: a passive grab (XGrabKey) on the root window for each key that
// makes a combination, four times over so that Caps Lock and Num Lock do not matter; a BadAccess
// answer means another client holds the combination.
//
// A combination is held as pressed in the keyboard's active group (layout): on every key that makes
// its key symbol there with the combination's modifiers alone. A group that cannot make the symbol
// at all (Ctrl+Alt+D while the Russian layout of "ru,us" is active) holds it on the key that makes
// it in the first other group that can, as desktops do with shortcuts on non-Latin layouts. A grab
// cannot tell groups apart (nor does its press say the group), so the grabs follow the active
// group: each switch moves them, and a key that makes another symbol there is let go. One whose
// symbol takes AltGr or other modifiers in every group ("Ctrl+@" with the German layout) is
// `nichtMoeglich`. A new keyboard map (setxkbmap, a desktop loading another layout) moves each
// combination too; one the new map cannot make lets its keys go and is taken again once a map makes
// it (`standGeaendert`).
//
// Uses the application's own xcb connection (Qt's xcb platform) and takes its key events, keymap
// changes and group switches in a native event filter. Without that connection every grab is
// `ohneAnzeige` (said once in the log). Main thread.
class XcbTastenGreifer final : public TastenGreifer, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbTastenGreifer(QObject* parent = nullptr);
    ~XcbTastenGreifer() override;

    Ergebnis greifen(QKeyCombination kombination) override;
    void loslassen(QKeyCombination kombination) override;
    Abweichung abweichung(QKeyCombination kombination, Tastendruck druck) const override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

    // The keys held now for all combinations, by key code: while one is down its grab is active.
    QList<quint32> tastencodes() const;

private:
    // The keys that make a combination in a group, and whether they make it there themselves or
    // stand in for another group's.
    struct Ziel {
        QList<xcb_keycode_t> codes;
        quint16 maske = 0;
        bool direkt = true;
    };
    // A combination taken by the caller, with the keys grabbed for it now (none while it is not
    // held).
    struct Griff {
        QKeyCombination kombination;
        Ziel ziel;
        Ergebnis stand = Ergebnis::nichtMoeglich;
    };

    void modifikatorenLesen();
    quint16 maskeVon(QKeyCombination kombination) const;
    std::optional<Ziel> ziel(QKeyCombination kombination, int gruppe) const;
    void einnehmen(Griff& griff);
    void freigeben(Griff& griff, quint16 numLock);
    bool haeltSonst(xcb_keycode_t code, quint16 maske, const Griff* ausser) const;
    Ergebnis anmelden(xcb_keycode_t code, quint16 maske);
    void abmelden(xcb_keycode_t code, quint16 maske, quint16 numLock);
    void belegungBeobachten();
    void gruppeLesen();
    void belegungNeuLesen();
    void neuZuordnen(quint16 numLockVorher);
    bool tasteGedrueckt(const xcb_key_press_event_t& taste);
    quint16 relevanteMaske() const;

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_wurzel = 0;
    _XCBKeySymbols* m_symbole = nullptr;
    XkbBelegung m_belegung;
    // The keyboard's active group.
    int m_gruppe = 0;
    // The event code of the keyboard extension, 0 while its events are not ours to read.
    quint8 m_xkbEreignis = 0;
    quint16 m_numLock = XCB_MOD_MASK_2;
    quint16 m_alt = XCB_MOD_MASK_1;
    quint16 m_super = XCB_MOD_MASK_4;
    // The modifiers of AltGr (ISO_Level3_Shift) and Mode_switch: a key pressed with them makes
    // another symbol, which a grab cannot ask for.
    quint16 m_altGr = XCB_MOD_MASK_5;
    QList<Griff> m_griffe;
    // The key of the press that fired, until it is released; repeats of it fire nothing.
    xcb_keycode_t m_unten = 0;
    // Without detectable auto-repeat X sends release and press with one time stamp for each repeat.
    xcb_keycode_t m_losgelassenCode = 0;
    xcb_timestamp_t m_losgelassenZeit = 0;
};
