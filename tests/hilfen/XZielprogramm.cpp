// A small X client without a toolkit, as programs built on Tk, on an own X layer or on an old
// toolkit are: one top-level window with a one-line "field" that Ctrl+V appends the clipboard's text
// to and Ctrl+C copies a set text from. How it names itself and how it fetches are options, so the
// tests can meet the kinds of target a desktop has. It talks JSON lines: commands on stdin, events
// on stdout.
//
// Options: --titel <title>; --ohnePid 1 (no _NET_WM_PID, as Tk's windows); --ohneKlasse 1 (no
//   WM_CLASS); --tcp 1 (every connection of the program, its children's too, over TCP to the display's
//   port on 127.0.0.1); --holen eigen|zweite|kind (Ctrl+V fetches through the window's own
//   connection, a second connection of this process, or a child process with its own); --zeit
//   taste|jetzt|server (the time its requests and its copies carry: the key event's, CurrentTime, or
//   the server's time read when the request or the copy is finally made).
// Commands: {"befehl":"zustand"}, {"befehl":"spaet","ms":n,"einmal":bool} (busy that long whenever
//   Ctrl+V or Ctrl+C arrives, before it handles the keys), {"befehl":"nurLesen","an":bool} (Ctrl+V does
//   nothing), {"befehl":"auswahl","text":..} (what Ctrl+C copies), {"befehl":"kopiertNicht","an":bool}
//   (Ctrl+C does nothing: no selection), {"befehl":"fensterSchliessen"} (its
//   window is destroyed, the program runs on), {"befehl":"holen","zeit":n} (fetches as on Ctrl+V, now,
//   with n, else CurrentTime, for the key's time), {"befehl":"ablage","typen":{"text/plain":"<base64>"}}
//   (copies that text now, as on Ctrl+C with CurrentTime for the key's time), {"befehl":"ende"}.
// Events: {"ereignis":"bereit","pid":n,"fenster":n}, {"ereignis":"text","feld":"zeile","text":..},
//   {"ereignis":"return","feld":"zeile"}, {"ereignis":"spaet"} and {"ereignis":"wach"} around a busy
//   spell, {"ereignis":"geholt","text":..} or {"ereignis":"geholt"} (nothing came) after a fetch,
//   {"ereignis":"ablage"} when it has copied, {"ereignis":"zustand","zeile":..}, {"ereignis":"fensterZu"}.
#include "Befehlszeilen.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

void melden(const QJsonObject& ereignis)
{
    const QByteArray zeile = QJsonDocument(ereignis).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(zeile.constData(), 1, size_t(zeile.size()), stdout);
    std::fflush(stdout);
}

xcb_atom_t atom(xcb_connection_t* x, const char* name)
{
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t ergebnis = a ? a->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(a);
    return ergebnis;
}

xcb_window_t wurzel(xcb_connection_t* x)
{
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}

enum class Zeit { taste, jetzt, server };

Zeit zeitAus(const QString& text)
{
    return text == QStringLiteral("jetzt")    ? Zeit::jetzt
           : text == QStringLiteral("server") ? Zeit::server
                                              : Zeit::taste;
}

// The server's time now: an empty append to a property of `fenster` comes back with it.
xcb_timestamp_t serverzeit(xcb_connection_t* x, xcb_window_t fenster, std::deque<xcb_generic_event_t*>* liegen)
{
    const xcb_atom_t a = atom(x, "XZIEL_ZEIT");
    const quint32 maske = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, fenster, XCB_CW_EVENT_MASK, &maske);
    xcb_change_property(x, XCB_PROP_MODE_APPEND, fenster, a, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(x);
    while (xcb_generic_event_t* e = xcb_wait_for_event(x)) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window == fenster && p->atom == a) {
                const xcb_timestamp_t t = p->time;
                std::free(e);
                return t;
            }
        }
        if (liegen)
            liegen->push_back(e);
        else
            std::free(e);
    }
    return XCB_CURRENT_TIME;
}

