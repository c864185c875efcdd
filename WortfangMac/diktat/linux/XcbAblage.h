#pragma once

#include "diktat/Ablage.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

class QSocketNotifier;
class QTimer;

// The CLIPBOARD selection of the X server. Writes go through QClipboard (Qt then serves the
// targets to other programs); reads run on worker threads through `XcbAblageLesung`; the change
// count follows the selection-owner notifications of the XFixes extension on an own connection.
// Who asks for the content is read from the requests Qt answers, in a native event filter on Qt's
// connection: X11 names the asking window, the X-Resource extension names the process of that
// window's client, and for a client over TCP the kernel's tables name the processes connected. The
// filter refuses a request itself where a target still owes the answer to an earlier keystroke
// (`schuldVermerken`). The awaited target's window is watched on the own connection, its process
// through a pidfd. Main thread. Without an X server the count follows this process's own writes
// only.
class XcbAblage final : public Ablage, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit XcbAblage(QObject* eltern = nullptr);
    ~XcbAblage() override;

    using Ablage::schreiben;
    quint64 aenderungen() override;
    void schreiben(const AblageElement& inhalt, Ausgabe ausgabe) override;
    void auswahlSchreiben(const AblageElement& inhalt) override;
    void abholungErwarten(quint64 zaehler, Abholer abholer) override;
    Abholung abholung(quint64 zaehler) override;
    void abholungBeenden(quint64 zaehler) override;
    void schuldVermerken(quint64 zaehler) override;
    void schuldErlassen(quint64 zaehler) override;
    bool schuldet(const Abholer& ziel) override;
    Herkunft besitzHerkunft(const Abholer& ziel) override;
    std::optional<quint32> serverzeit() override;
    std::optional<quint32> besitzZeit() override;
    std::unique_ptr<AblageLesung> lesen(Abbruch aufgeben) override;
    std::optional<AblageElement> eigenerInhalt() override;

    bool nativeEventFilter(const QByteArray& typ, void* nachricht, qintptr* ergebnis) override;

    // How long after a refused answer further requests of that program are refused too: a program
    // whose request came back empty asks again at once, for another form of the text.
    static constexpr int nachlaufMs = 500;
    // How far after the server time read right after a keystroke a request may still carry the
    // keystroke's own time: the time in a property notification can lag behind the input's, and a
    // toolkit stamps with its latest event, which may follow the key by moments. A user's own
    // keystroke in an owing program comes seconds later: the debt arises at the bound only.
    static constexpr quint32 tastenSpanneMs = 2000;
    // How much later than an owner's time the server may stamp the notification of its change when
    // the owner asked with CurrentTime (the server reads its clock again before it tells).
    static constexpr quint32 ohneZeitSpanneMs = 3;

private:
    // A target as requests are matched against it: its window and the process of that window's
    // client (else the process the window names).
    struct Zielkennung {
        xcb_window_t fenster = XCB_WINDOW_NONE;
        std::optional<qint32> pid;
    };
    // The one awaited fetch: which write, whose program, and how it stands.
    struct Erwartung {
        quint64 zaehler = 0;
        quint64 generation = 0;
        Zielkennung ziel;
        // The server's time right after the keystroke: its answer carries no later one.
        std::optional<xcb_timestamp_t> tasteBis;
        Abholung stand = Abholung::offen;
        xcb_window_t beobachtet = XCB_WINDOW_NONE;
        int pidfd = -1;
        QSocketNotifier* prozessMelder = nullptr;
    };
    // A keystroke whose answer is still owed (`schuldVermerken`).
    struct Schuld {
        quint64 zaehler = 0;
        Zielkennung ziel;
        std::optional<xcb_timestamp_t> tasteBis;
        // Runs once the answer has come: the debt ends when it fires.
        QTimer* nachlauf = nullptr;
    };
    enum class Zugehoerig { ja, nein, unbekannt };

    void ereignisseLesen();
    void verarbeiten(const xcb_generic_event_t* ereignis);
    // Leaves the clipboard without an owner, whoever owns it now.
    void leeren();
    void textAbgerufen(quint64 generation);
    // The awaited fetch ends as `stand`; told on a later turn, never inside the call that found it.
    void erwartungBeenden(Abholung stand);
    void erwartungAufraeumen();
    // Whether the client that made `fenster` belongs to the program of `ziel`.
    Zugehoerig gehoertZu(xcb_window_t fenster, const Zielkennung& ziel) const;
    Zielkennung kennung(const Abholer& abholer) const;
    // Whether the request being handled may be the owed answer of a debt; refused then.
    bool schuldnerFragt();
    void schuldEntfernen(qsizetype i);
    // Answers the request in `anfrage` without data, on this object's own connection.
    void ablehnen(const xcb_selection_request_event_t& anfrage);

    xcb_connection_t* m_verbindung = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    xcb_atom_t m_zeitAtom = XCB_ATOM_NONE;
    quint8 m_xfixesBasis = 0;
    bool m_beobachtet = false;
    bool m_prozesseLesbar = false;
    // The display's TCP port: clients over TCP connect there.
    quint16 m_tcpPort = 0;
    QSocketNotifier* m_melder = nullptr;
    quint64 m_zaehler = 0;
    // The time the current owner took the clipboard: an owner change with an earlier time is ignored.
    xcb_timestamp_t m_besitzZeit = XCB_CURRENT_TIME;
    // Whether the owner gave no time of its own: the server's time of the change is its time.
    bool m_besitzOhneZeit = false;
    // The time of the last property change on the own window: the server's clock.
    std::optional<xcb_timestamp_t> m_gemesseneZeit;
    quint64 m_generation = 0;
    std::optional<Erwartung> m_erwartet;
    QList<Schuld> m_schulden;
    // The window asking in the request Qt is answering now, and the time it gave; known only while
    // the filter sees Qt's requests.
    bool m_anfragenSichtbar = false;
    xcb_window_t m_anfrager = XCB_WINDOW_NONE;
    xcb_timestamp_t m_anfrageZeit = XCB_CURRENT_TIME;
    bool m_fremdeAbholungGemeldet = false;
    // The content written last, the change count that made this process its owner, and its write.
    std::optional<AblageElement> m_eigener;
    quint64 m_eigenerStand = 0;
    quint64 m_eigeneGeneration = 0;
    // Who the content this process owns now is for.
    Ausgabe m_ausgabe = Ausgabe::alle;
};
