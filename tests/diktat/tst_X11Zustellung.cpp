// The whole delivery on a real X server with a window manager and the accessibility bus: pastes into
// a Qt line edit and a GTK entry, the user's clipboard coming back, the refusals that leave the text
// on the clipboard, a target that changes during the paste, the automatic Return, and the selection
// copy. The platform pieces are the real ones; only the clock is the test's, so the fixed delays of
// the delivery pass exactly when the test says.
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "Tastaturbelegung.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "X11Hilfen.h"

#include "diktat/Ablage.h"
#include "diktat/AuswahlKopierer.h"
#include "diktat/Kuerzeltasten.h"
#include "diktat/Tastatur.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "diktat/linux/AppKennung.h"
#include "diktat/linux/AtspiArbeiter.h"
#include "diktat/linux/AtspiBedienungshilfen.h"
#include "diktat/linux/XTestTastatur.h"
#include "diktat/linux/XcbVordergrund.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Feierabend.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonObject>
#include <QTimer>

#include <memory>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Ziel = TextEinfueger::Ziel;

namespace {

const QString zielUnsicher = QStringLiteral("Ziel nicht sicher — der Text bleibt im Verlauf.");
const QString nochNicht = QStringLiteral("Noch nicht abgeholt — der Text liegt in der Zwischenablage.");
const QString spaetEingefuegt = QStringLiteral("Eingefügt — das Ziel hat den Text abgeholt.");
const QString tasteNochGedrueckt =
    QStringLiteral("Nicht eingefügt — das Tastenkürzel war noch gedrückt. Der Text bleibt im Verlauf.");

AblageElement nutzerInhalt()
{
    AblageElement e;
    e.setzen(QStringLiteral("text/plain"), "Nutzertext");
    e.setzen(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\nbild", 12));
    return e;
}

// A hotkey as the program holds it (a passive grab of Ctrl+Alt+Space, the edit key, on the root
// window, on a connection of its own; the window manager of the tests holds Alt+Space) and the
// user's hand on it: while its key is down, the grab takes every key event, synthetic ones too, and
// this connection receives them. Let go with the object.
class GehalteneTaste {
public:
    GehalteneTaste()
        : m_x(xcb_connect(nullptr, nullptr))
    {
        m_symbole = xcb_key_symbols_alloc(m_x);
        m_strg = code(XK_Control_L);
        m_alt = code(XK_Alt_L);
        m_leer = code(XK_space);
        m_v = code(XK_v);
        const xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        xcb_generic_error_t* fehler =
            xcb_request_check(m_x, xcb_grab_key_checked(m_x, 0, wurzel, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, m_leer,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        m_gegriffen = m_strg != 0 && m_alt != 0 && m_leer != 0 && !fehler;
        std::free(fehler);
    }
    ~GehalteneTaste()
    {
        loslassen();
        xcb_key_symbols_free(m_symbole);
        xcb_disconnect(m_x);
    }
    GehalteneTaste(const GehalteneTaste&) = delete;
    GehalteneTaste& operator=(const GehalteneTaste&) = delete;

    bool gegriffen() const { return m_gegriffen; }
    bool druecken()
    {
        m_unten = senden(XCB_KEY_PRESS, m_strg) && senden(XCB_KEY_PRESS, m_alt) && senden(XCB_KEY_PRESS, m_leer);
        return m_unten;
    }
    bool loslassen()
    {
        if (!m_unten)
            return true;
        m_unten = false;
        return senden(XCB_KEY_RELEASE, m_leer) && senden(XCB_KEY_RELEASE, m_alt) && senden(XCB_KEY_RELEASE, m_strg);
    }
    // Whether the grab has taken a press of V (a Ctrl+V meant for the target) so far.
    bool vGenommen()
    {
        std::free(xcb_get_input_focus_reply(m_x, xcb_get_input_focus(m_x), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_x)) {
            if ((e->response_type & 0x7f) == XCB_KEY_PRESS &&
                reinterpret_cast<xcb_key_press_event_t*>(e)->detail == m_v)
                m_vGenommen = true;
            std::free(e);
        }
        return m_vGenommen;
    }

private:
    xcb_keycode_t code(xcb_keysym_t symbol)
    {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbole, symbol);
        const xcb_keycode_t c = codes ? codes[0] : xcb_keycode_t(0);
        std::free(codes);
        return c;
    }
    bool senden(quint8 art, xcb_keycode_t c)
    {
        xcb_generic_error_t* fehler = xcb_request_check(
            m_x, xcb_test_fake_input_checked(m_x, art, c, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0));
        std::free(fehler);
        return !fehler;
    }

    xcb_connection_t* m_x;
    xcb_key_symbols_t* m_symbole = nullptr;
    xcb_keycode_t m_strg = 0;
    xcb_keycode_t m_alt = 0;
    xcb_keycode_t m_leer = 0;
    xcb_keycode_t m_v = 0;
    bool m_gegriffen = false;
    bool m_unten = false;
    bool m_vGenommen = false;
};

// A key stuck down that no shortcut of this program holds (a broken keyboard, a crashed tool): F12,
// which the test's fields ignore. Let go with the object.
class KlemmendeTaste {
public:
    KlemmendeTaste()
        : m_x(xcb_connect(nullptr, nullptr))
    {
        xcb_key_symbols_t* symbole = xcb_key_symbols_alloc(m_x);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbole, XK_F12);
        m_code = codes ? codes[0] : xcb_keycode_t(0);
        std::free(codes);
        xcb_key_symbols_free(symbole);
        m_unten = m_code != 0 && senden(XCB_KEY_PRESS);
    }
    ~KlemmendeTaste()
    {
        if (m_unten)
            senden(XCB_KEY_RELEASE);
        xcb_disconnect(m_x);
    }
    KlemmendeTaste(const KlemmendeTaste&) = delete;
    KlemmendeTaste& operator=(const KlemmendeTaste&) = delete;
    bool unten() const { return m_unten; }

private:
    bool senden(quint8 art)
    {
        xcb_generic_error_t* fehler = xcb_request_check(
            m_x, xcb_test_fake_input_checked(m_x, art, m_code, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0));
        std::free(fehler);
        return !fehler;
    }

    xcb_connection_t* m_x;
    xcb_keycode_t m_code = 0;
    bool m_unten = false;
};

// The key of the program's shortcut that `GehalteneTaste` stands for.
quint32 leertastenCode()
{
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    xcb_key_symbols_t* symbole = xcb_key_symbols_alloc(x);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbole, XK_space);
    const quint32 code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbole);
    xcb_disconnect(x);
    return code;
}

} // namespace

Q_DECLARE_METATYPE(AuswahlKopierer::Ergebnis)
Q_DECLARE_METATYPE(AblageElement)

