// Who asks for the clipboard or owns it, seen from a target, and the debts of targets that still owe
// the answer to a keystroke.
#include "diktat/linux/XcbAblage.h"

#include "diktat/linux/Prozesse.h"
#include "diktat/linux/Tcpverbindungen.h"
#include "diktat/linux/XcbWerkzeug.h"
#include "grund/DiagnoseLog.h"

#include <QTimer>

#include <cstdlib>

namespace {

// Whether server time `a` lies after `b`; the clock wraps after 49 days.
bool spaeter(xcb_timestamp_t a, xcb_timestamp_t b)
{
    return qint32(a - b) > 0;
}

} // namespace

void XcbAblage::ablehnen(const xcb_selection_request_event_t& anfrage)
{
    xcb_selection_notify_event_t antwort{};
    antwort.response_type = XCB_SELECTION_NOTIFY;
    antwort.time = anfrage.time;
    antwort.requestor = anfrage.requestor;
    antwort.selection = anfrage.selection;
    antwort.target = anfrage.target;
    antwort.property = XCB_ATOM_NONE;
    xcb_send_event(m_verbindung, false, anfrage.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&antwort));
    xcb_flush(m_verbindung);
}

XcbAblage::Zugehoerig XcbAblage::gehoertZu(xcb_window_t fenster, const Zielkennung& ziel) const
{
    if (fenster == XCB_WINDOW_NONE || xcb_connection_has_error(m_verbindung))
        return Zugehoerig::unbekannt;
    if (XcbWerkzeug::einKlient(m_verbindung, fenster, ziel.fenster))
        return Zugehoerig::ja;
    // Asked while the window exists, also one whose connection ends right after the answer.
    const std::optional<qint32> pid = m_prozesseLesbar ? XcbWerkzeug::prozessVon(m_verbindung, fenster) : std::nullopt;
    if (pid)
        return ziel.pid && Prozesse::einProgramm(*ziel.pid, *pid) ? Zugehoerig::ja : Zugehoerig::nein;
    // A client over TCP: the target's, when every client connected so is of the target's program.
    if (ziel.pid && m_tcpPort && Tcpverbindungen::alleVomProgramm(m_tcpPort, *ziel.pid) == std::optional(true))
        return Zugehoerig::ja;
    return Zugehoerig::unbekannt;
}

XcbAblage::Zielkennung XcbAblage::kennung(const Abholer& abholer) const
{
    Zielkennung k;
    if (abholer.fenster) {
        k.fenster = *abholer.fenster;
        if (m_prozesseLesbar)
            k.pid = XcbWerkzeug::prozessVon(m_verbindung, k.fenster);
    }
    // The process the window names, where the server names none (a client over TCP).
    if (!k.pid)
        k.pid = abholer.pid;
    if (k.pid && *k.pid <= 0)
        k.pid.reset();
    return k;
}

void XcbAblage::schuldVermerken(quint64 zaehler)
{
    if (!m_erwartet || m_erwartet->zaehler != zaehler)
        return;
    // A target not named at all is matched by nothing.
    if (m_erwartet->ziel.fenster == XCB_WINDOW_NONE && !m_erwartet->ziel.pid)
        return;
    m_schulden.append(Schuld{zaehler, m_erwartet->ziel, m_erwartet->tasteBis, nullptr});
}

void XcbAblage::schuldErlassen(quint64 zaehler)
{
    for (qsizetype i = 0; i < m_schulden.size(); ++i) {
        if (m_schulden.at(i).zaehler == zaehler) {
            schuldEntfernen(i);
            return;
        }
    }
}

void XcbAblage::schuldEntfernen(qsizetype i)
{
    if (QTimer* nachlauf = m_schulden.takeAt(i).nachlauf)
        nachlauf->deleteLater();
}

bool XcbAblage::schuldnerFragt()
{
    for (qsizetype i = 0; i < m_schulden.size();) {
        Schuld& schuld = m_schulden[i];
        const Zugehoerig zugehoerig = gehoertZu(m_anfrager, schuld.ziel);
        if (zugehoerig == Zugehoerig::nein) {
            ++i;
            continue;
        }
        const bool spaetereTaste = m_anfrageZeit != XCB_CURRENT_TIME && schuld.tasteBis &&
                                   spaeter(m_anfrageZeit, *schuld.tasteBis + tastenSpanneMs);
        if (zugehoerig == Zugehoerig::ja && spaetereTaste) {
            // The program asks on an event after the keystroke: it has handled the keystroke too.
            schuldEntfernen(i);
            continue;
        }
        if (zugehoerig == Zugehoerig::ja) {
            // The answer has come; what it asks again at once belongs to it.
            if (!schuld.nachlauf) {
                schuld.nachlauf = new QTimer(this);
                schuld.nachlauf->setSingleShot(true);
                const quint64 zaehler = schuld.zaehler;
                connect(schuld.nachlauf, &QTimer::timeout, this, [this, zaehler] { schuldErlassen(zaehler); });
                DiagnoseLog::schreiben(
                    QStringLiteral("Zwischenablage: späte Antwort des Ziels auf einen früheren Tastendruck abgelehnt"));
            }
            schuld.nachlauf->start(nachlaufMs);
        }
        return true;
    }
    return false;
}

bool XcbAblage::schuldet(const Abholer& ziel)
{
    if (m_schulden.isEmpty())
        return false;
    // An ended process owes nothing.
    for (qsizetype i = 0; i < m_schulden.size();) {
        const std::optional<qint32> pid = m_schulden.at(i).ziel.pid;
        if (pid && !Prozesse::elternteil(*pid))
            schuldEntfernen(i);
        else
            ++i;
    }
    const Zielkennung k = kennung(ziel);
    for (const Schuld& schuld : std::as_const(m_schulden)) {
        if (XcbWerkzeug::einKlient(m_verbindung, k.fenster, schuld.ziel.fenster))
            return true;
        if (k.pid && schuld.ziel.pid &&
            (Prozesse::einProgramm(*schuld.ziel.pid, *k.pid) || Prozesse::einProgramm(*k.pid, *schuld.ziel.pid)))
            return true;
    }
    return false;
}

Herkunft XcbAblage::besitzHerkunft(const Abholer& ziel)
{
    if (!m_beobachtet || xcb_connection_has_error(m_verbindung))
        return Herkunft::unbekannt;
    xcb_get_selection_owner_reply_t* besitz =
        xcb_get_selection_owner_reply(m_verbindung, xcb_get_selection_owner(m_verbindung, m_auswahl), nullptr);
    const xcb_window_t besitzer = besitz ? besitz->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(besitz);
    switch (gehoertZu(besitzer, kennung(ziel))) {
    case Zugehoerig::ja:
        return Herkunft::ziel;
    case Zugehoerig::nein:
        return Herkunft::anderes;
    case Zugehoerig::unbekannt:
        break;
    }
    return Herkunft::unbekannt;
}
