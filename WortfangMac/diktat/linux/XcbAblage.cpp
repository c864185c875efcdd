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
    // The requests for our content reach Qt's connection, not this one.
    auto* anwendung = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (anwendung && anwendung->nativeInterface<QNativeInterface::QX11Application>()) {
        anwendung->installNativeEventFilter(this);
        m_anfragenSichtbar = true;
    }
}

XcbAblage::~XcbAblage()
{
    if (m_anfragenSichtbar && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_melder;
    xcb_disconnect(m_verbindung);
}

void XcbAblage::ereignisseLesen()
{
    while (xcb_generic_event_t* ereignis = xcb_poll_for_event(m_verbindung)) {
        if ((ereignis->response_type & 0x7f) == m_xfixesBasis + XCB_XFIXES_SELECTION_NOTIFY) {
            ++m_zaehler;
            m_besitzZeit = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(ereignis)->selection_timestamp;
        }
        std::free(ereignis);
    }
}

bool XcbAblage::nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis)
{
    Q_UNUSED(ergebnis);
    if (typ != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto* ereignis = static_cast<const xcb_generic_event_t*>(nachricht);
    if ((ereignis->response_type & 0x7f) != XCB_SELECTION_REQUEST)
        return false;
    // Qt answers the request right after this filter, asking our content for its data on the way.
    const auto* anfrage = reinterpret_cast<const xcb_selection_request_event_t*>(ereignis);
    if (anfrage->selection == m_auswahl)
        m_anfrager = anfrage->requestor;
    return false;
}

bool XcbAblage::einProgramm(xcb_window_t a, xcb_window_t b) const
{
    const quint32 eigene = xcb_get_setup(m_verbindung)->resource_id_mask;
    return a != XCB_WINDOW_NONE && b != XCB_WINDOW_NONE && (a & ~eigene) == (b & ~eigene);
}

void XcbAblage::textAbgerufen(quint64 generation)
{
    if (m_generation != generation)
        return;
    if (m_zielFenster && m_anfragenSichtbar && !einProgramm(m_anfrager, *m_zielFenster)) {
        // A clipboard manager, or whatever else reads the clipboard: the target got nothing by it.
        if (!m_fremdeAbholungGemeldet)
            DiagnoseLog::schreiben(QStringLiteral("Zwischenablage: von einem anderen Programm als dem Ziel abgeholt"));
        m_fremdeAbholungGemeldet = true;
        return;
    }
    const bool erstmals = !m_abgeholt;
    m_abgeholt = true;
    if (erstmals)
        Q_EMIT abgeholt();
}

void XcbAblage::abholungErwarten(std::optional<quint32> zielFenster)
{
    m_zielFenster = zielFenster;
    m_abgeholt = false;
    m_fremdeAbholungGemeldet = false;
}

bool XcbAblage::besitzerVon(quint32 fenster)
{
    if (!m_beobachtet || xcb_connection_has_error(m_verbindung))
        return false;
    xcb_get_selection_owner_reply_t* antwort =
        xcb_get_selection_owner_reply(m_verbindung, xcb_get_selection_owner(m_verbindung, m_auswahl), nullptr);
    const xcb_window_t besitzer = antwort ? antwort->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(antwort);
    return einProgramm(besitzer, fenster);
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
    const quint64 meine = ++m_generation;
    m_abgeholt = false;
    m_zielFenster.reset();
    m_fremdeAbholungGemeldet = false;
    m_eigener.reset();
    const quint64 vorher = aenderungen();
    if (inhalt.leer()) {
        leeren();
    } else {
        auto* daten = new WortfangMimeDaten(inhalt);
        QPointer<XcbAblage> selbst(this);
        daten->beiTextAbruf = [selbst, meine] {
            if (selbst)
                selbst->textAbgerufen(meine);
        };
        QGuiApplication::clipboard()->setMimeData(daten, QClipboard::Clipboard);
    }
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
    if (inhalt.leer())
        return;
    m_eigener = inhalt;
    m_eigenerStand = nachher;
}

void XcbAblage::leeren()
{
    QClipboard* ablage = QGuiApplication::clipboard();
    if (ablage->ownsClipboard()) {
        ablage->clear(QClipboard::Clipboard);
        return;
    }
    // Another program's content: Qt clears only its own. The owner's own time keeps the last change
    // where it was, so the next write of Qt's is not taken for an earlier one.
    if (!m_beobachtet || xcb_connection_has_error(m_verbindung))
        return;
    xcb_set_selection_owner(m_verbindung, XCB_WINDOW_NONE, m_auswahl, m_besitzZeit);
    xcb_flush(m_verbindung);
}

void XcbAblage::auswahlSchreiben(const AblageElement& inhalt)
{
    QGuiApplication::clipboard()->setMimeData(new WortfangMimeDaten(inhalt), QClipboard::Selection);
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