// The clipboard's UTF-8 text, asked for on `x` from `fenster` with `zeit` and waited for at most 3 s;
// events that come meanwhile are kept for later in `liegen` (none: dropped).
std::optional<QByteArray> holen(xcb_connection_t* x, xcb_window_t fenster, xcb_timestamp_t zeit,
                                std::deque<xcb_generic_event_t*>* liegen)
{
    const xcb_atom_t auswahl = atom(x, "CLIPBOARD");
    const xcb_atom_t utf8 = atom(x, "UTF8_STRING");
    const xcb_atom_t ziel = atom(x, "XZIEL_ABLAGE");
    xcb_convert_selection(x, fenster, auswahl, utf8, ziel, zeit);
    xcb_flush(x);
    for (int i = 0; i < 3000; ++i) {
        xcb_generic_event_t* e = xcb_poll_for_event(x);
        if (!e) {
            if (xcb_connection_has_error(x))
                return std::nullopt;
            QThread::msleep(1);
            continue;
        }
        if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) {
            if (liegen)
                liegen->push_back(e);
            else
                std::free(e);
            continue;
        }
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        const bool abgelehnt = n->property == XCB_ATOM_NONE;
        std::free(e);
        if (abgelehnt)
            return std::nullopt;
        xcb_get_property_reply_t* w = xcb_get_property_reply(
            x, xcb_get_property(x, 1, fenster, ziel, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20), nullptr);
        std::optional<QByteArray> text;
        if (w && w->type != XCB_ATOM_NONE)
            text = QByteArray(static_cast<const char*>(xcb_get_property_value(w)), xcb_get_property_value_length(w));
        std::free(w);
        return text;
    }
    return std::nullopt;
}

// A connection of its own with a window to receive into, for one fetch.
std::optional<QByteArray> ueberEigeneVerbindung(Zeit art, xcb_timestamp_t tastenZeit)
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    std::optional<QByteArray> text;
    if (!xcb_connection_has_error(x)) {
        const xcb_window_t fenster = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, fenster, wurzel(x), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_timestamp_t zeit = art == Zeit::taste    ? tastenZeit
                                     : art == Zeit::server ? serverzeit(x, fenster, nullptr)
                                                           : xcb_timestamp_t(XCB_CURRENT_TIME);
        text = holen(x, fenster, zeit, nullptr);
    }
    xcb_disconnect(x);
    return text;
}

class XZiel final : public QObject {
public:
    QString titel = QStringLiteral("XZiel");
    bool mitPid = true;
    bool mitKlasse = true;
    QString holenUeber = QStringLiteral("eigen");
    Zeit zeit = Zeit::taste;

    ~XZiel() override
    {
        if (m_tasten)
            xcb_key_symbols_free(m_tasten);
        if (m_x)
            xcb_disconnect(m_x);
    }

    bool starten()
    {
        m_x = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_x))
            return false;
        m_tasten = xcb_key_symbols_alloc(m_x);
        m_auswahl = atom(m_x, "CLIPBOARD");
        m_fenster = xcb_generate_id(m_x);
        const quint32 werte[] = {0xffffffu, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_fenster, wurzel(m_x), 0, 0, 360, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          werte);
        const QByteArray name = titel.toUtf8();
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_fenster, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            quint32(name.size()), name.constData());
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_fenster, atom(m_x, "_NET_WM_NAME"), atom(m_x, "UTF8_STRING"),
                            8, quint32(name.size()), name.constData());
        if (mitKlasse) {
            static const char klasse[] = "xziel\0XZiel";
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_fenster, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                                sizeof klasse, klasse);
        }
        if (mitPid) {
            const quint32 pid = quint32(getpid());
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_fenster, atom(m_x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                                1, &pid);
        }
        // WM_HINTS with the input field set: the window manager gives it the keyboard.
        const quint32 hinweise[9] = {1, 1, 0, 0, 0, 0, 0, 0, 0};
        xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_fenster, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                            hinweise);
        xcb_map_window(m_x, m_fenster);
        xcb_flush(m_x);
        m_melder = new QSocketNotifier(xcb_get_file_descriptor(m_x), QSocketNotifier::Read, this);
        connect(m_melder, &QSocketNotifier::activated, this, [this] { lesen(); });
        melden({{QStringLiteral("ereignis"), QStringLiteral("bereit")},
                {QStringLiteral("pid"), qint64(getpid())},
                {QStringLiteral("fenster"), qint64(m_fenster)}});
        return true;
    }

    void ausfuehren(const QJsonObject& b)
    {
        const QString befehl = b.value(QStringLiteral("befehl")).toString();
        if (befehl == QStringLiteral("zustand")) {
            melden({{QStringLiteral("ereignis"), QStringLiteral("zustand")}, {QStringLiteral("zeile"), m_zeile}});
        } else if (befehl == QStringLiteral("spaet")) {
            m_spaetMs = b.value(QStringLiteral("ms")).toInt();
            m_einmal = b.value(QStringLiteral("einmal")).toBool();
        } else if (befehl == QStringLiteral("nurLesen")) {
            m_nurLesen = b.value(QStringLiteral("an")).toBool();
        } else if (befehl == QStringLiteral("kopiertNicht")) {
            m_kopiertNicht = b.value(QStringLiteral("an")).toBool();
        } else if (befehl == QStringLiteral("auswahl")) {
            m_auswahlText = b.value(QStringLiteral("text")).toString().toUtf8();
        } else if (befehl == QStringLiteral("fensterSchliessen")) {
            xcb_destroy_window(m_x, m_fenster);
            xcb_flush(m_x);
            m_fenster = XCB_WINDOW_NONE;
            melden({{QStringLiteral("ereignis"), QStringLiteral("fensterZu")}});
        } else if (befehl == QStringLiteral("ablage")) {
            m_auswahlText = QByteArray::fromBase64(
                b.value(QStringLiteral("typen")).toObject().value(QStringLiteral("text/plain")).toString().toLatin1());
            kopieren(XCB_CURRENT_TIME);
        } else if (befehl == QStringLiteral("holen")) {
            einfuegen(xcb_timestamp_t(b.value(QStringLiteral("zeit")).toInteger(XCB_CURRENT_TIME)));
        } else if (befehl == QStringLiteral("ende")) {
            QCoreApplication::quit();
        }
    }

