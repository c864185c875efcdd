#include "diktat/linux/XcbAblage.h"

#include "diktat/linux/WortfangMimeDaten.h"
#include "diktat/linux/XcbAblageLesung.h"
#include "diktat/linux/XcbWerkzeug.h"
#include "grund/DiagnoseLog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xfixes.h>

#include <cstdlib>

XcbAblage::XcbAblage(QObject* eltern)
    : Ablage(eltern)
    , m_verbindung(xcb_connect(nullptr, nullptr))
{
    if (xcb_connection_has_error(m_verbindung))
        return;
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(m_verbindung, &xcb_xfixes_id);
    if (!xfixes || !xfixes->present)
        return;
    xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
        m_verbindung, xcb_xfixes_query_version(m_verbindung, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
        nullptr);
    if (!version)
        return;
    std::free(version);
    m_xfixesBasis = xfixes->first_event;
    m_auswahl = XcbWerkzeug::atom(m_verbindung, "CLIPBOARD");
    m_fenster = xcb_generate_id(m_verbindung);
    xcb_create_window(m_verbindung, XCB_COPY_FROM_PARENT, m_fenster, XcbWerkzeug::wurzel(m_verbindung), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_xfixes_select_selection_input(m_verbindung, m_fenster, m_auswahl,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(m_verbindung);
    m_beobachtet = true;
    m_melder = new QSocketNotifier(xcb_get_file_descriptor(m_verbindung), QSocketNotifier::Read, this);
    connect(m_melder, &QSocketNotifier::activated, this, &XcbAblage::ereignisseLesen);
}

XcbAblage::~XcbAblage()
{
    delete m_melder;
    xcb_disconnect(m_verbindung);
}

void XcbAblage::ereignisseLesen()
{
    while (xcb_generic_event_t* ereignis = xcb_poll_for_event(m_verbindung)) {
        if ((ereignis->response_type & 0x7f) == m_xfixesBasis + XCB_XFIXES_SELECTION_NOTIFY)
            ++m_zaehler;
        std::free(ereignis);
    }
}

quint64 XcbAblage::aenderungen()
{
    if (!m_beobachtet || xcb_connection_has_error(m_verbindung))
        return m_zaehler;
    // A round trip: every owner change the server made before it has been reported to us by then.
    std::free(xcb_get_selection_owner_reply(m_verbindung, xcb_get_selection_owner(m_verbindung, m_auswahl), nullptr));
    ereignisseLesen();
    return m_zaehler;
}

void XcbAblage::schreiben(const AblageElement& inhalt)
{
    auto* daten = new WortfangMimeDaten(inhalt);
    const quint64 meine = ++m_generation;
    m_abgeholt = false;
    QPointer<XcbAblage> selbst(this);
    daten->beiTextAbruf = [selbst, meine] {
        if (!selbst || selbst->m_generation != meine)
            return;
        const bool erstmals = !selbst->m_abgeholt;
        selbst->m_abgeholt = true;
        if (erstmals)
            Q_EMIT selbst->abgeholt();
    };
    const quint64 vorher = aenderungen();
    QGuiApplication::clipboard()->setMimeData(daten, QClipboard::Clipboard);
    m_eigener.reset();
    if (!m_beobachtet) {
        ++m_zaehler;
        return;
    }
    // The server ignores an ownership request whose time lies before the current owner's.
    const quint64 nachher = aenderungen();
    if (nachher == vorher) {
        DiagnoseLog::schreiben(QStringLiteral("Zwischenablage: Besitz nicht übernommen"));
        return;
    }
    m_eigener = inhalt;
    m_eigenerStand = nachher;
}

std::optional<AblageElement> XcbAblage::eigenerInhalt()
{
    // Every new owner, another program or this one, raises the count.
    if (!m_eigener || aenderungen() != m_eigenerStand)
        return std::nullopt;
    return m_eigener;
}

std::unique_ptr<AblageLesung> XcbAblage::lesen(Abbruch aufgeben)
{
    return std::make_unique<XcbAblageLesung>(std::move(aufgeben));
}

#include "moc_XcbAblage.cpp"
