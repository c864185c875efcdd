#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

#include <xcb/xcb.h>

// Small blocking helpers for one xcb connection. Each call is one round trip to the X server (never
// to another client); a failed request gives none.
namespace XcbWerkzeug {

xcb_atom_t atom(xcb_connection_t* verbindung, const QByteArray& name, bool nurVorhandene = false);
// Several atoms, asked together: one round trip for all. In the order of `namen`.
QList<xcb_atom_t> atome(xcb_connection_t* verbindung, const QList<QByteArray>& namen);
QString atomName(xcb_connection_t* verbindung, xcb_atom_t atom);

// The whole value of a window property of any type; none when it is missing.
struct Eigenschaft {
    xcb_atom_t typ = XCB_ATOM_NONE;
    quint8 format = 8;
    QByteArray daten;
};
std::optional<Eigenschaft> eigenschaft(xcb_connection_t* verbindung, xcb_window_t fenster, xcb_atom_t name);
// Several properties of one window, asked together: one round trip unless a value is larger than a
// slice. In the order of `namen`.
QList<std::optional<Eigenschaft>> eigenschaften(xcb_connection_t* verbindung, xcb_window_t fenster,
                                                const QList<xcb_atom_t>& namen);
// A value read as text (STRING or UTF8_STRING); none when missing or empty.
std::optional<QString> alsText(const std::optional<Eigenschaft>& e);
// A value's first 32-bit number (CARDINAL, WINDOW); none when missing.
std::optional<quint32> alsZahl(const std::optional<Eigenschaft>& e);
// A property read as text (STRING or UTF8_STRING); none when missing or empty.
std::optional<QString> text(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name);
// The first 32-bit value of a property (CARDINAL, WINDOW); none when missing.
std::optional<quint32> zahl(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name);

xcb_window_t wurzel(xcb_connection_t* verbindung);

// Whether the server names the process of a client (the X-Resource extension, version 1.2 or later).
bool prozesseLesbar(xcb_connection_t* verbindung);
// The process of the local client that made `fenster`, by the X-Resource extension; none for a client
// over TCP or from another machine, a window gone, or a server without the extension (ask
// `prozesseLesbar` first).
std::optional<qint32> prozessVon(xcb_connection_t* verbindung, xcb_window_t fenster);
// Whether two windows were made by one X client: the server hands each client its own range of ids.
bool einKlient(xcb_connection_t* verbindung, xcb_window_t a, xcb_window_t b);

} // namespace XcbWerkzeug
