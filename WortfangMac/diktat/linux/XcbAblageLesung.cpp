/*
 * Fetches the content of an X selection over a connection and a window of its own, so its events
 * do not mix with those of other connections. `typen` asks the owner for TARGETS and turns the
 * atoms into names; `daten` asks for one named form. Both go through `umwandeln`, which has the
 * owner put the value into one property of the window and hands over to `inkrementellLesen` when
 * it comes in pieces. All conversions share that property, so they must run one after the other.
 */
#include "diktat/linux/XcbAblageLesung.h"

#include "diktat/linux/XcbWerkzeug.h"

#include <QElapsedTimer>

#include <atomic>

#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

// Bounds one call of `warten`, not a whole read: an incremental transfer starts a new span for
// each piece.
constexpr int hoechstensMs = 5000;

// Atomic because reads run on worker threads and each object counts itself in and out.
std::atomic<int> offeneLesungen{0};

// The whole value of the property, which is deleted with the read (for an incremental transfer
// that asks the owner for the next piece); none on failure.
xcb_get_property_reply_t* wegnehmen(xcb_connection_t* verbindung, xcb_window_t fenster, xcb_atom_t eigenschaft)
{
    // The length counts units of four bytes: 0x1fffffff of them are 2147483644 bytes, which still
    // fits a signed int. The server deletes the property only when the read reaches its end.
    return xcb_get_property_reply(
        verbindung, xcb_get_property(verbindung, true, fenster, eigenschaft, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff),
        nullptr);
}

} // namespace

XcbAblageLesung::XcbAblageLesung(Abbruch aufgeben, const QByteArray& auswahl)
    : m_aufgeben(std::move(aufgeben))
    , m_verbindung(xcb_connect(nullptr, nullptr))
{
    // Counted before the early return, because the destructor counts down for a failed connection
    // too.
    ++offeneLesungen;
    if (xcb_connection_has_error(m_verbindung))
        return;
    m_fenster = xcb_generate_id(m_verbindung);
    const quint32 maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_verbindung, XCB_COPY_FROM_PARENT, m_fenster, XcbWerkzeug::wurzel(m_verbindung), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &maske);
    m_auswahl = XcbWerkzeug::atom(m_verbindung, auswahl);
    m_eigenschaft = XcbWerkzeug::atom(m_verbindung, "WORTFANG_AUSWAHL");
    m_incr = XcbWerkzeug::atom(m_verbindung, "INCR");
    m_bereit = m_auswahl != XCB_ATOM_NONE && m_eigenschaft != XCB_ATOM_NONE;
}

XcbAblageLesung::~XcbAblageLesung()
{
    if (m_fenster != XCB_WINDOW_NONE)
        xcb_destroy_window(m_verbindung, m_fenster);
    // Needed after a failed connect as well: `xcb_connect` returns an object that must be released
    // even then.
    xcb_disconnect(m_verbindung);
    --offeneLesungen;
}

int XcbAblageLesung::offen()
{
    return offeneLesungen.load();
}

// Hands the first event that `passt` accepts to the caller, who must free it; events before it are
// dropped. Null means given up, timed out or connection lost.
xcb_generic_event_t* XcbAblageLesung::warten(const std::function<bool(xcb_generic_event_t*)>& passt)
{
    QElapsedTimer uhr;
    uhr.start();
    const int fd = xcb_get_file_descriptor(m_verbindung);
    while (!m_aufgeben.abgebrochen() && uhr.elapsed() < hoechstensMs && !xcb_connection_has_error(m_verbindung)) {
        // The queue is emptied before sleeping, since xcb may already have read events off the
        // socket, and `poll` would not wake for those.
        while (xcb_generic_event_t* ereignis = xcb_poll_for_event(m_verbindung)) {
            if (passt(ereignis))
                return ereignis;
            std::free(ereignis);
        }
        // The short sleep lets a request to give up be noticed after about 20 ms even when the
        // server stays silent.
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 20);
    }
    return nullptr;
}

