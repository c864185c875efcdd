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

#include <cerrno>
#include <cstdlib>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor that becomes readable when the process ends; -1 when it cannot be had (the process
// is gone already: `errno` is ESRCH).
int prozessBeobachten(qint32 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

// The TCP port of the display this process talks to: 6000 and its number.
quint16 anzeigePort()
{
    char* rechner = nullptr;
    int anzeige = 0;
    if (!xcb_parse_display(nullptr, &rechner, &anzeige, nullptr))
        return 0;
    std::free(rechner);
    return anzeige >= 0 && anzeige < 59535 ? quint16(6000 + anzeige) : 0;
}

} // namespace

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
    m_zeitAtom = XcbWerkzeug::atom(m_verbindung, "WORTFANG_ZEIT");
    m_fenster = xcb_generate_id(m_verbindung);
    // Its property changes tell the server's clock.
    const quint32 maske = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_verbindung, XCB_COPY_FROM_PARENT, m_fenster, XcbWerkzeug::wurzel(m_verbindung), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &maske);
    xcb_xfixes_select_selection_input(m_verbindung, m_fenster, m_auswahl,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
    xcb_flush(m_verbindung);
    m_beobachtet = true;
    m_prozesseLesbar = XcbWerkzeug::prozesseLesbar(m_verbindung);
    m_tcpPort = anzeigePort();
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
    erwartungAufraeumen();
    if (m_anfragenSichtbar && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    delete m_melder;
    xcb_disconnect(m_verbindung);
}

void XcbAblage::ereignisseLesen()
{
    while (xcb_generic_event_t* ereignis = xcb_poll_for_event(m_verbindung)) {
        verarbeiten(ereignis);
        std::free(ereignis);
    }
}

void XcbAblage::verarbeiten(const xcb_generic_event_t* ereignis)
{
    const quint8 art = ereignis->response_type & 0x7f;
    if (art == m_xfixesBasis + XCB_XFIXES_SELECTION_NOTIFY) {
        ++m_zaehler;
        const auto* wechsel = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(ereignis);
        m_besitzZeit = wechsel->selection_timestamp;
        // An owner that asked with CurrentTime holds the server's time of the change: the notification
        // is stamped a moment later, in the same request. One that gave a time of its own that close
        // is asked for it (TIMESTAMP) by whoever needs to know.
        m_besitzOhneZeit = quint32(wechsel->timestamp - wechsel->selection_timestamp) <= ohneZeitSpanneMs;
        // A text another owner replaced can no longer be fetched.
        if (m_erwartet && m_erwartet->stand == Abholung::offen && m_zaehler != m_erwartet->zaehler)
            erwartungBeenden(Abholung::verdraengt);
    } else if (art == XCB_DESTROY_NOTIFY) {
        const auto* weg = reinterpret_cast<const xcb_destroy_notify_event_t*>(ereignis);
        if (m_erwartet && m_erwartet->stand == Abholung::offen && weg->window == m_erwartet->beobachtet)
            erwartungBeenden(Abholung::zielWeg);
    } else if (art == XCB_PROPERTY_NOTIFY) {
        const auto* aenderung = reinterpret_cast<const xcb_property_notify_event_t*>(ereignis);
        if (aenderung->window == m_fenster && aenderung->atom == m_zeitAtom)
            m_gemesseneZeit = aenderung->time;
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
    if (anfrage->selection != m_auswahl)
        return false;
    m_anfrager = anfrage->requestor;
    m_anfrageZeit = anfrage->time;
    if (m_ausgabe != Ausgabe::ohneSchuldner || m_schulden.isEmpty() || !schuldnerFragt())
        return false;
    // Answered here; Qt never sees it.
    ablehnen(*anfrage);
    return true;
}

void XcbAblage::textAbgerufen(quint64 generation)
{
    // A fetch before the keystroke, or of another write, never reached the target by that keystroke.
    if (!m_erwartet || m_erwartet->generation != generation || m_erwartet->stand != Abholung::offen)
        return;
    // Without a target named, any fetch could be a clipboard manager's: none counts.
    const bool vomZiel = !m_anfragenSichtbar || gehoertZu(m_anfrager, m_erwartet->ziel) == Zugehoerig::ja;
    if (!vomZiel) {
        // A clipboard manager, or whatever else reads the clipboard: the target got nothing by it.
        if (!m_fremdeAbholungGemeldet)
            DiagnoseLog::schreiben(QStringLiteral("Zwischenablage: von einem anderen Programm als dem Ziel abgeholt"));
        m_fremdeAbholungGemeldet = true;
        return;
    }
    erwartungBeenden(Abholung::abgeholt);
}

void XcbAblage::erwartungBeenden(Abholung stand)
{
    if (!m_erwartet || m_erwartet->stand != Abholung::offen)
        return;
    m_erwartet->stand = stand;
    const quint64 zaehler = m_erwartet->zaehler;
    QMetaObject::invokeMethod(
        this, [this, zaehler] { Q_EMIT abholungGeaendert(zaehler); }, Qt::QueuedConnection);
}

void XcbAblage::erwartungAufraeumen()
{
    if (!m_erwartet)
        return;
    delete m_erwartet->prozessMelder;
    if (m_erwartet->pidfd >= 0)
        ::close(m_erwartet->pidfd);
    if (m_erwartet->beobachtet != XCB_WINDOW_NONE && !xcb_connection_has_error(m_verbindung)) {
        // Our interest in the target's window ends; a window gone meanwhile makes an error we ignore.
        const quint32 keine = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(m_verbindung, m_erwartet->beobachtet, XCB_CW_EVENT_MASK, &keine);
        xcb_flush(m_verbindung);
    }
    m_erwartet.reset();
}

void XcbAblage::abholungErwarten(quint64 zaehler, Abholer abholer)
{
    erwartungAufraeumen();
    m_fremdeAbholungGemeldet = false;
    Erwartung e;
    e.zaehler = zaehler;
    e.generation = m_eigeneGeneration;
    m_erwartet = e;
    if (!m_eigener || m_eigenerStand != zaehler || aenderungen() != zaehler) {
        erwartungBeenden(Abholung::verdraengt);
        return;
    }
    m_erwartet->ziel = kennung(abholer);
    m_erwartet->tasteBis = serverzeit();
    if (abholer.fenster) {
        if (m_beobachtet && !xcb_connection_has_error(m_verbindung)) {
            const quint32 maske = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_generic_error_t* fehler =
                xcb_request_check(m_verbindung, xcb_change_window_attributes_checked(m_verbindung, *abholer.fenster,
                                                                                     XCB_CW_EVENT_MASK, &maske));
            if (fehler) {
                std::free(fehler);
                erwartungBeenden(Abholung::zielWeg);
                return;
            }
            m_erwartet->beobachtet = *abholer.fenster;
        }
    }
    if (m_erwartet->ziel.pid) {
        const int pidfd = prozessBeobachten(*m_erwartet->ziel.pid);
        if (pidfd < 0 && errno == ESRCH) {
            erwartungBeenden(Abholung::zielWeg);
            return;
        }
        if (pidfd >= 0) {
            m_erwartet->pidfd = pidfd;
            m_erwartet->prozessMelder = new QSocketNotifier(pidfd, QSocketNotifier::Read, this);
            connect(m_erwartet->prozessMelder, &QSocketNotifier::activated, this, [this] {
                if (m_erwartet && m_erwartet->prozessMelder)
                    m_erwartet->prozessMelder->setEnabled(false);
                erwartungBeenden(Abholung::zielWeg);
            });
        }
    }
}

Abholung XcbAblage::abholung(quint64 zaehler)
{
    if (!m_erwartet || m_erwartet->zaehler != zaehler)
        return Abholung::offen;
    // Owner changes the server made before now have been seen.
    aenderungen();
    return m_erwartet->stand;
}

void XcbAblage::abholungBeenden(quint64 zaehler)
{
    if (m_erwartet && m_erwartet->zaehler == zaehler)
        erwartungAufraeumen();
}

std::optional<quint32> XcbAblage::serverzeit()
{
    if (!m_beobachtet || xcb_connection_has_error(m_verbindung))
        return std::nullopt;
    // An empty append changes nothing but makes the server tell its time with the notification.
    m_gemesseneZeit.reset();
    xcb_change_property(m_verbindung, XCB_PROP_MODE_APPEND, m_fenster, m_zeitAtom, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(m_verbindung);
    while (!m_gemesseneZeit) {
        xcb_generic_event_t* ereignis = xcb_wait_for_event(m_verbindung);
        if (!ereignis)
            return std::nullopt;
        verarbeiten(ereignis);
        std::free(ereignis);
    }
    return *m_gemesseneZeit;
}

std::optional<quint32> XcbAblage::besitzZeit()
{
    aenderungen();
    if (m_besitzZeit == XCB_CURRENT_TIME || m_besitzOhneZeit)
        return std::nullopt;
    return m_besitzZeit;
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

void XcbAblage::schreiben(const AblageElement& inhalt, Ausgabe ausgabe)
{
    const quint64 meine = ++m_generation;
    m_eigener.reset();
    m_ausgabe = ausgabe;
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
    m_eigeneGeneration = meine;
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
