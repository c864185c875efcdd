#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <xcb/xcb.h>

// Small blocking helpers for one xcb connection. Each call is one round trip to the X server (never
// to another client); a failed request gives none.
namespace XcbWerkzeug {

xcb_atom_t atom(xcb_connection_t* verbindung, const QByteArray& name, bool nurVorhandene = false);
QString atomName(xcb_connection_t* verbindung, xcb_atom_t atom);

// The whole value of a window property of any type; none when it is missing.
struct Eigenschaft {
    xcb_atom_t typ = XCB_ATOM_NONE;
    quint8 format = 8;
    QByteArray daten;
};
std::optional<Eigenschaft> eigenschaft(xcb_connection_t* verbindung, xcb_window_t fenster, xcb_atom_t name);
// A property read as text (STRING or UTF8_STRING); none when missing or empty.
std::optional<QString> text(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name);
// The first 32-bit value of a property (CARDINAL, WINDOW); none when missing.
std::optional<quint32> zahl(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name);

xcb_window_t wurzel(xcb_connection_t* verbindung);

} // namespace XcbWerkzeug
