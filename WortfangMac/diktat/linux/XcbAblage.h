#pragma once

#include "diktat/Ablage.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

class QSocketNotifier;

// The CLIPBOARD selection of the X server. Writes go through QClipboard (Qt then serves the
// targets to other programs); reads run on worker threads through `XcbAblageLesung`; the change
// count follows the selection-owner notifications of the XFixes extension on an own connection.
// Who fetches the content is read from the requests Qt answers, in a native event filter on Qt's
// connection: X11 names the asking window, and the X-Resource extension names the process of that
// window's client. The awaited target's window is watched on the own connection, its process
// through a pidfd. Main thread. Without an X server the count follows this process's own writes
// only.
class XcbAblage final : public Ablage, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbAblage(QObject* eltern = nullptr);
    ~XcbAblage() override;

    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt) override;
    void auswahlSchreiben(const AblageElement& inhalt) override;
    void abholungErwarten(quint64 zaehler, Abholer abholer) override;
    Abholung abholung(quint64 zaehler) override;
    void abholungBeenden(quint64 zaehler) override;
    std::optional<quint32> serverzeit() override;
    std::optional<quint32> besitzZeit() override;
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;
    std::optional<AblageElement> eigenerInhalt() override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

private:
    // The one awaited fetch: which write, whose process, and how it stands.
    struct Erwartung {
        quint64 zaehler = 0;
        quint64 generation = 0;
        Abholer abholer;
        // The process of the target window's client, else the window's own claim; none: unknown.
        std::optional<qint32> pid;
        Abholung stand = Abholung::offen;
        xcb_window_t beobachtet = XCB_WINDOW_NONE;
        int pidfd = -1;
        QSocketNotifier* prozessMelder = nullptr;
    };

    void ereignisseLesen();
    void verarbeiten(const xcb_generic_event_t* ereignis);
    // Leaves the clipboard without an owner, whoever owns it now.
    void leeren();
    void textAbgerufen(quint64 generation);
    // The awaited fetch ends as `stand`; told on a later turn, never inside the call that found it.
    void erwartungBeenden(Abholung stand);
    void erwartungAufraeumen();
    // The process of the X client that made `fenster`, by the X-Resource extension; none for a
    // remote client, a window gone or a server without the extension.
    std::optional<qint32> prozessVon(xcb_window_t fenster) const;
    // Whether two windows belong to one X client: the server hands each client its own range of ids.
    bool einProgramm(xcb_window_t a, xcb_window_t b) const;

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    xcb_atom_t m_zeitAtom = XCB_ATOM_NONE;
    quint8 m_xfixesBasis = 0;
    bool m_beobachtet = false;
    bool m_prozesseLesbar = false;
    QSocketNotifier* m_melder = nullptr;
    quint64 m_zaehler = 0;
    // The time the current owner took the clipboard: an owner change with an earlier time is ignored.
    xcb_timestamp_t m_besitzZeit = XCB_CURRENT_TIME;
    // The time of the last property change on the own window: the server's clock.
    std::optional<xcb_timestamp_t> m_gemesseneZeit;
    quint64 m_generation = 0;
    std::optional<Erwartung> m_erwartet;
    // The window asking in the request Qt is answering now; known only while the filter sees Qt's
    // requests.
    bool m_anfragenSichtbar = false;
    xcb_window_t m_anfrager = XCB_WINDOW_NONE;
    bool m_fremdeAbholungGemeldet = false;
    // The content written last, the change count that made this process its owner, and its write.
    std::optional<AblageElement> m_eigener;
    quint64 m_eigenerStand = 0;
    quint64 m_eigeneGeneration = 0;
};