class TestX11Zustellung : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_qt;
    std::unique_ptr<Zielprozess> m_nutzer;
    std::optional<bool> m_ergebnis;
    std::shared_ptr<Zustellstand> m_stand = std::make_shared<Zustellstand>();
    std::optional<std::optional<Ziel>> m_ziel;
    std::optional<AuswahlKopierer::Ergebnis> m_kopie;

    QCoro::Task<> einfuegenLaufen(QString text, std::optional<Ziel> ziel, bool autoSend, bool ersetzen)
    {
        m_ergebnis = co_await TextEinfueger::einfuegen(m_stand, text, ziel, std::nullopt, autoSend, ersetzen);
    }
    QCoro::Task<> erfassenLaufen(MacZielLesezweck zweck)
    {
        m_ziel = co_await Ziel::erfassenAsync(MacZielApp::vordergrund(), zweck);
    }
    QCoro::Task<> kopierenLaufen(qint32 pid) { m_kopie = co_await AuswahlKopierer::kopiereAuswahl(m_stand, pid); }

    // The target as the controller captures it at dictation start.
    std::optional<Ziel> startZiel()
    {
        m_ziel.reset();
        erfassenLaufen(MacZielLesezweck::diktatStart);
        [&] { QVERIFY(QTest::qWaitFor([&] { return m_ziel.has_value(); }, 10000)); }();
        return m_ziel.value_or(std::nullopt);
    }
    // Starts a paste and waits until its text is on the clipboard (the 0.06 s wait has begun).
    bool einfuegenBisGeschrieben(const QString& text, std::optional<Ziel> ziel, bool autoSend = false)
    {
        m_ergebnis.reset();
        einfuegenLaufen(text, std::move(ziel), autoSend, false);
        return QTest::qWaitFor(
            [&] {
                return m_ergebnis.has_value() ||
                       X11Hilfen::ablageDaten(Zwischenablage::quelleTyp) == std::optional<QByteArray>("Wortfang");
            },
            10000);
    }
    bool ergebnisAbwarten()
    {
        return QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 10000);
    }
    QString hinweis() const
    {
        const auto h = OverlayFenster::shared().aktuellerHinweis();
        return h ? h->text : QString();
    }
    void qtFeld(const QString& feld, const QString& text, int anfang, int laenge = 0)
    {
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("text")},
                      {QStringLiteral("feld"), feld},
                      {QStringLiteral("text"), text}});
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("fokus")}, {QStringLiteral("feld"), feld}});
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("auswahl")},
                      {QStringLiteral("feld"), feld},
                      {QStringLiteral("anfang"), anfang},
                      {QStringLiteral("laenge"), laenge}});
        m_qt->zustand();
        // The focus has moved into the field as the accessibility bus sees it (a password field
        // shows no text).
        const QString sichtbar = feld == QStringLiteral("kennwort") ? QString() : text;
        [&] { QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()) == sichtbar; }, 10000)); }();
    }
    // A dictation's start in the empty line and its paste "eins", through to the clipboard's
    // return: afterwards the worker knows the field.
    std::optional<Ziel> ersterPaste()
    {
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        const bool gut = ziel && ziel->fokusLesbar && einfuegenBisGeschrieben(QStringLiteral("eins"), ziel);
        m_uhr.vorspulen(60ms);
        if (!gut || !ergebnisAbwarten() || m_ergebnis != std::optional<bool>(true) ||
            !m_qt->warteAufText(QStringLiteral("zeile"), QStringLiteral("eins")) ||
            !QTest::qWaitFor([&] { return abgeholt(); }, 5000))
            return std::nullopt;
        m_uhr.vorspulen(1500ms);
        return ziel;
    }
    QString qtText(const QString& feld) { return m_qt->zustand().value(feld).toString(); }
    // Whether the target fetched the text of the last paste.
    bool abgeholt() const { return m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::abgeholt; }
    void qtSchalten(const QString& befehl, bool an, const QString& feld = QString())
    {
        m_qt->befehl({{QStringLiteral("befehl"), befehl}, {QStringLiteral("an"), an}, {QStringLiteral("feld"), feld}});
        m_qt->zustand();
    }
    // The result of a paste whose text the target may never fetch: the fetch's wait runs on the
    // test's clock.
    bool ergebnisOderAbholfrist()
    {
        if (!QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 2000))
            m_uhr.vorspulen(TextEinfueger::abholFrist);
        return ergebnisAbwarten();
    }
    static bool gezeigt(const QString& text)
    {
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf()) {
            if (h.text == text)
                return true;
        }
        return false;
    }
    // Waits for an event of `ziel` named `name` (with `feld` = `text`, when given) that came after
    // the first `ab` events; its index, or -1.
    static qsizetype ereignisSeit(Zielprozess& ziel, qsizetype ab, const QString& name, const QString& text = QString(),
                                  int ms = 8000)
    {
        qsizetype gefunden = -1;
        (void)QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> alle = ziel.ereignisse();
                for (qsizetype i = ab; i < alle.size(); ++i) {
                    const QJsonObject& e = alle.at(i);
                    if (e.value(QStringLiteral("ereignis")) != name)
                        continue;
                    if (!text.isNull() && e.value(QStringLiteral("text")) != text)
                        continue;
                    gefunden = i;
                    return true;
                }
                return false;
            },
            ms);
        return gefunden;
    }
    // Starts a paste-last and waits until its text is on the clipboard.
    bool letztesBisGeschrieben(const QString& text)
    {
        m_stand->letztesPoliert = text;
        TextEinfueger::letztesDiktatEinfuegen(m_stand);
        return QTest::qWaitFor(
            [&] { return X11Hilfen::ablageDaten(Zwischenablage::quelleTyp) == std::optional<QByteArray>("Wortfang"); },
            10000);
    }
    // What the delivery has asked so far: trips to the accessibility worker, waits for the X server
    // on the frontmost window and on the keystrokes.
    struct Fragen {
        quint64 fahrten = 0;
        quint64 vordergrund = 0;
        quint64 tasten = 0;
    };
    static Fragen gefragt()
    {
        Zustellplattform& p = Zustellplattform::aktuell();
        Fragen f;
        if (auto* hilfen = dynamic_cast<AtspiBedienungshilfen*>(p.bedienungshilfen))
            f.fahrten = hilfen->fahrten();
        if (auto* vordergrund = dynamic_cast<XcbVordergrund*>(p.vordergrund))
            f.vordergrund = vordergrund->rundreisen();
        if (auto* tastatur = dynamic_cast<XTestTastatur*>(p.tastatur))
            f.tasten = tastatur->rundreisen();
        return f;
    }
    bool nutzerInhaltZurueck()
    {
        return X11Hilfen::ablageDaten(QStringLiteral("image/png")) ==
                   std::optional<QByteArray>(nutzerInhalt().typen.at(1).second) &&
               X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")) == std::optional<QByteArray>("Nutzertext");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        Zustellplattform::setzen({nullptr, nullptr, nullptr, nullptr, &m_uhr});
        // The program holds Ctrl+Alt+Space, as `GehalteneTaste` stands for it.
        const quint32 leertaste = leertastenCode();
        QVERIFY(leertaste != 0);
        Kuerzeltasten::installieren([leertaste] { return QList<quint32>{leertaste}; });
        Rueckmeldung::installieren(overlayRueckmeldung(OverlayFenster::shared()));
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
        m_qt = std::make_unique<Zielprozess>(QStringList{QStringLiteral("--titel"), QStringLiteral("Notizen")});
        QVERIFY(m_qt->bereit());
        m_nutzer = std::make_unique<Zielprozess>(QStringList{}, false);
        QVERIFY(m_nutzer->bereit());
        // The program joins the accessibility bus a moment after its window shows.
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()).has_value(); }, 15000));
    }

    void init()
    {
        standardLeeren();
        OverlayFenster::shared().verlaufLeeren();
        QVERIFY(m_nutzer->ablageSetzen(nutzerInhalt()));
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("spaet")}, {QStringLiteral("ms"), 0}});
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
    }

    void cleanup()
    {
        // Let every follow-up of the case (restore, expiry) run out.
        m_uhr.vorspulen(100s);
        QTest::qWait(50);
    }

    void cleanupTestCase()
    {
        m_qt.reset();
        m_nutzer.reset();
        m_wm.reset();
    }

    void qtZeileCaretInDerMitte()
    {
        // With a confirmation bar, which shows under the caret.
        UserDefaults::standard().set(Einstellung::blaseFunkePreset.name(), QStringLiteral("sparsam"));
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo Welt"), 6);
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(ziel && ziel->fokusLesbar);
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("schöne "), ziel));
        QVERIFY(!m_ergebnis);

        // While the paste is under way, every client sees the markers, and a clipboard manager of the
        // desktops' own convention that this text is not to be kept.
        const QStringList typen = X11Hilfen::ablageTypen();
        QVERIFY(typen.contains(Zwischenablage::fluechtigTyp));
        QVERIFY(typen.contains(Zwischenablage::quelleTyp));
        QVERIFY(!typen.contains(QStringLiteral("image/png")));
        QCOMPARE(X11Hilfen::ablageDaten(Zwischenablage::kdeHinweisTyp), std::optional<QByteArray>("secret"));

        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(m_qt->warteAufText(QStringLiteral("zeile"), QStringLiteral("Hallo schöne Welt")));
        QVERIFY(OverlayFenster::shared().zustellort);
        QCOMPARE(m_stand->letztesZiel, ziel);

        QVERIFY(QTest::qWaitFor([&] { return abgeholt(); }, 5000));
        m_uhr.vorspulen(1500ms);
        QVERIFY(nutzerInhaltZurueck());
    }

    void gtkEintragCaretInDerMitte()
    {
        QProcess zenity;
        zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=Eingabe"),
                                                QStringLiteral("--entry-text=Hallo Welt")});
        QVERIFY(zenity.waitForStarted());
        const qint32 pid = qint32(zenity.processId());
        QVERIFY(X11Hilfen::aktivieren(pid, 10000));
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid).has_value(); }, 10000));
        std::optional<Ziel> ziel;
        QVERIFY(QTest::qWaitFor(
            [&] {
                ziel = X11Hilfen::caretSetzen(pid, 6) ? startZiel() : std::nullopt;
                return ziel && ziel->auswahl == std::optional<TextBereich>(TextBereich{6, 0});
            },
            10000));
        QCOMPARE(ziel->kontextVorCursor, std::optional<QString>(QStringLiteral("Hallo ")));

        // Sent automatically: Return 0.6 s after the paste, into the same entry.
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("schöne "), ziel, true));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(
            QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid) == QStringLiteral("Hallo schöne Welt"); }, 5000));
        QCOMPARE(zenity.state(), QProcess::Running);
        m_uhr.vorspulen(599ms);
        QCOMPARE(zenity.state(), QProcess::Running);
        m_uhr.vorspulen(1ms);
        // The Return step awaits a capture off the main thread; the restore waits for that step.
        QVERIFY2(QTest::qWaitFor([&] { return zenity.state() == QProcess::NotRunning; }, 10000), qPrintable(hinweis()));
        QCOMPARE(QString::fromUtf8(zenity.readAllStandardOutput()), QStringLiteral("Hallo schöne Welt\n"));
        m_uhr.vorspulen(900ms);
        QVERIFY(QTest::qWaitFor([&] { return nutzerInhaltZurueck(); }, 5000));
    }

    void zweiterPasteFragtNichts()
    {
        // Two pastes into the same field with no event between them: the second one's checks
        // (secure input and the target, before the write and after the pause) are answered from
        // what the accessibility worker already knows.
        const std::optional<Ziel> ziel = ersterPaste();
        QVERIFY(ziel);

        const quint64 vorher = AtspiArbeiter::shared().anrufe();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral(" zwei"), ziel));
        const Fragen vorDerTaste = gefragt();
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QCOMPARE(AtspiArbeiter::shared().anrufe() - vorher, quint64(0));
        // After the pause the checks are answered on the main thread, without a trip to the
        // worker; the X server is asked for the frontmost window twice (for the checks, and again
        // for the keystroke) and waited for three times on the keyboard: whether a key is still held
        // (before the checks), then by the keystroke (the keys held and the active layout, then one
        // verdict on all its events).
        const Fragen nachDerTaste = gefragt();
        QCOMPARE(nachDerTaste.fahrten - vorDerTaste.fahrten, quint64(0));
        QCOMPARE(nachDerTaste.vordergrund - vorDerTaste.vordergrund, quint64(4));
        QCOMPARE(nachDerTaste.tasten - vorDerTaste.tasten, quint64(3));
        QVERIFY(m_qt->warteAufText(QStringLiteral("zeile"), QStringLiteral("eins zwei")));
    }

    void aenderungNachDemStartWirdGesehen_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("hinweisAnfang");
        QTest::addRow("Fokus im Passwortfeld")
            << QStringLiteral("kennwort")
            << QStringLiteral("Ein anderes Programm blockiert gerade die Tastatureingabe");
        QTest::addRow("Fokus in einem anderen Feld") << QStringLiteral("flaeche") << zielUnsicher;
    }

    void aenderungNachDemStartWirdGesehen()
    {
        // What the start learnt of the field is kept only until the target reports a change: the
        // focus moving on between start and paste is seen, and nothing lands in the wrong field.
        QFETCH(QString, feld);
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5);
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(ziel && ziel->fokusLesbar);
        qtFeld(feld, QString(), 0);
        m_ergebnis.reset();
        einfuegenLaufen(QStringLiteral(" Welt"), ziel, false, false);
        // Refused before the clipboard's pause; the clock is moved on in case it got that far.
        QTest::qWait(200);
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QFETCH(QString, hinweisAnfang);
        QVERIFY2(hinweis().startsWith(hinweisAnfang), qPrintable(hinweis()));
        QTest::qWait(200);
        QCOMPARE(qtText(QStringLiteral("zeile")), QStringLiteral("Hallo"));
        QCOMPARE(qtText(feld), QString());
    }

    void fokuswechselInDerPauseWirdGesehen_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addRow("Passwortfeld") << QStringLiteral("kennwort");
        QTest::addRow("anderes Feld") << QStringLiteral("flaeche");
    }

    void fokuswechselInDerPauseWirdGesehen()
    {
        // The checks before the write were answered from what the worker knew (a paste into the
        // same field came before); the focus moving on during the pause is still seen after it.
        QFETCH(QString, feld);
        const std::optional<Ziel> ziel = ersterPaste();
        QVERIFY(ziel);

        QVERIFY(einfuegenBisGeschrieben(QStringLiteral(" zwei"), ziel));
        const quint64 stand = AtspiArbeiter::shared().stand();
        qtFeld(feld, QString(), 0);
        QVERIFY(QTest::qWaitFor([&] { return AtspiArbeiter::shared().stand() != stand; }, 5000));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QCOMPARE(hinweis(), zielUnsicher);
        QTest::qWait(200);
        QCOMPARE(qtText(QStringLiteral("zeile")), QStringLiteral("eins"));
        QCOMPARE(qtText(feld), QString());
    }

    void einfuegenOhneBedienungshilfen_data()
    {
        QTest::addColumn<bool>("gtk");
        QTest::addRow("Qt") << false;
        QTest::addRow("GTK") << true;
    }
    void einfuegenOhneBedienungshilfen()
    {
        // A default GNOME or KDE session: the accessibility bus is off. Nothing of the target can be
        // read, as with an unknown target, and the paste goes ahead through XTest all the same.
        QFETCH(bool, gtk);
        QProcess zenity;
        qint32 pid = m_qt->pid();
        if (gtk) {
            zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=Eingabe")});
            QVERIFY(zenity.waitForStarted());
            pid = qint32(zenity.processId());
            QVERIFY(X11Hilfen::aktivieren(pid, 10000));
            QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid).has_value(); }, 10000));
        } else {
            qtFeld(QStringLiteral("zeile"), QString(), 0);
        }
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        const std::optional<Ziel> ziel = startZiel();
        const bool nichtsLesbar = !ziel || !ziel->fokusLesbar;
        m_ergebnis.reset();
        const bool geschrieben = einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel);
        m_uhr.vorspulen(60ms);
        const bool fertig = ergebnisAbwarten();
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        QVERIFY(nichtsLesbar);
        QVERIFY(geschrieben);
        QVERIFY2(fertig, qPrintable(hinweis()));
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        if (gtk) {
            // Read back over the bus, which is on again (the entry asks this process for the
            // clipboard's content while the test waits).
            QTRY_COMPARE_WITH_TIMEOUT(X11Hilfen::fokusText(pid), std::optional<QString>(QStringLiteral("Diktat")),
                                      5000);
            zenity.kill();
            zenity.waitForFinished();
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(qtText(QStringLiteral("zeile")), QStringLiteral("Diktat"), 5000);
        }
    }

    void keinReturnInAnderesZiel()
    {
        QProcess zenity;
        zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=Eingabe")});
        QVERIFY(zenity.waitForStarted());
        const qint32 pid = qint32(zenity.processId());
        QVERIFY(X11Hilfen::aktivieren(pid, 10000));
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid).has_value(); }, 10000));
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Frage"), ziel, true));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid) == QStringLiteral("Frage"); }, 5000));

        // The user switches to the notes before the Return.
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
        m_uhr.vorspulen(600ms);
        QVERIFY(QTest::qWaitFor(
            [&] { return hinweis() == QStringLiteral("Nicht automatisch gesendet — Ziel und Text bitte prüfen."); },
            5000));
        QCOMPARE(zenity.state(), QProcess::Running);
        zenity.kill();
        zenity.waitForFinished();
    }

    void textBleibtInDerAblage_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("ergebnis");
        QTest::addColumn<QString>("hinweisAnfang");
        QTest::addRow("nur Zwischenablage")
            << QStringLiteral("nurZwischenablage") << true << QStringLiteral("In Zwischenablage kopiert");
        QTest::addRow("Passwortfeld") << QStringLiteral("passwort") << false
                                      << QStringLiteral("Ein anderes Programm blockiert gerade die Tastatureingabe");
    }

    void textBleibtInDerAblage()
    {
        QFETCH(QString, fall);
        const QString feld = fall == QStringLiteral("passwort") ? QStringLiteral("kennwort") : QStringLiteral("zeile");
        qtFeld(feld, QString(), 0);
        if (fall == QStringLiteral("nurZwischenablage"))
            UserDefaults::standard().set(fall, true);
        if (fall == QStringLiteral("keinRecht"))
            QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));

        m_ergebnis.reset();
        einfuegenLaufen(QStringLiteral("Diktat"), std::nullopt, false, false);
        const bool fertig = ergebnisAbwarten();
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        QVERIFY(fertig);
        QTEST(*m_ergebnis, "ergebnis");
        QFETCH(QString, hinweisAnfang);
        QVERIFY2(hinweis().startsWith(hinweisAnfang), qPrintable(hinweis()));

        // The text waits on the clipboard for the user, marked as auto-generated.
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("Diktat"));
        QVERIFY(X11Hilfen::ablageTypen().contains(Zwischenablage::automatischTyp));
        QCOMPARE(X11Hilfen::ablageDaten(Zwischenablage::quelleTyp), std::optional<QByteArray>("Wortfang"));
        QTest::qWait(200);
        QCOMPARE(qtText(feld), QString());
        m_uhr.vorspulen(3s);
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("Diktat"));
    }

    void zielWechseltWaehrendDesEinfuegens()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5);
        const std::optional<Ziel> ziel = startZiel();
        QProcess zenity;
        zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--text=Anderes Fenster")});
        QVERIFY(zenity.waitForStarted());
        const qint32 pid = qint32(zenity.processId());
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(pid).has_value(); }, 10000));
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));

        QVERIFY(einfuegenBisGeschrieben(QStringLiteral(" Welt"), ziel));
        // Another window comes to the front during the 0.06 s wait.
        QVERIFY(X11Hilfen::aktivieren(pid));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        // Restored at once, nothing pasted anywhere.
        QVERIFY(nutzerInhaltZurueck());
        QTest::qWait(200);
        QCOMPARE(X11Hilfen::fokusText(pid), std::optional<QString>(QString()));
        QCOMPARE(qtText(QStringLiteral("zeile")), QStringLiteral("Hallo"));
        QCOMPARE(hinweis(), zielUnsicher);
        // Its action copies the text without markers.
        QVERIFY(OverlayFenster::shared().aktionAusloesen());
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>(" Welt"));
        QVERIFY(!X11Hilfen::ablageTypen().contains(Zwischenablage::quelleTyp));
        zenity.kill();
        zenity.waitForFinished();
    }

    void auswahlKopieren_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anfang");
        QTest::addColumn<int>("laenge");
        QTest::addColumn<AuswahlKopierer::Ergebnis>("erwartet");
        QTest::addColumn<bool>("geaendert");
        using E = AuswahlKopierer::Ergebnis;
        QTest::addRow("Auswahl") << QStringLiteral("zeile") << QStringLiteral("Hallo schöne Welt") << 6 << 6
                                 << E{E::Art::text, QStringLiteral("schöne")} << true;
        QTest::addRow("8001 Zeichen") << QStringLiteral("flaeche") << QString(8001, u'x') << 0 << 8001
                                      << E{E::Art::zuLang, QString()} << true;
        // Ctrl+C changes nothing: told as not answered, which it is.
        QTest::addRow("nichts ausgewaehlt") << QStringLiteral("zeile") << QStringLiteral("Hallo") << 2 << 0
                                            << E{E::Art::ohneAntwort, QString()} << false;
    }

    void auswahlKopieren()
    {
        QFETCH(QString, feld);
        QFETCH(QString, text);
        QFETCH(int, anfang);
        QFETCH(int, laenge);
        QFETCH(bool, geaendert);
        qtFeld(feld, text, anfang, laenge);
        Ablage& ablage = *Zustellplattform::aktuell().ablage;
        const quint64 vorher = ablage.aenderungen();

        m_kopie.reset();
        kopierenLaufen(m_qt->pid());
        // Real time for the target and the reads, the test's clock for the 0.05 s polls.
        for (int i = 0; i < 200 && !m_kopie; ++i) {
            QTest::qWait(10);
            m_uhr.vorspulen(10ms);
        }
        QVERIFY(m_kopie);
        QTEST(*m_kopie, "erwartet");
        QVERIFY(nutzerInhaltZurueck());
        // Ctrl+C and the restore are two owner changes; without a selection there is none.
        QCOMPARE(ablage.aenderungen() - vorher, geaendert ? quint64(2) : quint64(0));
    }

    // The dictation stopped with its hotkey, the key still down when the text is ready: while it is
    // down the hotkey's grab would take Ctrl+V. The paste waits for the key and lands.
    void gehalteneTasteWirdAbgewartet()
    {
        GehalteneTaste hotkey;
        QVERIFY(hotkey.gegriffen());
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(ziel && ziel->fokusLesbar);
        QVERIFY(hotkey.druecken());
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel));
        m_uhr.vorspulen(60ms);
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(20);
            m_uhr.vorspulen(TextEinfueger::loslassTakt);
        }
        QVERIFY(!m_ergebnis);
        QVERIFY(hotkey.loslassen());
        for (int i = 0; i < 10 && !m_ergebnis; ++i) {
            QTest::qWait(20);
            m_uhr.vorspulen(TextEinfueger::loslassTakt);
        }
        QVERIFY(ergebnisOderAbholfrist());
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(m_qt->warteAufText(QStringLiteral("zeile"), QStringLiteral("Diktat")));
    }

    // Another window of the same process comes to the front, or is what is left once the target's
    // window is closed: it is another target, with the accessibility bus and without it.
    void anderesFensterDesselbenProgramms_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<bool>("geschlossen");
        QTest::addRow("zweites Fenster, ohne Bedienungshilfen") << false << false;
        QTest::addRow("Zielfenster geschlossen, ohne Bedienungshilfen") << false << true;
        QTest::addRow("zweites Fenster, mit Bedienungshilfen") << true << false;
        QTest::addRow("Zielfenster geschlossen, mit Bedienungshilfen") << true << true;
    }

    void anderesFensterDesselbenProgramms()
    {
        QFETCH(bool, bus);
        QFETCH(bool, geschlossen);
        const QString zweites = QStringLiteral("Zweites Fenster");
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("text")},
                      {QStringLiteral("feld"), QStringLiteral("zweite")},
                      {QStringLiteral("text"), QString()}});
        qtSchalten(QStringLiteral("zweitesFenster"), true);
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid(), 10000, zweites));
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid(), 10000, QStringLiteral("Notizen")));
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5);
        if (!bus)
            QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        const std::optional<Ziel> ziel = startZiel();
        if (geschlossen)
            qtSchalten(QStringLiteral("hauptfenster"), false);
        const bool vorne = X11Hilfen::aktivieren(m_qt->pid(), 10000, zweites);
        m_ergebnis.reset();
        einfuegenLaufen(QStringLiteral(" Welt"), ziel, false, false);
        QTest::qWait(200);
        m_uhr.vorspulen(60ms);
        const bool fertig = ergebnisOderAbholfrist();
        const QString zweiteText = qtText(QStringLiteral("zweite"));
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        qtSchalten(QStringLiteral("hauptfenster"), true);
        qtSchalten(QStringLiteral("zweitesFenster"), false);

        QVERIFY(ziel && ziel->aktivesFenster);
        QVERIFY(vorne);
        QVERIFY(fertig);
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QCOMPARE(hinweis(), zielUnsicher);
        QCOMPARE(zweiteText, QString());
        QCOMPARE(qtText(QStringLiteral("zeile")), QStringLiteral("Hallo"));
        QVERIFY(nutzerInhaltZurueck());
    }

    // A read-only field takes Ctrl+V and fetches nothing: not pasted, no Return, the text on offer,
    // the user's content back.
    void lesefeldHoltNichtsAb()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5);
        qtSchalten(QStringLiteral("nurLesen"), true, QStringLiteral("zeile"));
        const std::optional<Ziel> ziel = startZiel();
        const bool geschrieben = einfuegenBisGeschrieben(QStringLiteral(" Welt"), ziel, true);
        m_uhr.vorspulen(60ms);
        // The field has had the keystroke by now.
        QTest::qWait(300);
        const bool offen = !m_ergebnis;
        m_uhr.vorspulen(TextEinfueger::abholFrist);
        const bool fertig = ergebnisAbwarten();
        qtSchalten(QStringLiteral("nurLesen"), false, QStringLiteral("zeile"));
        QVERIFY(geschrieben);
        QVERIFY(offen);
        QVERIFY(fertig);
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QCOMPARE(hinweis(), zielUnsicher);
        QVERIFY(nutzerInhaltZurueck());
        QCOMPARE(qtText(QStringLiteral("zeile")), QStringLiteral("Hallo"));
    }

    // A target busy for 2.5 s when Ctrl+V comes (a busy office window, a remote session): it fetches
    // the text late. Until it does, the text stays on the clipboard and the user is told where it is;
    // the late fetch gets the dictation, never the user's content, and is told as pasted; the user's
    // content comes back after it; the Return only after the fetch; a paste-last meanwhile adds no
    // second paste.
    void spaeteAbholung_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addRow("Diktat") << QStringLiteral("diktat");
        QTest::addRow("Diktat mit automatischem Senden") << QStringLiteral("senden");
        QTest::addRow("Bearbeiten") << QStringLiteral("bearbeiten");
        QTest::addRow("Letztes einfügen") << QStringLiteral("letztes");
        QTest::addRow("Letztes einfügen, während das Ziel noch nicht abgeholt hat") << QStringLiteral("nochmal");
    }

    void spaeteAbholung()
    {
        QFETCH(QString, weg);
        const bool bearbeiten = weg == QStringLiteral("bearbeiten");
        const QString text = bearbeiten ? QStringLiteral("liebe") : QStringLiteral("Diktat");
        const QString erwartet = bearbeiten ? QStringLiteral("Hallo liebe Welt") : QStringLiteral("Diktat");
        if (bearbeiten)
            qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo schöne Welt"), 6, 6);
        else
            qtFeld(QStringLiteral("zeile"), QString(), 0);
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("spaet")}, {QStringLiteral("ms"), 2500}});
        const qsizetype ab = m_qt->ereignisse().size();
        m_ergebnis.reset();
        if (weg == QStringLiteral("letztes")) {
            QVERIFY(letztesBisGeschrieben(text));
        } else {
            m_ziel.reset();
            erfassenLaufen(bearbeiten ? MacZielLesezweck::bearbeitung : MacZielLesezweck::diktatStart);
            QVERIFY(QTest::qWaitFor([&] { return m_ziel.has_value(); }, 10000));
            m_ergebnis.reset();
            einfuegenLaufen(text, *m_ziel, weg == QStringLiteral("senden"), bearbeiten);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return X11Hilfen::ablageDaten(Zwischenablage::quelleTyp) == std::optional<QByteArray>("Wortfang");
                },
                10000));
        }
        m_uhr.vorspulen(60ms);
        // The target has the keys and is busy now.
        QVERIFY(ereignisSeit(*m_qt, ab, QStringLiteral("spaet")) >= 0);
        m_uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        QVERIFY(!m_ergebnis);
        QCOMPARE(hinweis(), nochNicht);
        if (weg == QStringLiteral("nochmal")) {
            m_stand->letztesPoliert = text;
            const Fragen vorher = gefragt();
            TextEinfueger::letztesDiktatEinfuegen(m_stand);
            QCOMPARE(hinweis(), nochNicht);
            QCOMPARE(gefragt().tasten, vorher.tasten);
        }
        // 2.5 s after the keystroke on the delivery's clock too.
        m_uhr.vorspulen(940ms);
        const qsizetype eingefuegt = ereignisSeit(*m_qt, ab, QStringLiteral("text"), erwartet);
        QVERIFY2(eingefuegt >= 0, qPrintable(qtText(QStringLiteral("zeile"))));
        if (weg != QStringLiteral("letztes") && weg != QStringLiteral("nochmal")) {
            QVERIFY(ergebnisAbwarten());
            QCOMPARE(m_ergebnis, std::optional<bool>(true));
        }
        QTRY_COMPARE_WITH_TIMEOUT(hinweis(), spaetEingefuegt, 5000);
        if (weg == QStringLiteral("senden")) {
            // The Return 0.6 s after the fetch, into the field that holds the text.
            QTest::qWait(100);
            QCOMPARE(ereignisSeit(*m_qt, ab, QStringLiteral("return"), QString(), 0), qsizetype(-1));
            m_uhr.vorspulen(TextEinfueger::returnVerzug);
            QVERIFY(ereignisSeit(*m_qt, eingefuegt, QStringLiteral("return")) > eingefuegt);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_uhr.vorspulen(0ms);
                return nutzerInhaltZurueck();
            },
            5000));
        // Once only.
        QTest::qWait(300);
        QCOMPARE(qtText(QStringLiteral("zeile")), erwartet);
    }

    // A clipboard manager (a second X client that fetches the text of every new owner at once,
    // markers or not) fetches the dictation in the pause before Ctrl+V. Only the target's own fetch
    // after the keystroke counts: a target that never fetches is told "nicht eingefügt" and gets no
    // Return; one that fetches is pasted and sent.
    void ablageverwalterHoltBeiJedemWechsel_data()
    {
        QTest::addColumn<bool>("zielHoltAb");
        QTest::addRow("Ziel holt nie ab") << false;
        QTest::addRow("Ziel holt ab") << true;
    }

    void ablageverwalterHoltBeiJedemWechsel()
    {
        QFETCH(bool, zielHoltAb);
        Zielprozess verwalter({QStringLiteral("--verwalter"), QStringLiteral("1")}, false);
        QVERIFY(verwalter.bereit());
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo"), 5);
        if (!zielHoltAb)
            qtSchalten(QStringLiteral("nurLesen"), true, QStringLiteral("zeile"));
        const std::optional<Ziel> ziel = startZiel();
        const qsizetype ab = m_qt->ereignisse().size();
        const qsizetype verwaltetAb = verwalter.ereignisse().size();
        const bool geschrieben = einfuegenBisGeschrieben(QStringLiteral(" Welt"), ziel, true);
        const bool verwaltet =
            ereignisSeit(verwalter, verwaltetAb, QStringLiteral("verwaltet"), QStringLiteral(" Welt")) >= 0;
        m_uhr.vorspulen(60ms);
        // The field has had the keystroke by now.
        QTest::qWait(300);
        if (!zielHoltAb)
            m_uhr.vorspulen(TextEinfueger::abholFrist);
        const bool fertig = ergebnisAbwarten();
        m_uhr.vorspulen(TextEinfueger::returnVerzug);
        const bool returnGesendet =
            ereignisSeit(*m_qt, ab, QStringLiteral("return"), QString(), zielHoltAb ? 3000 : 300) >= 0;
        qtSchalten(QStringLiteral("nurLesen"), false, QStringLiteral("zeile"));
        QVERIFY(geschrieben);
        QVERIFY(verwaltet);
        QVERIFY(fertig);
        QCOMPARE(m_ergebnis, std::optional<bool>(zielHoltAb));
        QCOMPARE(returnGesendet, zielHoltAb);
        QCOMPARE(qtText(QStringLiteral("zeile")), zielHoltAb ? QStringLiteral("Hallo Welt") : QStringLiteral("Hallo"));
        if (!zielHoltAb)
            QCOMPARE(hinweis(), zielUnsicher);
    }

    // The edit's Ctrl+C reaches a program busy for 2.5 s: the copy is told as not answered (not as
    // nothing selected), and the copy that comes late gives the user's clipboard back.
    void spaeteKopieGibtDieAblageZurueck()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo schöne Welt"), 6, 6);
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("spaet")}, {QStringLiteral("ms"), 2500}});
        const qsizetype ab = m_qt->ereignisse().size();
        m_kopie.reset();
        kopierenLaufen(m_qt->pid());
        // Real time for the target and the reads, the test's clock in step for the polls.
        QElapsedTimer uhr;
        uhr.start();
        while (!m_kopie && uhr.elapsed() < 5000) {
            QTest::qWait(10);
            m_uhr.vorspulen(10ms);
        }
        QCOMPARE(m_kopie,
                 std::optional(AuswahlKopierer::Ergebnis{AuswahlKopierer::Ergebnis::Art::ohneAntwort, QString()}));
        bool wach = false;
        while (!wach && uhr.elapsed() < 8000) {
            QTest::qWait(20);
            m_uhr.vorspulen(20ms);
            wach = ereignisSeit(*m_qt, ab, QStringLiteral("wach"), QString(), 0) >= 0;
        }
        QVERIFY(wach);
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_uhr.vorspulen(10ms);
                return nutzerInhaltZurueck();
            },
            5000));
        m_uhr.vorspulen(10s);
        QVERIFY(nutzerInhaltZurueck());
    }

    // After "no selection received" the user selects and copies in the same program: that copy is
    // the user's and stays; only a copy with the time of the program's own Ctrl+C would be the late
    // answer whose clipboard is given back.
    void nutzerKopieNachDerWartezeitBleibt()
    {
        qtFeld(QStringLiteral("zeile"), QStringLiteral("Hallo schöne Welt"), 5);
        m_kopie.reset();
        kopierenLaufen(m_qt->pid());
        for (int i = 0; i < 200 && !m_kopie; ++i) {
            QTest::qWait(10);
            m_uhr.vorspulen(10ms);
        }
        QCOMPARE(m_kopie,
                 std::optional(AuswahlKopierer::Ergebnis{AuswahlKopierer::Ergebnis::Art::ohneAntwort, QString()}));
        m_qt->befehl({{QStringLiteral("befehl"), QStringLiteral("auswahl")},
                      {QStringLiteral("feld"), QStringLiteral("zeile")},
                      {QStringLiteral("anfang"), 6},
                      {QStringLiteral("laenge"), 6}});
        m_qt->zustand();
        QVERIFY(Zustellplattform::aktuell().tastatur->druecken(Tastatur::Taste::kopieren, false));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")) == std::optional<QByteArray>("schöne");
            },
            5000));
        for (int i = 0; i < 100; ++i) {
            QTest::qWait(5);
            m_uhr.vorspulen(100ms);
        }
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("schöne"));
    }

    // A window that names no process (no _NET_WM_PID, as Tk's) is still the active program: its
    // client's process comes from the server, and its app id, where the window names none, from
    // the process's executable.
    void vordergrundOhneProzessAngabe_data()
    {
        QTest::addColumn<QStringList>("argumente");
        QTest::addColumn<QString>("appID");
        QTest::addRow("mit _NET_WM_PID") << QStringList{} << QStringLiteral("xziel");
        QTest::addRow("ohne _NET_WM_PID")
            << QStringList{QStringLiteral("--ohnePid"), QStringLiteral("1")} << QStringLiteral("xziel");
        QTest::addRow("ohne _NET_WM_PID und WM_CLASS")
            << QStringList{QStringLiteral("--ohnePid"), QStringLiteral("1"), QStringLiteral("--ohneKlasse"),
                           QStringLiteral("1")}
            << QStringLiteral("wortfang_xzielprogramm");
    }

    void vordergrundOhneProzessAngabe()
    {
        QFETCH(QStringList, argumente);
        QFETCH(QString, appID);
        Zielprozess ziel(Zielart::x, argumente);
        QVERIFY(ziel.bereit() && ziel.fenster());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        XcbVordergrund vorne;
        const std::optional<Vordergrund::Programm> programm = vorne.aktuell();
        QVERIFY(programm);
        QCOMPARE(programm->pid, ziel.pid());
        QCOMPARE(programm->fenster, ziel.fenster());
        QCOMPARE(programm->appID, std::optional<QString>(appID));
        QCOMPARE(AppKennung::fuerPid(ziel.pid()), std::optional<QString>(appID));
    }

    // The edit's Ctrl+C reaches a program without a toolkit that copies 2.5 s late: with the key's
    // time, with CurrentTime, or with the server's time read when it copies. A copy by the target's
    // program without a time of its own is the late copy: the user's content comes back, as for
    // one with the key's time. One with a later time of its own there cannot be told from the
    // user's copy: it stays, and the user is told the clipboard holds it now. The user's own copy
    // (a key of his in the target's program, or a copy in another program) stays.
    void spaeteKopieOhneToolkit_data()
    {
        QTest::addColumn<QString>("art"); // "taste", "jetzt", "server", "nutzerImZiel", "nutzerWoanders"
        QTest::addColumn<bool>("zurueck");
        QTest::addColumn<bool>("gemeldet");
        QTest::addRow("Kopie mit der Zeit der Taste") << QStringLiteral("taste") << true << false;
        QTest::addRow("Kopie mit CurrentTime") << QStringLiteral("jetzt") << true << false;
        QTest::addRow("Kopie mit der Serverzeit beim Kopieren") << QStringLiteral("server") << false << true;
        QTest::addRow("Nutzer kopiert im selben Programm") << QStringLiteral("nutzerImZiel") << false << true;
        QTest::addRow("Nutzer kopiert in einem anderen Programm") << QStringLiteral("nutzerWoanders") << false << false;
    }

    void spaeteKopieOhneToolkit()
    {
        QFETCH(QString, art);
        QFETCH(bool, zurueck);
        QFETCH(bool, gemeldet);
        const bool nutzer = art.startsWith(QStringLiteral("nutzer"));
        Zielprozess ziel(Zielart::x, {QStringLiteral("--zeit"), nutzer ? QStringLiteral("taste") : art});
        QVERIFY(ziel.bereit());
        QVERIFY(X11Hilfen::aktivieren(ziel.pid()));
        ziel.befehl({{QStringLiteral("befehl"), QStringLiteral("auswahl")},
                     {QStringLiteral("text"), QStringLiteral("Auswahl")}});
        if (nutzer)
            ziel.befehl({{QStringLiteral("befehl"), QStringLiteral("kopiertNicht")}, {QStringLiteral("an"), true}});
        else
            ziel.befehl({{QStringLiteral("befehl"), QStringLiteral("spaet")},
                         {QStringLiteral("ms"), 2500},
                         {QStringLiteral("einmal"), true}});
        (void)ziel.warteAuf([](const QJsonObject&) { return true; }, 0);
        QTest::qWait(100);
        m_kopie.reset();
        kopierenLaufen(ziel.pid());
        QElapsedTimer uhr;
        uhr.start();
        while (!m_kopie && uhr.elapsed() < 5000) {
            QTest::qWait(10);
            m_uhr.vorspulen(10ms);
        }
        QCOMPARE(m_kopie,
                 std::optional(AuswahlKopierer::Ergebnis{AuswahlKopierer::Ergebnis::Art::ohneAntwort, QString()}));
        if (art == QStringLiteral("nutzerImZiel")) {
            ziel.befehl({{QStringLiteral("befehl"), QStringLiteral("kopiertNicht")}, {QStringLiteral("an"), false}});
            QTest::qWait(100);
            QVERIFY(Zustellplattform::aktuell().tastatur->druecken(Tastatur::Taste::kopieren, false));
        } else if (art == QStringLiteral("nutzerWoanders")) {
            AblageElement woanders;
            woanders.setzen(QStringLiteral("text/plain"), "Auswahl");
            QVERIFY(m_nutzer->ablageSetzen(woanders));
        }
        QVERIFY(
            ziel.warteAuf(
                [](const QJsonObject& e) { return e.value(QStringLiteral("ereignis")) == QStringLiteral("ablage"); },
                8000) ||
            art == QStringLiteral("nutzerWoanders"));
        // The clock goes on in step; the copy is looked at within its watch, and the content given
        // back is written until it takes.
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(10);
            m_uhr.vorspulen(20ms);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_uhr.vorspulen(10ms);
                return nutzerInhaltZurueck() == zurueck;
            },
            5000));
        m_uhr.vorspulen(10s);
        QTest::qWait(50);
        QCOMPARE(nutzerInhaltZurueck(), zurueck);
        if (!zurueck)
            QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("Auswahl"));
        bool meldung = false;
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf())
            meldung = meldung ||
                      h.text == QStringLiteral(
                                    "Die Zwischenablage enthält jetzt die Auswahl, nicht mehr deinen vorigen Inhalt.");
        QCOMPARE(meldung, gemeldet);
    }

    // An empty clipboard before a paste is empty again after it; text, HTML and an image come back
    // as they were.
    void ablageWieVorher_data()
    {
        QTest::addColumn<AblageElement>("vorher");
        QTest::addRow("leer") << AblageElement();
        AblageElement text;
        text.setzen(QStringLiteral("text/plain"), "Nutzertext");
        QTest::addRow("Text") << text;
        AblageElement html;
        html.setzen(QStringLiteral("text/html"), "<b>fett</b>");
        html.setzen(QStringLiteral("text/plain"), "fett");
        QTest::addRow("HTML") << html;
        AblageElement bild;
        bild.setzen(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\nbild", 12));
        QTest::addRow("Bild") << bild;
    }

    void ablageWieVorher()
    {
        QFETCH(AblageElement, vorher);
        if (vorher.leer())
            QVERIFY(m_nutzer->ablageLeeren());
        else
            QVERIFY(m_nutzer->ablageSetzen(vorher));
        QVERIFY(X11Hilfen::ablageTypen().isEmpty() == vorher.leer());
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const qsizetype ab = m_qt->ereignisse().size();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), startZiel()));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(ereignisSeit(*m_qt, ab, QStringLiteral("text"), QStringLiteral("Diktat")) >= 0);
        m_uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        if (vorher.leer()) {
            QVERIFY(X11Hilfen::ablageTypen().isEmpty());
            return;
        }
        const std::optional<AblageElement> danach = X11Hilfen::ablageLesen();
        QVERIFY(danach);
        for (const auto& [typ, daten] : vorher.typen)
            QCOMPARE(X11Hilfen::ablageDaten(typ), std::optional<QByteArray>(daten));
        QVERIFY(!danach->hat(Zwischenablage::quelleTyp));
    }

    // A key stuck down that no shortcut of this program holds takes no keystroke away: the paste
    // does not wait for it.
    void klemmendeFremdeTasteHaeltNichtAuf()
    {
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        const qsizetype ab = m_qt->ereignisse().size();
        KlemmendeTaste klemmt;
        QVERIFY(klemmt.unten());
        LogLeser::leeren();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel));
        m_uhr.vorspulen(60ms);
        // No more of the delivery's clock passes: a wait for the key would never end.
        QVERIFY(QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 3000));
        QCOMPARE(m_ergebnis, std::optional<bool>(true));
        QVERIFY(ereignisSeit(*m_qt, ab, QStringLiteral("text"), QStringLiteral("Diktat")) >= 0);
        QVERIFY(LogLeser::meldungen().filter(QStringLiteral("noch gedrückt")).isEmpty());
    }

    // The stop key still down past the wait: Ctrl+V would go to its grab, not to the target. None is
    // sent, the user learns the true cause, and the user's content is back.
    void gehalteneTasteUeberDieFrist()
    {
        GehalteneTaste hotkey;
        QVERIFY(hotkey.gegriffen());
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(hotkey.druecken());
        LogLeser::leeren();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel));
        m_uhr.vorspulen(60ms);
        for (int i = 0; i < 300 && !m_ergebnis; ++i) {
            QTest::qWait(5);
            m_uhr.vorspulen(TextEinfueger::loslassTakt);
        }
        const bool fertig = ergebnisAbwarten();
        const bool vGenommen = hotkey.vGenommen();
        QVERIFY(hotkey.loslassen());
        QVERIFY(fertig);
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(!vGenommen);
        QCOMPARE(hinweis(), tasteNochGedrueckt);
        QVERIFY(LogLeser::meldungen().contains(QStringLiteral("Tastenkürzel nach 1.0 s noch gedrückt")));
        QVERIFY(nutzerInhaltZurueck());
        QTest::qWait(200);
        QCOMPARE(qtText(QStringLiteral("zeile")), QString());
    }

    // xterm pastes only the primary selection: its refused paste's "Text kopieren" fills that too.
    void xtermTextKopierenFuelltDieAuswahl()
    {
        Zielprozess xterm(
            {QStringLiteral("--titel"), QStringLiteral("xterm"), QStringLiteral("--klasse"), QStringLiteral("XTerm")});
        QVERIFY(xterm.bereit());
        QVERIFY(X11Hilfen::aktivieren(xterm.pid()));
        m_ergebnis.reset();
        einfuegenLaufen(QStringLiteral("ls -l"), std::nullopt, false, false);
        QVERIFY(ergebnisAbwarten());
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QCOMPARE(hinweis(), zielUnsicher);
        QVERIFY(nutzerInhaltZurueck());
        QVERIFY(OverlayFenster::shared().aktionAusloesen());
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("ls -l"));
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING"), "PRIMARY"), std::optional<QByteArray>("ls -l"));
    }

    // Ctrl+V is the key that makes "v" in the active layout of the current keyboard map, read anew
    // after a change; where no key makes it the paste is refused, and nothing else is pressed.
    void einfuegenMitTastaturbelegung_data()
    {
        QTest::addColumn<QString>("vorher"); // a map pasted with before a live switch
        QTest::addColumn<QString>("belegung");
        QTest::addColumn<QString>("varianten");
        QTest::addColumn<int>("gruppe");
        QTest::addColumn<bool>("eingefuegt");
        const QString keine;
        QTest::addRow("Dvorak und US, Dvorak aktiv") << keine << u"us,us"_s << u"dvorak,"_s << 0 << true;
        QTest::addRow("US und Dvorak, Dvorak aktiv") << keine << u"us,us"_s << u",dvorak"_s << 1 << true;
        QTest::addRow("Wechsel von US zu Dvorak") << u"us"_s << u"us"_s << u"dvorak"_s << 0 << true;
        QTest::addRow("Russisch ohne v") << keine << u"ru"_s << keine << 0 << false;
        QTest::addRow("Wechsel von Deutsch zu Russisch") << u"de"_s << u"ru"_s << keine << 0 << false;
        QTest::addRow("Deutsch") << keine << u"de"_s << keine << 0 << true;
        QTest::addRow("Französisch") << keine << u"fr"_s << keine << 0 << true;
        QTest::addRow("Russisch und US, Russisch aktiv") << keine << u"ru,us"_s << keine << 0 << true;
        QTest::addRow("Deutsch und Russisch, Russisch aktiv") << keine << u"de,ru"_s << keine << 1 << true;
    }

    void einfuegenMitTastaturbelegung()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, belegung);
        QFETCH(QString, varianten);
        QFETCH(int, gruppe);
        QFETCH(bool, eingefuegt);
        std::optional<Tastaturbelegung> erste;
        if (!vorher.isEmpty()) {
            erste.emplace(vorher);
            QVERIFY(erste->gesetzt());
            qtFeld(QStringLiteral("zeile"), QString(), 0);
            QVERIFY(einfuegenBisGeschrieben(QStringLiteral("eins"), startZiel()));
            m_uhr.vorspulen(60ms);
            QVERIFY(ergebnisOderAbholfrist());
            QCOMPARE(m_ergebnis, std::optional<bool>(true));
            m_uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        }
        Tastaturbelegung karte(belegung, varianten);
        QVERIFY(karte.gesetzt());
        QVERIFY(Tastaturbelegung::gruppeSperren(gruppe));
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        LogLeser::leeren();
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel));
        m_uhr.vorspulen(60ms);
        QVERIFY(ergebnisOderAbholfrist());
        QCOMPARE(m_ergebnis, std::optional<bool>(eingefuegt));
        if (eingefuegt) {
            QVERIFY(m_qt->warteAufText(QStringLiteral("zeile"), QStringLiteral("Diktat")));
            return;
        }
        // Refused, not sent: no other key went out in its place.
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("Einfügen abgelehnt")),
                 QStringList{QStringLiteral("Einfügen abgelehnt: Tastendruck nicht gesendet")});
        QCOMPARE(hinweis(), zielUnsicher);
        QVERIFY(nutzerInhaltZurueck());
        QTest::qWait(200);
        QCOMPARE(qtText(QStringLiteral("zeile")), QString());
    }
    // The program ends while a paste waits for the stop key to come up: no keystroke goes out, and
    // the user's content is back at once. Through the real quit (QCoreApplication::quit in the running
    // loop, then the aboutToQuit handler the program's end runs) the end's wait is over only once the
    // paste has stopped and given the clipboard back; the program's end alone (its waits woken after
    // the loop) stops it too. Last: that end cannot be undone in this process.
    void zuletztBeendenWaehrendTasteGehalten_data()
    {
        QTest::addColumn<bool>("ueberDieSchleife");
        QTest::addRow("Beenden über die Ereignisschleife") << true;
        QTest::addRow("Programmende allein") << false;
    }

    void zuletztBeendenWaehrendTasteGehalten()
    {
        QFETCH(bool, ueberDieSchleife);
        // The end of the row before holds for its own delivery state only.
        m_stand = std::make_shared<Zustellstand>();
        GehalteneTaste hotkey;
        QVERIFY(hotkey.gegriffen());
        qtFeld(QStringLiteral("zeile"), QString(), 0);
        const std::optional<Ziel> ziel = startZiel();
        QVERIFY(hotkey.druecken());
        QVERIFY(einfuegenBisGeschrieben(QStringLiteral("Diktat"), ziel));
        m_uhr.vorspulen(60ms);
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(20);
            m_uhr.vorspulen(TextEinfueger::loslassTakt);
        }
        QVERIFY(!m_ergebnis);
        bool imWartenFertig = false;
        bool imWartenZurueck = false;
        if (ueberDieSchleife) {
            QObject kontext;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, &kontext,
                             [this] { TextEinfueger::programmendeAbwarten(m_stand); });
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
            QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, &kontext, nullptr);
            imWartenFertig = m_ergebnis.has_value();
            imWartenZurueck = nutzerInhaltZurueck();
        } else {
            Feierabend::ausrufen();
        }
        const bool fertig = QTest::qWaitFor([&] { return m_ergebnis.has_value(); }, 3000);
        QTest::qWait(200);
        const bool vGenommen = hotkey.vGenommen();
        QVERIFY(hotkey.loslassen());
        QVERIFY(fertig);
        if (ueberDieSchleife) {
            QVERIFY(imWartenFertig);
            QVERIFY(imWartenZurueck);
        }
        QCOMPARE(m_ergebnis, std::optional<bool>(false));
        QVERIFY(!vGenommen);
        QVERIFY(nutzerInhaltZurueck());
        QTest::qWait(200);
        QCOMPARE(qtText(QStringLiteral("zeile")), QString());
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QGuiApplication app(argc, argv);
    TestX11Zustellung test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Zustellung.moc"