std::optional<QByteArray> XcbAblageLesung::inkrementellLesen()
{
    QByteArray alles;
    for (;;) {
        xcb_generic_event_t* neu = warten([this](xcb_generic_event_t* e) {
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
            // Our own deletes are notified too, with another state. The notification for the INCR
            // marker came before the selection's answer, so `umwandeln` has already dropped it.
            return p->window == m_fenster && p->atom == m_eigenschaft && p->state == XCB_PROPERTY_NEW_VALUE;
        });
        if (!neu)
            return std::nullopt;
        std::free(neu);
        xcb_get_property_reply_t* stueck = wegnehmen(m_verbindung, m_fenster, m_eigenschaft);
        if (!stueck)
            return std::nullopt;
        const int laenge = xcb_get_property_value_length(stueck);
        alles.append(static_cast<const char*>(xcb_get_property_value(stueck)), laenge);
        std::free(stueck);
        // A piece of length zero ends the transfer. Pieces of 100, 40 and 0 bytes give 140 bytes.
        if (laenge == 0)
            return alles;
    }
}

std::optional<QByteArray> XcbAblageLesung::umwandeln(xcb_atom_t ziel, xcb_atom_t* typ)
{
    // Clears what an abandoned conversion may have left in the shared property.
    xcb_delete_property(m_verbindung, m_fenster, m_eigenschaft);
    xcb_convert_selection(m_verbindung, m_fenster, m_auswahl, ziel, m_eigenschaft, XCB_CURRENT_TIME);
    xcb_flush(m_verbindung);

    xcb_generic_event_t* antwort = warten([this](xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        return reinterpret_cast<xcb_selection_notify_event_t*>(e)->requestor == m_fenster;
    });
    if (!antwort)
        return std::nullopt;
    const xcb_atom_t eigenschaft = reinterpret_cast<xcb_selection_notify_event_t*>(antwort)->property;
    std::free(antwort);
    if (eigenschaft == XCB_ATOM_NONE)
        return std::nullopt; // refused

    xcb_get_property_reply_t* wert = wegnehmen(m_verbindung, m_fenster, m_eigenschaft);
    if (!wert)
        return std::nullopt;
    if (typ)
        *typ = wert->type;
    if (wert->type == m_incr) {
        // The delete of the read above asks the owner for the first piece.
        std::free(wert);
        xcb_flush(m_verbindung);
        return inkrementellLesen();
    }
    QByteArray daten(static_cast<const char*>(xcb_get_property_value(wert)), xcb_get_property_value_length(wert));
    std::free(wert);
    return daten;
}

std::optional<QStringList> XcbAblageLesung::typen()
{
    // Only a successful answer is kept, so a failed query can be repeated, while a later owner
    // change does not alter the list.
    if (m_typen)
        return m_typen;
    if (!m_bereit)
        return std::nullopt;
    xcb_get_selection_owner_reply_t* besitzer =
        xcb_get_selection_owner_reply(m_verbindung, xcb_get_selection_owner(m_verbindung, m_auswahl), nullptr);
    if (!besitzer)
        return std::nullopt;
    const xcb_window_t eigner = besitzer->owner;
    std::free(besitzer);
    // No owner is a valid, empty answer, unlike the failures, which give no list.
    if (eigner == XCB_WINDOW_NONE) {
        m_typen = QStringList();
        return m_typen;
    }

    const std::optional<QByteArray> roh = umwandeln(XcbWerkzeug::atom(m_verbindung, "TARGETS"), nullptr);
    if (!roh)
        return std::nullopt;
    // Each atom takes four bytes: 12 bytes name three forms, and an incomplete rest is ignored.
    const int anzahl = int(roh->size() / 4);
    QList<xcb_get_atom_name_cookie_t> fragen;
    for (int i = 0; i < anzahl; ++i) {
        xcb_atom_t a = 0;
        std::memcpy(&a, roh->constData() + i * 4, 4);
        // All questions go out before the first answer is awaited, so the names do not cost a
        // round trip each.
        fragen.append(xcb_get_atom_name(m_verbindung, a));
    }
    QStringList namen;
    for (const xcb_get_atom_name_cookie_t& frage : fragen) {
        xcb_get_atom_name_reply_t* name = xcb_get_atom_name_reply(m_verbindung, frage, nullptr);
        if (!name)
            continue;
        const QString n = QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name));
        std::free(name);
        if (!n.isEmpty() && !namen.contains(n))
            namen.append(n);
    }
    m_typen = namen;
    return m_typen;
}

std::optional<QByteArray> XcbAblageLesung::daten(const QString& typ)
{
    if (!m_bereit || typ.isEmpty())
        return std::nullopt;
    const xcb_atom_t ziel = XcbWerkzeug::atom(m_verbindung, typ.toLatin1(), true);
    if (ziel == XCB_ATOM_NONE)
        return std::nullopt;
    return umwandeln(ziel, nullptr);
}
