#pragma once

#include "diktat/Ablage.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

class QSocketNotifier;

// The CLIPBOARD selection of the X server. Writes go through QClipboard (Qt then serves the
// targets to other programs); reads run on worker threads through `XcbAblageLesung`; the change
// count follows the selection-owner notifications of the XFixes extension on an own connection.
// Who fetches the content is read from the requests Qt answers, in a native event filter on Qt's
// connection: X11 names the asking window, and a window's X client is its program.
// Main thread. Without an X server the count follows this process's own writes only.
class XcbAblage final : public Ablage, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbAblage(QObject* eltern = nullptr);
    ~XcbAblage() override;

    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt) override;
    void auswahlSchreiben(const AblageElement& inhalt) override;
    bool eigenerInhaltAbgeholt() const override { return m_abgeholt; }
    void abholungErwarten(std::optional<quint32> zielFenster) override;
    bool besitzerVon(quint32 fenster) override;
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;
    std::optional<AblageElement> eigenerInhalt() override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

private:
    void ereignisseLesen();
    // Leaves the clipboard without an owner, whoever owns it now.
    void leeren();
    void textAbgerufen(quint64 generation);
    // Whether two windows belong to one X client: the server hands each client its own range of ids.
    bool einProgramm(xcb_window_t a, xcb_window_t b) const;

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    quint8 m_xfixesBasis = 0;
    bool m_beobachtet = false;
    QSocketNotifier* m_melder = nullptr;
    quint64 m_zaehler = 0;
    // The time the current owner took the clipboard: an owner change with an earlier time is ignored.
    xcb_timestamp_t m_besitzZeit = XCB_CURRENT_TIME;
    quint64 m_generation = 0;
    bool m_abgeholt = false;
    // The window whose program's fetch counts; none: any program's.
    std::optional<quint32> m_zielFenster;
    // The window asking in the request Qt is answering now; known only while the filter sees Qt's
    // requests.
    bool m_anfragenSichtbar = false;
    xcb_window_t m_anfrager = XCB_WINDOW_NONE;
    bool m_fremdeAbholungGemeldet = false;
    // The content written last and the change count that made this process its owner.
    std::optional<AblageElement> m_eigener;
    quint64 m_eigenerStand = 0;
};
