#pragma once

#include "kurzbefehle/TastenGreifer.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>
#include <optional>
#include <utility>

#include <xcb/xcb.h>

struct _XCBKeySymbols;

// Global key combinations on X11: a passive grab (XGrabKey) on the root window for each
// combination, four times over so that Caps Lock and Num Lock do not matter; a BadAccess answer
// means another client holds the combination. A combination is grabbed only where its key makes
// the combination's key symbol with the grabbed modifiers; one whose symbol takes AltGr, another
// group or other modifiers ("Ctrl+@" with the German layout) is `nichtMoeglich`, at every grab and
// after a change of the keymap. A change of the keymap (setxkbmap, a desktop switching the layout)
// moves each held combination to the key that makes it now; one the new keymap cannot make lets its
// key go and is taken again once a keymap makes it. Uses the application's own xcb connection (Qt's
// xcb platform) and takes its key events and keymap changes in a native event filter. Without that
// connection every grab is `ohneAnzeige` (said once in the log). Main thread.
class XcbTastenGreifer final : public TastenGreifer, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbTastenGreifer(QObject* parent = nullptr);
    ~XcbTastenGreifer() override;

    Ergebnis greifen(QKeyCombination kombination) override;
    void loslassen(QKeyCombination kombination) override;
    Abweichung abweichung(QKeyCombination kombination, Tastendruck druck) const override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

private:
    // A combination held for the caller; `code` 0 while the keymap does not let it be grabbed.
    struct Griff {
        QKeyCombination kombination;
        xcb_keycode_t code = 0;
        quint16 maske = 0;
    };

    void modifikatorenLesen();
    std::optional<std::pair<xcb_keycode_t, quint16>> uebersetzen(QKeyCombination kombination) const;
    // `uebersetzen`, kept only where a press of that key with those modifiers makes the symbol.
    std::optional<std::pair<xcb_keycode_t, quint16>> greifbar(QKeyCombination kombination) const;
    bool macht(xcb_keycode_t code, quint16 maske, std::uint32_t symbol) const;
    Ergebnis anmelden(xcb_keycode_t code, quint16 maske);
    void abmelden(xcb_keycode_t code, quint16 maske, quint16 numLock);
    void belegungBeobachten();
    void belegungNeuLesen();
    void neuZuordnen();
    quint16 relevanteMaske() const;

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_wurzel = 0;
    _XCBKeySymbols* m_symbole = nullptr;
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
