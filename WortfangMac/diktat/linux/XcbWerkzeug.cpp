/*
 * Turns replies of the X server into Qt values: atoms, window properties, the root window and the
 * process behind a window. The property readers build on each other: a name becomes an atom, the
 * atom a raw value with its type and format, and `alsText` or `alsZahl` check and convert that
 * value. Nothing is kept between calls. A missing property, a refused request and a value of the
 * wrong format all come out as none, so a caller cannot tell them apart.
 */
#include "diktat/linux/XcbWerkzeug.h"

#include <xcb/res.h>

#include <cstdlib>
#include <cstring>

namespace XcbWerkzeug {

// With `nurVorhandene` the server creates nothing and answers XCB_ATOM_NONE for a name it does not
// know; a failed request gives the same result.
xcb_atom_t atom(xcb_connection_t* verbindung, const QByteArray& name, bool nurVorhandene)
{
    xcb_intern_atom_reply_t* antwort = xcb_intern_atom_reply(
        verbindung, xcb_intern_atom(verbindung, nurVorhandene, quint16(name.size()), name.constData()), nullptr);
    if (!antwort)
        return XCB_ATOM_NONE;
    const xcb_atom_t ergebnis = antwort->atom;
    std::free(antwort);
    return ergebnis;
}

QList<xcb_atom_t> atome(xcb_connection_t* verbindung, const QList<QByteArray>& namen)
{
    // All requests go out before the first reply is awaited, which is what makes this one round
    // trip; asking and reading in one loop would wait once per name.
    QList<xcb_intern_atom_cookie_t> fragen;
    for (const QByteArray& name : namen)
        fragen.append(xcb_intern_atom(verbindung, false, quint16(name.size()), name.constData()));
    QList<xcb_atom_t> ergebnis;
    for (const xcb_intern_atom_cookie_t frage : fragen) {
        xcb_intern_atom_reply_t* antwort = xcb_intern_atom_reply(verbindung, frage, nullptr);
        // A failed request still takes its place in the list, so callers may index the result by
        // the position of the name.
        ergebnis.append(antwort ? antwort->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(antwort);
    }
    return ergebnis;
}

QString atomName(xcb_connection_t* verbindung, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* antwort =
        xcb_get_atom_name_reply(verbindung, xcb_get_atom_name(verbindung, atom), nullptr);
    if (!antwort)
        return QString();
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(antwort), xcb_get_atom_name_name_length(antwort));
    std::free(antwort);
    return name;
}

// A property that exists with no content gives an `Eigenschaft` with empty `daten`, not none.
std::optional<Eigenschaft> eigenschaft(xcb_connection_t* verbindung, xcb_window_t fenster, xcb_atom_t name)
{
    if (name == XCB_ATOM_NONE || fenster == XCB_WINDOW_NONE)
        return std::nullopt;
    Eigenschaft e;
    quint32 versatz = 0;
    for (;;) {
        // Read in slices of 256 KiB until nothing is left.
        xcb_get_property_reply_t* antwort = xcb_get_property_reply(
            verbindung, xcb_get_property(verbindung, false, fenster, name, XCB_GET_PROPERTY_TYPE_ANY, versatz, 65536),
            nullptr);
        if (!antwort)
            return std::nullopt;
        // The server answers a missing property with a reply of type none, not with an error.
        if (antwort->type == XCB_ATOM_NONE) {
            std::free(antwort);
            return std::nullopt;
        }
        e.typ = antwort->type;
        e.format = antwort->format;
        const int laenge = xcb_get_property_value_length(antwort);
        e.daten.append(static_cast<const char*>(xcb_get_property_value(antwort)), laenge);
        const quint32 rest = antwort->bytes_after;
        std::free(antwort);
        // An empty slice ends the loop too, since the offset would no longer advance.
        if (rest == 0 || laenge == 0)
            break;
        // The protocol counts the offset in units of four bytes. A value of 300000 bytes gives
        // 262144 first, with 37856 left; the next read starts at offset 65536. A slice with more
        // behind it is full, so the division leaves no remainder.
        versatz += quint32(laenge) / 4;
    }
    return e;
}

QList<std::optional<Eigenschaft>> eigenschaften(xcb_connection_t* verbindung, xcb_window_t fenster,
                                                const QList<xcb_atom_t>& namen)
{
    // An entry without a request stands for a name or window that cannot be asked, so that index i
    // means the same in `fragen`, `namen` and the result.
    QList<std::optional<xcb_get_property_cookie_t>> fragen;
    for (const xcb_atom_t name : namen) {
        if (name == XCB_ATOM_NONE || fenster == XCB_WINDOW_NONE)
            fragen.append(std::nullopt);
        else
            fragen.append(xcb_get_property(verbindung, false, fenster, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 65536));
    }
    QList<std::optional<Eigenschaft>> ergebnis;
    for (qsizetype i = 0; i < fragen.size(); ++i) {
        xcb_get_property_reply_t* antwort =
            fragen.at(i) ? xcb_get_property_reply(verbindung, *fragen.at(i), nullptr) : nullptr;
        if (!antwort || antwort->type == XCB_ATOM_NONE) {
            ergebnis.append(std::nullopt);
        } else if (antwort->bytes_after > 0) {
            // Larger than one slice: read whole on its own.
            ergebnis.append(eigenschaft(verbindung, fenster, namen.at(i)));
        } else {
            ergebnis.append(Eigenschaft{antwort->type, antwort->format,
                                        QByteArray(static_cast<const char*>(xcb_get_property_value(antwort)),
                                                   xcb_get_property_value_length(antwort))});
        }
        std::free(antwort);
    }
    return ergebnis;
}

// Looks the name up without creating it: an unknown one becomes XCB_ATOM_NONE, for which
// `eigenschaft` returns none without asking the server.
std::optional<QString> text(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name)
{
    return alsText(eigenschaft(verbindung, fenster, atom(verbindung, name, true)));
}

std::optional<quint32> zahl(xcb_connection_t* verbindung, xcb_window_t fenster, const QByteArray& name)
{
    return alsZahl(eigenschaft(verbindung, fenster, atom(verbindung, name, true)));
}

std::optional<QString> alsText(const std::optional<Eigenschaft>& e)
{
    if (!e || e->format != 8 || e->daten.isEmpty())
        return std::nullopt;
    QByteArray daten = e->daten;
    // Some clients store the closing zero byte with the text, so "ab\0" reads as "ab". A value
    // made of zero bytes alone ends up empty and counts as none.
    while (daten.endsWith('\0'))
        daten.chop(1);
    // Only STRING is Latin-1 by the X conventions; every other type is read as UTF-8.
    const QString ergebnis = e->typ == XCB_ATOM_STRING ? QString::fromLatin1(daten) : QString::fromUtf8(daten);
    if (ergebnis.isEmpty())
        return std::nullopt;
    return ergebnis;
}

std::optional<quint32> alsZahl(const std::optional<Eigenschaft>& e)
{
    if (!e || e->format != 32 || e->daten.size() < 4)
        return std::nullopt;
    quint32 wert = 0;
    // Copied because the byte array promises no alignment for a 32-bit read. The server already
    // sends format 32 in this client's byte order.
    std::memcpy(&wert, e->daten.constData(), 4);
    return wert;
}

xcb_window_t wurzel(xcb_connection_t* verbindung)
{
    const xcb_setup_t* aufbau = xcb_get_setup(verbindung);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(aufbau);
    // The root of the first screen in the setup, or none when the setup lists no screen.
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

bool prozesseLesbar(xcb_connection_t* verbindung)
{
    if (xcb_connection_has_error(verbindung))
        return false;
    // This reply belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(verbindung, &xcb_res_id);
    if (!res || !res->present)
        return false;
    // Client ids came with version 1.2.
    xcb_res_query_version_reply_t* v = xcb_res_query_version_reply(
        verbindung, xcb_res_query_version(verbindung, XCB_RES_MAJOR_VERSION, XCB_RES_MINOR_VERSION), nullptr);
    // Compared by major number first: 1.1 is too old, 1.2 and 2.0 are enough.
    const bool lesbar = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
    std::free(v);
    return lesbar;
}

std::optional<qint32> prozessVon(xcb_connection_t* verbindung, xcb_window_t fenster)
{
    if (fenster == XCB_WINDOW_NONE || xcb_connection_has_error(verbindung))
        return std::nullopt;
    // Any resource id names its client here, so the window's own id serves and the client's base
    // need not be known.
    const xcb_res_client_id_spec_t frage{fenster, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_reply_t* antwort =
        xcb_res_query_client_ids_reply(verbindung, xcb_res_query_client_ids(verbindung, 1, &frage), nullptr);
    if (!antwort)
        return std::nullopt;
    std::optional<qint32> pid;
    for (xcb_res_client_id_value_iterator_t it = xcb_res_query_client_ids_ids_iterator(antwort); it.rem;
         xcb_res_client_id_value_next(&it)) {
        // The length is in bytes, and a process id takes four; a shorter entry has no value to
        // read.
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
            pid = qint32(*xcb_res_client_id_value_value(it.data));
    }
    std::free(antwort);
    if (pid && *pid <= 0)
        return std::nullopt;
    return pid;
}

// Compares ids without asking the server, so it also works for a window that is already gone. With
// a mask of 0x001fffff, 0x02400007 and 0x02400010 both reduce to 0x02400000 and match, while
// 0x02600001 does not. Two missing windows never match, though their bits are equal.
bool einKlient(xcb_connection_t* verbindung, xcb_window_t a, xcb_window_t b)
{
    const quint32 eigene = xcb_get_setup(verbindung)->resource_id_mask;
    return a != XCB_WINDOW_NONE && b != XCB_WINDOW_NONE && (a & ~eigene) == (b & ~eigene);
}

} // namespace XcbWerkzeug