private:
    void lesen()
    {
        for (;;) {
            xcb_generic_event_t* e = nullptr;
            if (!m_liegen.empty()) {
                e = m_liegen.front();
                m_liegen.pop_front();
            } else {
                e = xcb_poll_for_event(m_x);
            }
            if (!e)
                break;
            verarbeiten(e);
            std::free(e);
        }
        if (xcb_connection_has_error(m_x))
            QCoreApplication::quit();
    }

    void verarbeiten(const xcb_generic_event_t* e)
    {
        switch (e->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            taste(*reinterpret_cast<const xcb_key_press_event_t*>(e));
            break;
        case XCB_SELECTION_REQUEST:
            beantworten(*reinterpret_cast<const xcb_selection_request_event_t*>(e));
            break;
        default:
            break;
        }
    }

    void beschaeftigt()
    {
        if (m_spaetMs <= 0)
            return;
        melden({{QStringLiteral("ereignis"), QStringLiteral("spaet")}});
        QThread::msleep(ulong(m_spaetMs));
        melden({{QStringLiteral("ereignis"), QStringLiteral("wach")}});
        if (m_einmal)
            m_spaetMs = 0;
    }

    xcb_timestamp_t zeitFuer(xcb_timestamp_t tastenZeit)
    {
        if (zeit == Zeit::taste)
            return tastenZeit;
        if (zeit == Zeit::server)
            return serverzeit(m_x, m_fenster, &m_liegen);
        return XCB_CURRENT_TIME;
    }

    void taste(const xcb_key_press_event_t& t)
    {
        const xcb_keysym_t zeichen = xcb_key_symbols_get_keysym(m_tasten, t.detail, 0);
        const bool strg = t.state & XCB_MOD_MASK_CONTROL;
        if (zeichen == 0xff0d) {
            melden({{QStringLiteral("ereignis"), QStringLiteral("return")},
                    {QStringLiteral("feld"), QStringLiteral("zeile")}});
        } else if (strg && (zeichen == 'v' || zeichen == 'V')) {
            beschaeftigt();
            if (!m_nurLesen)
                einfuegen(t.time);
        } else if (strg && (zeichen == 'c' || zeichen == 'C') && !m_kopiertNicht) {
            beschaeftigt();
            kopieren(t.time);
        }
    }

    void einfuegen(xcb_timestamp_t tastenZeit)
    {
        std::optional<QByteArray> text;
        if (holenUeber == QStringLiteral("zweite")) {
            text = ueberEigeneVerbindung(zeit, tastenZeit);
        } else if (holenUeber == QStringLiteral("kind")) {
            QProcess kind;
            kind.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            kind.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--holeText"), QString::number(int(zeit)), QString::number(tastenZeit)});
            if (kind.waitForFinished(5000) && kind.exitCode() == 0)
                text = QByteArray::fromBase64(kind.readAllStandardOutput().trimmed());
        } else {
            text = holen(m_x, m_fenster, zeitFuer(tastenZeit), &m_liegen);
        }
        QJsonObject bericht{{QStringLiteral("ereignis"), QStringLiteral("geholt")}};
        if (text) {
            bericht.insert(QStringLiteral("text"), QString::fromUtf8(*text));
            m_zeile += QString::fromUtf8(*text);
        }
        melden(bericht);
        if (text)
            melden({{QStringLiteral("ereignis"), QStringLiteral("text")},
                    {QStringLiteral("feld"), QStringLiteral("zeile")},
                    {QStringLiteral("text"), m_zeile}});
    }

    void kopieren(xcb_timestamp_t tastenZeit)
    {
        m_besitzZeit = zeitFuer(tastenZeit);
        xcb_set_selection_owner(m_x, m_fenster, m_auswahl, m_besitzZeit);
        xcb_flush(m_x);
        melden({{QStringLiteral("ereignis"), QStringLiteral("ablage")}});
    }

    void beantworten(const xcb_selection_request_event_t& anfrage)
    {
        xcb_selection_notify_event_t antwort{};
        antwort.response_type = XCB_SELECTION_NOTIFY;
        antwort.requestor = anfrage.requestor;
        antwort.selection = anfrage.selection;
        antwort.target = anfrage.target;
        antwort.time = anfrage.time;
        antwort.property = XCB_ATOM_NONE;
        const xcb_atom_t eigenschaft = anfrage.property != XCB_ATOM_NONE ? anfrage.property : anfrage.target;
        const xcb_atom_t utf8 = atom(m_x, "UTF8_STRING");
        const xcb_atom_t ziele = atom(m_x, "TARGETS");
        const xcb_atom_t zeitAtom = atom(m_x, "TIMESTAMP");
        if (anfrage.target == ziele) {
            const xcb_atom_t liste[] = {ziele, zeitAtom, utf8};
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, anfrage.requestor, eigenschaft, XCB_ATOM_ATOM, 32, 3,
                                liste);
            antwort.property = eigenschaft;
        } else if (anfrage.target == utf8) {
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, anfrage.requestor, eigenschaft, utf8, 8,
                                quint32(m_auswahlText.size()), m_auswahlText.constData());
            antwort.property = eigenschaft;
        } else if (anfrage.target == zeitAtom && m_besitzZeit != XCB_CURRENT_TIME) {
            // A copy made with CurrentTime knows no time of its own to tell.
            xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, anfrage.requestor, eigenschaft, XCB_ATOM_INTEGER, 32, 1,
                                &m_besitzZeit);
            antwort.property = eigenschaft;
        }
        xcb_send_event(m_x, 0, anfrage.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&antwort));
        xcb_flush(m_x);
    }

    xcb_connection_t* m_x = nullptr;
    xcb_key_symbols_t* m_tasten = nullptr;
    xcb_window_t m_fenster = XCB_WINDOW_NONE;
    xcb_atom_t m_auswahl = XCB_ATOM_NONE;
    QSocketNotifier* m_melder = nullptr;
    std::deque<xcb_generic_event_t*> m_liegen;
    QString m_zeile;
    QByteArray m_auswahlText = QByteArrayLiteral("Auswahl");
    xcb_timestamp_t m_besitzZeit = XCB_CURRENT_TIME;
    int m_spaetMs = 0;
    bool m_einmal = false;
    bool m_nurLesen = false;
    bool m_kopiertNicht = false;
};

// The display over TCP: the same server, its port on 127.0.0.1.
void ueberTcp()
{
    const QByteArray anzeige = qgetenv("DISPLAY");
    const qsizetype doppelpunkt = anzeige.lastIndexOf(':');
    if (doppelpunkt < 0)
        return;
    qputenv("DISPLAY", QByteArrayLiteral("127.0.0.1") + anzeige.mid(doppelpunkt));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList argumente = QCoreApplication::arguments();
    // The child of a fetch "kind": one fetch, its text in base64 on stdout.
    if (argumente.size() == 4 && argumente.at(1) == QStringLiteral("--holeText")) {
        const std::optional<QByteArray> text =
            ueberEigeneVerbindung(Zeit(argumente.at(2).toInt()), xcb_timestamp_t(argumente.at(3).toUInt()));
        if (!text)
            return 1;
        const QByteArray kodiert = text->toBase64() + '\n';
        std::fwrite(kodiert.constData(), 1, size_t(kodiert.size()), stdout);
        return 0;
    }
    XZiel ziel;
    for (int i = 1; i + 1 < argumente.size(); i += 2) {
        const QString& name = argumente.at(i);
        const QString& wert = argumente.at(i + 1);
        if (name == QStringLiteral("--titel"))
            ziel.titel = wert;
        else if (name == QStringLiteral("--ohnePid"))
            ziel.mitPid = false;
        else if (name == QStringLiteral("--ohneKlasse"))
            ziel.mitKlasse = false;
        else if (name == QStringLiteral("--tcp"))
            ueberTcp();
        else if (name == QStringLiteral("--holen"))
            ziel.holenUeber = wert;
        else if (name == QStringLiteral("--zeit"))
            ziel.zeit = zeitAus(wert);
    }
    if (!ziel.starten())
        return 1;

    befehleLesen(&ziel, [&ziel](const QJsonObject& befehl) { ziel.ausfuehren(befehl); });
    return app.exec();
}
