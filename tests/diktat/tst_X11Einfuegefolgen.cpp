// The way out as one paste at a time, checked against its promise over generated interleavings on a
// real X server with real target programs: a target receives exactly the text of the paste whose
// Ctrl+V it answered, or nothing; the user's clipboard afterwards is the last content the user put
// there; each paste ends as delivered, not fetched or discarded, and is told so; no Return follows
// anything but a fetched paste.
//
// A row is a paste (a dictation with its automatic Return, or paste-last) into a fresh target of one
// kind: a Qt field that fetches itself or through a second X connection, or a program without a
// toolkit that fetches through its window's connection, through a second connection without naming
// its process (no _NET_WM_PID, as Tk's windows), through a child process, or as a client over TCP;
// asking with the key's time or with CurrentTime. It fetches at once, after 1 s or 2.5 s, never (a
// read-only field) or after the bound. A clipboard manager may read every new owner late, or take a text about
// to be replaced over to keep it. Two events follow the keystroke: the target ends, only its window
// closes, another client reads the clipboard, the user discards, paste-last, a new dictation, the
// user copies in the target or elsewhere. The rows are an all-pairs selection of these, made with a
// fixed seed; the data tag names the row. The program's end, through the real quit, is a table of
// its own. The test runs on an X server of its own that also listens on TCP.
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"
#include "X11Hilfen.h"

#include "diktat/Ablage.h"
#include "diktat/Einfuegung.h"
#include "diktat/Kuerzeltasten.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellplattform.h"
#include "diktat/Zwischenablage.h"
#include "diktat/linux/XcbAblageLesung.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>
#include <memory>
#include <set>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using Zielstand = TextEinfueger::Ziel;

namespace {

// The target and how it fetches.
enum class Ziel { qt, qtZweite, x, xOhnePid, xKind, xTcp };
// When the target answers Ctrl+V.
enum class Abholen { sofort, nachEinerSekunde, nachZweieinhalb, nie, nachDerFrist };
// The clipboard manager beside it.
enum class Verwalter { keiner, liestSpaet, uebernimmt };
// What happens after the keystroke.
enum class Art { keins, zielEndet, fensterZu, fremdLiest, verwerfen, letztes, diktat, kopiertImZiel, kopiertWoanders };

struct Ereignis {
    Art art = Art::keins;
    int ms = 0; // after the first paste's keystroke
};

struct Fall {
    bool letztesZuerst = false; // the first paste is paste-last, else a dictation
    Ziel ziel = Ziel::qt;
    Abholen abholen = Abholen::sofort;
    bool jetzt = false; // a program without a toolkit asks with CurrentTime, else with the key's time
    Verwalter verwalter = Verwalter::keiner;
    Ereignis erstes;
    Ereignis zweites;
};

QString name(Ziel z)
{
    switch (z) {
    case Ziel::qt:
        return u"Qt-Feld"_s;
    case Ziel::qtZweite:
        return u"Qt-Feld über eine zweite Verbindung"_s;
    case Ziel::x:
        return u"X-Programm"_s;
    case Ziel::xOhnePid:
        return u"X-Programm ohne _NET_WM_PID über eine zweite Verbindung"_s;
    case Ziel::xKind:
        return u"X-Programm über einen Kindprozess"_s;
    case Ziel::xTcp:
        return u"X-Programm über TCP, zweite Verbindung"_s;
    }
    return {};
}

QString name(Abholen a)
{
    switch (a) {
    case Abholen::sofort:
        return u"holt sofort ab"_s;
    case Abholen::nachEinerSekunde:
        return u"holt nach 1 s ab"_s;
    case Abholen::nachZweieinhalb:
        return u"holt nach 2.5 s ab"_s;
    case Abholen::nie:
        return u"holt nie ab"_s;
    case Abholen::nachDerFrist:
        return u"holt nach der Frist ab"_s;
    }
    return {};
}

QString name(Verwalter v)
{
    switch (v) {
    case Verwalter::keiner:
        return QString();
    case Verwalter::liestSpaet:
        return u", Verwalter liest spät"_s;
    case Verwalter::uebernimmt:
        return u", Verwalter übernimmt"_s;
    }
    return {};
}

QString name(Art a)
{
    switch (a) {
    case Art::keins:
        return u"nichts"_s;
    case Art::zielEndet:
        return u"Ziel endet"_s;
    case Art::fensterZu:
        return u"Fenster zu"_s;
    case Art::fremdLiest:
        return u"anderer liest"_s;
    case Art::verwerfen:
        return u"Verwerfen"_s;
    case Art::letztes:
        return u"Letztes einfügen"_s;
    case Art::diktat:
        return u"neues Diktat"_s;
    case Art::kopiertImZiel:
        return u"kopiert im Ziel"_s;
    case Art::kopiertWoanders:
        return u"kopiert woanders"_s;
    }
    return {};
}

bool ohneToolkit(Ziel z)
{
    return z != Ziel::qt && z != Ziel::qtZweite;
}

QString name(const Fall& f)
{
    const QString zeit =
        ohneToolkit(f.ziel) ? (f.jetzt ? u" mit CurrentTime"_s : u" mit der Zeit der Taste"_s) : QString();
    return (f.letztesZuerst ? u"Letztes einfügen, "_s : u"Diktat, "_s) + name(f.ziel) + zeit + u", "_s +
           name(f.abholen) + name(f.verwalter) + u", "_s + name(f.erstes.art) + u" nach "_s +
           QString::number(f.erstes.ms) + u" ms, "_s + name(f.zweites.art) + u" nach "_s +
           QString::number(f.zweites.ms) + u" ms"_s;
}

// An all-pairs selection: every value of each factor meets every value of every other factor in at
// least one row. Greedy over candidates drawn with a fixed seed.
QList<Fall> paarweise()
{
    // First paste, target, fetch, time, manager, first event, its time, second event, gap.
    const QList<int> stufen{2, 6, 5, 2, 3, 8, 3, 6, 2};
    const QList<Art> ersteArten{Art::zielEndet, Art::fensterZu, Art::fremdLiest,    Art::verwerfen,
                                Art::letztes,   Art::diktat,    Art::kopiertImZiel, Art::kopiertWoanders};
    const QList<Art> zweiteArten{Art::keins,      Art::zielEndet, Art::fensterZu,
                                 Art::fremdLiest, Art::verwerfen, Art::diktat};
    const QList<int> zeiten{300, 1800, 2800};
    const QList<int> abstaende{200, 1200};
    using Zeile = QList<int>;
    std::set<std::tuple<int, int, int, int>> offen;
    for (int a = 0; a < stufen.size(); ++a)
        for (int b = a + 1; b < stufen.size(); ++b)
            for (int x = 0; x < stufen.at(a); ++x)
                for (int y = 0; y < stufen.at(b); ++y)
                    offen.insert({a, x, b, y});
    const auto neu = [&](const Zeile& z) {
        int n = 0;
        for (int a = 0; a < z.size(); ++a)
            for (int b = a + 1; b < z.size(); ++b)
                n += int(offen.count({a, z.at(a), b, z.at(b)}));
        return n;
    };
    QRandomGenerator zufall(76);
    QList<Fall> faelle;
    while (!offen.empty()) {
        Zeile beste;
        int besteZahl = -1;
        for (int versuch = 0; versuch < 60; ++versuch) {
            Zeile z;
            for (const int n : stufen)
                z.append(int(zufall.bounded(n)));
            // Each factor in turn takes the value that covers most.
            for (int a = 0; a < z.size(); ++a) {
                int wert = z.at(a);
                int zahl = neu(z);
                for (int x = 0; x < stufen.at(a); ++x) {
                    Zeile probe = z;
                    probe[a] = x;
                    if (const int p = neu(probe); p > zahl) {
                        zahl = p;
                        wert = x;
                    }
                }
                z[a] = wert;
            }
            if (const int n = neu(z); n > besteZahl) {
                besteZahl = n;
                beste = z;
            }
        }
        for (int a = 0; a < beste.size(); ++a)
            for (int b = a + 1; b < beste.size(); ++b)
                offen.erase({a, beste.at(a), b, beste.at(b)});
        Fall f;
        f.letztesZuerst = beste.at(0) == 1;
        f.ziel = Ziel(beste.at(1));
        f.abholen = Abholen(beste.at(2));
        f.jetzt = beste.at(3) == 1;
        f.verwalter = Verwalter(beste.at(4));
        f.erstes = {ersteArten.at(beste.at(5)), zeiten.at(beste.at(6))};
        f.zweites = {zweiteArten.at(beste.at(7)), f.erstes.ms + abstaende.at(beste.at(8))};
        faelle.append(f);
    }
    return faelle;
}

AblageElement textInhalt(const QString& text)
{
    AblageElement e;
    e.setzen(u"text/plain"_s, text.toUtf8());
    return e;
}

AblageElement nutzerInhalt()
{
    AblageElement e = textInhalt(u"Nutzertext"_s);
    e.setzen(u"image/png"_s, QByteArray("\x89PNG\r\n\x1a\nbild", 12));
    return e;
}

const QString zielUnsicher = u"Ziel nicht sicher — der Text bleibt im Verlauf."_s;
const QString zielWegVerlauf = u"Ziel nicht mehr da — der Text bleibt im Verlauf."_s;
const QString zielWegAblage = u"Ziel nicht mehr da — der Text liegt in der Zwischenablage und im Verlauf."_s;

} // namespace

Q_DECLARE_METATYPE(Fall)
Q_DECLARE_METATYPE(Abholen)
Q_DECLARE_METATYPE(Ziel)

class TestX11Einfuegefolgen : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_nutzer;
    std::shared_ptr<Zustellstand> m_stand;
    std::unique_ptr<Zielprozess> m_ziel;
    std::unique_ptr<Zielprozess> m_verwalter;
    bool m_zielLebt = false;
    bool m_fensterZu = false;

    // One paste of the row, as the test started it or saw it begin.
    struct Paste {
        QString text;
        bool diktat = false;
        Abbruch verwerfen;
        std::optional<bool> ergebnis;
        std::shared_ptr<Einfuegung> einfuegung;
    };
    QList<std::shared_ptr<Paste>> m_pastes;
    QList<std::shared_ptr<Einfuegung>> m_gesehen;
    // When each paste was seen fetched, and when the target was killed (real milliseconds).
    QHash<Einfuegung*, qint64> m_abgeholtUm;
    std::optional<qint64> m_getoetetUm;
    QElapsedTimer m_wand;
    QElapsedTimer m_schrittUhr;
    int m_laufend = 0;

    QCoro::Task<> diktatLaufen(std::shared_ptr<Paste> paste, std::optional<Zielstand> ziel)
    {
        ++m_laufend;
        paste->ergebnis =
            co_await TextEinfueger::einfuegen(m_stand, paste->text, ziel, std::nullopt, true, false, paste->verwerfen);
        --m_laufend;
    }
    QCoro::Task<> erfassen(std::optional<std::optional<Zielstand>>* ziel)
    {
        *ziel = co_await Zielstand::erfassenAsync(MacZielApp::vordergrund(), MacZielLesezweck::diktatStart);
    }

    // Every paste that began so far, in order (a paste-last refused begins none).
    void beobachten()
    {
        const std::shared_ptr<Einfuegung>& e = m_stand->einfuegung;
        if (e && (m_gesehen.isEmpty() || m_gesehen.last() != e))
            m_gesehen.append(e);
        for (const auto& g : std::as_const(m_gesehen)) {
            if (g->stand() == Einfuegung::Stand::abgeholt && !m_abgeholtUm.contains(g.get()))
                m_abgeholtUm.insert(g.get(), m_wand.elapsed());
        }
    }
    bool zielBeschaeftigt() const
    {
        if (!m_zielLebt)
            return false;
        int spaet = 0;
        for (const QJsonObject& e : m_ziel->ereignisse()) {
            const QString n = e.value(u"ereignis"_s).toString();
            spaet += n == u"spaet"_s ? 1 : n == u"wach"_s ? -1 : 0;
        }
        return spaet > 0;
    }
    // One step: the delivery's clock goes with real time while the target is busy (its busy spell
    // is real, and the bound must pass as it does) or a read of the clipboard runs (its limit is for
    // a real owner), ten times faster otherwise.
    void schritt()
    {
        if (!m_schrittUhr.isValid())
            m_schrittUhr.start();
        QTest::qWait(5);
        const auto echt = std::chrono::milliseconds(m_schrittUhr.restart());
        const bool inEchtzeit = zielBeschaeftigt() || XcbAblageLesung::offen() > 0;
        m_uhr.vorspulen(inEchtzeit ? echt : std::min(echt * 10, std::chrono::milliseconds(100)));
        beobachten();
    }
    bool ruhig() const
    {
        if (m_laufend > 0 || m_stand->wartendeEinfuegungen > 0 || m_stand->ausstehendeRueckgabe)
            return false;
        for (const auto& e : m_gesehen) {
            if (!e->frei())
                return false;
        }
        return !zielBeschaeftigt();
    }
    std::chrono::nanoseconds seit(std::chrono::nanoseconds t) const { return m_uhr.monoton() - t; }

    void ausloesen(Art art, std::optional<Zielstand> ziel, QString& letzterText, std::optional<QString>& nutzerKopie,
                   bool& kopieImZiel)
    {
        switch (art) {
        case Art::keins:
            return;
        case Art::zielEndet:
            if (m_zielLebt) {
                ::kill(m_ziel->pid(), SIGKILL);
                m_zielLebt = false;
                m_getoetetUm = m_wand.elapsed();
            }
            return;
        case Art::fensterZu:
            // Only the window: the program runs on.
            if (m_zielLebt && !m_fensterZu) {
                m_ziel->befehl({{u"befehl"_s, m_ziel->fenster() ? u"fensterSchliessen"_s : u"fensterZerstoeren"_s}});
                m_fensterZu = true;
            }
            return;
        case Art::fremdLiest:
            // A client that connects now, as `xclip -o` does: it may get the ended target's ids.
            (void)X11Hilfen::ablageDaten(u"UTF8_STRING"_s);
            return;
        case Art::verwerfen:
            // The discard belongs to the run under way: the newest dictation's.
            for (qsizetype i = m_pastes.size() - 1; i >= 0; --i) {
                if (m_pastes.at(i)->diktat) {
                    m_pastes.at(i)->verwerfen.abbrechen();
                    return;
                }
            }
            return;
        case Art::letztes:
            m_stand->letztesPoliert = letzterText;
            TextEinfueger::letztesDiktatEinfuegen(m_stand);
            return;
        case Art::diktat: {
            auto p = std::make_shared<Paste>();
            p->text = u"Zwei"_s;
            p->diktat = true;
            letzterText = p->text;
            m_stand->letztesPoliert = p->text;
            m_pastes.append(p);
            diktatLaufen(p, ziel);
            return;
        }
        case Art::kopiertImZiel:
            if (m_zielLebt) {
                m_ziel->befehl({{u"befehl"_s, u"ablage"_s},
                                {u"typen"_s, QJsonObject{{u"text/plain"_s, u"S29waWUgaW0gWmllbA=="_s}}},
                                {u"reihenfolge"_s, QJsonArray{u"text/plain"_s}}});
                kopieImZiel = true;
            }
            return;
        case Art::kopiertWoanders:
            m_nutzer->ablageSetzen(textInhalt(u"Kopie woanders"_s));
            nutzerKopie = u"Kopie woanders"_s;
            return;
        }
    }

    // The target, its fetch and the clipboard manager of a row; a busy spell after the bound is
    // 8.5 s, for every Ctrl+V when `jedesMal`.
    void ausloesen(Art art)
    {
        QString letzterText;
        std::optional<QString> nutzerKopie;
        bool kopieImZiel = false;
        ausloesen(art, std::nullopt, letzterText, nutzerKopie, kopieImZiel);
    }

    void zielStarten(Ziel art, Abholen abholen, bool jetzt = false, Verwalter verwalter = Verwalter::keiner,
                     bool jedesMal = false)
    {
        m_ziel.reset();
        m_verwalter.reset();
        m_fensterZu = false;
        QStringList argumente{u"--titel"_s, u"Notizen"_s};
        if (ohneToolkit(art)) {
            argumente << u"--zeit"_s << (jetzt ? u"jetzt"_s : u"taste"_s);
            if (art == Ziel::xOhnePid)
                argumente << u"--ohnePid"_s << u"1"_s << u"--holen"_s << u"zweite"_s;
            if (art == Ziel::xKind)
                argumente << u"--holen"_s << u"kind"_s;
            if (art == Ziel::xTcp)
                argumente << u"--tcp"_s << u"1"_s << u"--holen"_s << u"zweite"_s;
        }
        m_ziel = std::make_unique<Zielprozess>(ohneToolkit(art) ? Zielart::x : Zielart::qt, argumente);
        m_zielLebt = m_ziel->bereit();
        QVERIFY(m_zielLebt);
        if (verwalter != Verwalter::keiner) {
            QStringList v{u"--verwalter"_s, u"1"_s, u"--ohneFenster"_s, u"1"_s};
            v << u"--verzug"_s << (verwalter == Verwalter::liestSpaet ? u"500"_s : u"750"_s);
            if (verwalter == Verwalter::uebernimmt)
                v << u"--uebernimmt"_s << u"1"_s;
            m_verwalter = std::make_unique<Zielprozess>(Zielart::helfer, v);
            QVERIFY(m_verwalter->bereit());
        }
        // In front, and still there a moment later: the window manager may hand the focus on once
        // more after a window of the row before has gone.
        bool vorn = false;
        for (int versuch = 0; versuch < 3 && !vorn; ++versuch) {
            QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));
            QTest::qWait(150);
            vorn = X11Hilfen::aktiverProzess() == m_ziel->pid();
        }
        QVERIFY(vorn);
        if (abholen == Abholen::nachEinerSekunde || abholen == Abholen::nachZweieinhalb ||
            abholen == Abholen::nachDerFrist)
            m_ziel->befehl({{u"befehl"_s, u"spaet"_s},
                            {u"ms"_s, abholen == Abholen::nachEinerSekunde  ? 1000
                                      : abholen == Abholen::nachZweieinhalb ? 2500
                                                                            : 8500},
                            {u"einmal"_s, !jedesMal}});
        if (abholen == Abholen::nie)
            m_ziel->befehl({{u"befehl"_s, u"nurLesen"_s}, {u"feld"_s, u"zeile"_s}, {u"an"_s, true}});
        if (art == Ziel::qtZweite)
            m_ziel->befehl({{u"befehl"_s, u"zweiteVerbindung"_s}, {u"an"_s, true}});
        // The commands have been handled.
        (void)m_ziel->zustand();
    }

    // What the target's line holds now, or held when it ended.
    QString zielText()
    {
        if (m_zielLebt)
            return m_ziel->zustand().value(u"zeile"_s).toString();
        QString zuletzt;
        for (const QJsonObject& e : m_ziel->ereignisse()) {
            if (e.value(u"ereignis"_s) == u"text"_s && e.value(u"feld"_s) == u"zeile"_s)
                zuletzt = e.value(u"text"_s).toString();
        }
        return zuletzt;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the accessibility bus the targets start at once; the paste knows them by window
        // and process, as on a default desktop.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        Zustellplattform::setzen({nullptr, nullptr, nullptr, nullptr, &m_uhr});
        Kuerzeltasten::installieren([] { return QList<quint32>{}; });
        Rueckmeldung::installieren(overlayRueckmeldung(OverlayFenster::shared()));
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
        m_nutzer = std::make_unique<Zielprozess>(QStringList{}, false);
        QVERIFY(m_nutzer->bereit());
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        OverlayFenster::shared().verlaufLeeren();
        m_stand = std::make_shared<Zustellstand>();
        m_pastes.clear();
        m_gesehen.clear();
        m_abgeholtUm.clear();
        m_getoetetUm.reset();
        m_wand.start();
        m_schrittUhr.invalidate();
        QVERIFY(m_nutzer->ablageSetzen(nutzerInhalt()));
    }

    void cleanup()
    {
        m_uhr.vorspulen(100s);
        QTest::qWait(50);
        m_ziel.reset();
        m_verwalter.reset();
        m_zielLebt = false;
    }

    void cleanupTestCase()
    {
        m_verwalter.reset();
        m_ziel.reset();
        m_nutzer.reset();
        m_wm.reset();
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
    }

    void invariante_data()
    {
        QTest::addColumn<Fall>("fall");
        for (const Fall& f : paarweise())
            QTest::newRow(qPrintable(name(f))) << f;
    }

    void invariante()
    {
        QFETCH(Fall, fall);
        zielStarten(fall.ziel, fall.abholen, fall.jetzt, fall.verwalter);
        if (QTest::currentTestFailed())
            return;
        const qsizetype zielAb = m_ziel->ereignisse().size();
        std::optional<std::optional<Zielstand>> erfasst;
        erfassen(&erfasst);
        QVERIFY(QTest::qWaitFor([&] { return erfasst.has_value(); }, 10000));
        const std::optional<Zielstand> ziel = *erfasst;

        // The first paste.
        QString letzterText = u"Eins"_s;
        m_stand->letztesPoliert = letzterText;
        if (fall.letztesZuerst) {
            auto p = std::make_shared<Paste>();
            p->text = letzterText;
            m_pastes.append(p);
            TextEinfueger::letztesDiktatEinfuegen(m_stand);
        } else {
            auto p = std::make_shared<Paste>();
            p->text = letzterText;
            p->diktat = true;
            m_pastes.append(p);
            diktatLaufen(p, ziel);
        }
        // Until its keystroke.
        QElapsedTimer wand;
        wand.start();
        while (wand.elapsed() < 10000 &&
               !(m_stand->einfuegung && m_stand->einfuegung->stand() != Einfuegung::Stand::geschrieben)) {
            QTest::qWait(5);
            m_uhr.vorspulen(10ms);
        }
        beobachten();
        QVERIFY2(!m_gesehen.isEmpty() && m_gesehen.first()->stand() != Einfuegung::Stand::geschrieben,
                 "the first paste sent no keystroke");
        const std::chrono::nanoseconds taste = m_uhr.monoton();

        std::optional<QString> nutzerKopie;
        bool kopieImZiel = false;
        for (const Ereignis& e : {fall.erstes, fall.zweites}) {
            while (seit(taste) < std::chrono::milliseconds(e.ms))
                schritt();
            ausloesen(e.art, ziel, letzterText, nutzerKopie, kopieImZiel);
        }
        // Until every paste has ended, released the clipboard and restored what it owed.
        int ruhigeSchritte = 0;
        while (ruhigeSchritte < 20 && seit(taste) < 60s && wand.elapsed() < 40000) {
            schritt();
            ruhigeSchritte = ruhig() ? ruhigeSchritte + 1 : 0;
        }
        QVERIFY2(ruhig(), "the pastes did not come to an end");
        QTest::qWait(200);

        // The target holds the texts of the fetched pastes, once each and in order, and nothing else
        // but, where the user copied elsewhere while it was busy, that copy: the user's own content.
        // A target killed right after a fetch may not have shown the text it got. Where a manager
        // took a text over, the target may have fetched it there, unseen: that paste's text may be
        // there too, in its place, though the paste was told as not confirmed.
        QStringList moeglich{QString()};
        for (const auto& e : std::as_const(m_gesehen)) {
            const bool abgeholt = e->stand() == Einfuegung::Stand::abgeholt;
            const bool vielleicht = !abgeholt && fall.verwalter == Verwalter::uebernimmt;
            if (!abgeholt && !vielleicht)
                continue;
            QStringList weiter;
            for (const QString& bisher : std::as_const(moeglich)) {
                weiter.append(bisher + e->kopierText());
                if (vielleicht || (m_getoetetUm && m_abgeholtUm.value(e.get()) > *m_getoetetUm - 500))
                    weiter.append(bisher);
            }
            moeglich = weiter;
        }
        QString erhalten = zielText();
        if (nutzerKopie)
            erhalten.remove(*nutzerKopie);
        QVERIFY2(moeglich.contains(erhalten),
                 qPrintable(u"Ziel: "_s + erhalten + u", möglich: "_s + moeglich.join(u" | "_s)));

        // Each dictation's result is its paste's end.
        for (const auto& p : std::as_const(m_pastes)) {
            if (!p->diktat)
                continue;
            QVERIFY2(p->ergebnis.has_value(), qPrintable(p->text));
            bool abgeholt = false;
            for (const auto& e : std::as_const(m_gesehen))
                abgeholt = abgeholt || (e->kopierText() == p->text && e->stand() == Einfuegung::Stand::abgeholt);
            QCOMPARE(*p->ergebnis, abgeholt);
        }

        // A paste not fetched is told so; a discarded one is not told as anything else.
        qsizetype aufgegeben = 0;
        qsizetype verworfen = 0;
        qsizetype abgeholtMitReturn = 0;
        for (const auto& e : std::as_const(m_gesehen)) {
            aufgegeben += e->stand() == Einfuegung::Stand::aufgegeben ? 1 : 0;
            verworfen += e->stand() == Einfuegung::Stand::verworfen ? 1 : 0;
        }
        for (const auto& p : std::as_const(m_pastes))
            abgeholtMitReturn += p->diktat && p->ergebnis == std::optional<bool>(true) ? 1 : 0;
        qsizetype gewarnt = 0;
        bool textInAblage = false;
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf()) {
            gewarnt += h.text == zielUnsicher || h.text == zielWegVerlauf || h.text == zielWegAblage ? 1 : 0;
            textInAblage = textInAblage || h.text == zielWegAblage;
        }
        QCOMPARE(gewarnt, aufgegeben);
        QCOMPARE(LogLeser::meldungen().filter(u"Einfügen verworfen"_s).size(), verworfen);

        // No Return but after a fetched paste's text.
        qsizetype returns = 0;
        bool textDavor = false;
        const QList<QJsonObject> ereignisse = m_ziel->ereignisse();
        for (qsizetype i = zielAb; i < ereignisse.size(); ++i) {
            const QString n = ereignisse.at(i).value(u"ereignis"_s).toString();
            textDavor = textDavor || n == u"text"_s;
            if (n == u"return"_s) {
                QVERIFY2(textDavor, "a Return before any text");
                ++returns;
            }
        }
        QVERIFY2(returns <= abgeholtMitReturn, qPrintable(QString::number(returns)));

        // The user's clipboard: the last content the user put there (gone with its program when
        // that ended, or with the window that owned it), never a paste's text nor the placeholder
        // of a discarded paste; a text left there for the user is told so.
        const std::optional<QByteArray> text = X11Hilfen::ablageDaten(u"UTF8_STRING"_s);
        const QStringList typen = X11Hilfen::ablageTypen();
        QVERIFY2(!typen.contains(Zwischenablage::fluechtigTyp), qPrintable(typen.join(u' ')));
        const bool kopieImZielGemacht =
            kopieImZiel && std::any_of(ereignisse.cbegin(), ereignisse.cend(),
                                       [](const QJsonObject& e) { return e.value(u"ereignis"_s) == u"ablage"_s; });
        const QString nutzer = nutzerKopie ? *nutzerKopie : kopieImZielGemacht ? u"Kopie im Ziel"_s : u"Nutzertext"_s;
        const bool erlaubt = text == std::optional<QByteArray>(nutzer.toUtf8()) ||
                             (kopieImZielGemacht && (!m_zielLebt || m_fensterZu) && !nutzerKopie && !text) ||
                             (textInAblage && typen.contains(Zwischenablage::automatischTyp));
        QVERIFY2(erlaubt, qPrintable(u"Zwischenablage: "_s + QString::fromUtf8(text.value_or("—"))));
    }

    // A target busy on every Ctrl+V for longer than the bound; a second dictation comes while the
    // first waits. The first is given up at its bound; its late answer (with the key's time or with
    // CurrentTime) gets nothing, neither the second text nor the user's content, and the second
    // paste's keystroke waits until that answer has come, so it is never taken for it. The second,
    // answered late too, gets nothing either. Both are told, no Return follows, and the user's
    // content is on the clipboard for every other program meanwhile and at the end.
    void spaeteAntwortAufDenVorigenTastendruck_data()
    {
        QTest::addColumn<Ziel>("ziel");
        QTest::addColumn<bool>("jetzt");
        QTest::addRow("mit der Zeit der Taste") << Ziel::qt << false;
        QTest::addRow("mit CurrentTime") << Ziel::x << true;
    }

    void spaeteAntwortAufDenVorigenTastendruck()
    {
        QFETCH(Ziel, ziel);
        QFETCH(bool, jetzt);
        zielStarten(ziel, Abholen::nachDerFrist, jetzt, Verwalter::keiner, true);
        if (QTest::currentTestFailed())
            return;
        const qsizetype zielAb = m_ziel->ereignisse().size();
        std::optional<std::optional<Zielstand>> erfasst;
        erfassen(&erfasst);
        QVERIFY(QTest::qWaitFor([&] { return erfasst.has_value(); }, 10000));
        QString letzterText = u"Eins"_s;
        m_stand->letztesPoliert = letzterText;
        auto eins = std::make_shared<Paste>();
        eins->text = letzterText;
        eins->diktat = true;
        m_pastes.append(eins);
        diktatLaufen(eins, *erfasst);
        QElapsedTimer wand;
        wand.start();
        while (wand.elapsed() < 10000 &&
               !(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet)) {
            QTest::qWait(5);
            m_uhr.vorspulen(10ms);
        }
        beobachten();
        QVERIFY(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet);
        const std::chrono::nanoseconds taste = m_uhr.monoton();
        while (seit(taste) < 500ms)
            schritt();
        std::optional<QString> nutzerKopie;
        bool kopieImZiel = false;
        ausloesen(Art::diktat, *erfasst, letzterText, nutzerKopie, kopieImZiel);
        // Until both have ended; meanwhile every other program gets the user's content.
        bool nutzerGesehen = false;
        while (wand.elapsed() < 40000 && !(eins->ergebnis && m_pastes.last()->ergebnis && ruhig())) {
            schritt();
            if (!nutzerGesehen && seit(taste) > TextEinfueger::abholFrist + 200ms && zielBeschaeftigt())
                nutzerGesehen = X11Hilfen::ablageDaten(u"UTF8_STRING"_s) == std::optional<QByteArray>("Nutzertext");
        }
        QVERIFY(QTest::qWaitFor([&] { return !zielBeschaeftigt(); }, 15000));
        QTest::qWait(300);
        QCOMPARE(eins->ergebnis, std::optional<bool>(false));
        QCOMPARE(m_pastes.last()->ergebnis, std::optional<bool>(false));
        QVERIFY(nutzerGesehen);
        QCOMPARE(zielText(), QString());
        const QList<QJsonObject> ereignisse = m_ziel->ereignisse();
        for (qsizetype i = zielAb; i < ereignisse.size(); ++i)
            QVERIFY(ereignisse.at(i).value(u"ereignis"_s) != u"return"_s);
        qsizetype gewarnt = 0;
        for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf())
            gewarnt += h.text == zielUnsicher ? 1 : 0;
        QCOMPARE(gewarnt, qsizetype(2));
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
    }

    // Only the target's window closes while its paste waits for the fetch; its program runs on. The
    // window's end ends the wait at once: told "Ziel nicht mehr da", not after the bound as a text
    // not fetched, and no Return.
    void nurDasFensterSchliesst_data()
    {
        QTest::addColumn<Ziel>("ziel");
        QTest::addRow("Qt-Feld") << Ziel::qt;
        QTest::addRow("X-Programm") << Ziel::x;
        QTest::addRow("X-Programm ohne _NET_WM_PID") << Ziel::xOhnePid;
    }

    void nurDasFensterSchliesst()
    {
        QFETCH(Ziel, ziel);
        zielStarten(ziel, Abholen::nie);
        if (QTest::currentTestFailed())
            return;
        std::optional<std::optional<Zielstand>> erfasst;
        erfassen(&erfasst);
        QVERIFY(QTest::qWaitFor([&] { return erfasst.has_value(); }, 10000));
        auto eins = std::make_shared<Paste>();
        eins->text = u"Eins"_s;
        eins->diktat = true;
        m_pastes.append(eins);
        diktatLaufen(eins, *erfasst);
        QElapsedTimer wand;
        wand.start();
        while (wand.elapsed() < 10000 &&
               !(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet)) {
            QTest::qWait(5);
            m_uhr.vorspulen(10ms);
        }
        QVERIFY2(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet,
                 qPrintable(LogLeser::meldungen().join(u" | "_s)));
        const std::chrono::nanoseconds taste = m_uhr.monoton();
        while (seit(taste) < 300ms)
            schritt();
        ausloesen(Art::fensterZu);
        QVERIFY(m_ziel->warteAuf([](const QJsonObject& e) { return e.value(u"ereignis"_s) == u"fensterZu"_s; }));
        // The clock stands still meanwhile: the window's end alone ends the wait.
        QVERIFY(QTest::qWaitFor([&] { return eins->ergebnis.has_value(); }, 5000));
        QCOMPARE(eins->ergebnis, std::optional<bool>(false));
        QVERIFY(seit(taste) < TextEinfueger::rueckgabeVerzug);
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->text, zielWegVerlauf);
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
        QVERIFY(m_ziel->bereit());
        for (const QJsonObject& e : m_ziel->ereignisse())
            QVERIFY(e.value(u"ereignis"_s) != u"return"_s);
    }

    // The program ends through its real quit (QCoreApplication::quit in the running event loop, then
    // the application's aboutToQuit, where the program's end waits for the paste) while a paste with
    // its automatic Return waits for a late target and a second one waits for it. The second writes
    // nothing; no Return goes out; the target gets the first paste's text or nothing, never the
    // user's old content nor the second text; and once the end's wait is over the clipboard holds the
    // user's content, which is what a clipboard manager takes over at the exit.
    void programmendeWaehrendEinPasteWartet_data()
    {
        QTest::addColumn<Abholen>("abholen");
        QTest::addColumn<bool>("verwerfenVorher");
        QTest::addColumn<bool>("zielEndetImWarten");
        QTest::addColumn<bool>("eingefuegt");
        QTest::addRow("Ziel holt nach 2.5 s ab") << Abholen::nachZweieinhalb << false << false << true;
        QTest::addRow("Ziel holt nie ab") << Abholen::nie << false << false << false;
        QTest::addRow("verworfen, Ziel holt danach ab") << Abholen::nachZweieinhalb << true << false << false;
        QTest::addRow("Ziel endet während des Wartens") << Abholen::nachZweieinhalb << false << true << false;
    }

    void programmendeWaehrendEinPasteWartet()
    {
        QFETCH(Abholen, abholen);
        QFETCH(bool, verwerfenVorher);
        QFETCH(bool, zielEndetImWarten);
        QFETCH(bool, eingefuegt);
        zielStarten(Ziel::qt, abholen);
        if (QTest::currentTestFailed())
            return;
        const qsizetype zielAb = m_ziel->ereignisse().size();
        std::optional<std::optional<Zielstand>> erfasst;
        erfassen(&erfasst);
        QVERIFY(QTest::qWaitFor([&] { return erfasst.has_value(); }, 10000));
        auto eins = std::make_shared<Paste>();
        eins->text = u"Eins"_s;
        eins->diktat = true;
        m_pastes.append(eins);
        diktatLaufen(eins, *erfasst);
        QElapsedTimer wand;
        wand.start();
        while (wand.elapsed() < 10000 &&
               !(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet)) {
            QTest::qWait(5);
            m_uhr.vorspulen(10ms);
        }
        beobachten();
        QVERIFY(m_stand->einfuegung && m_stand->einfuegung->stand() == Einfuegung::Stand::wartet);
        const std::shared_ptr<Einfuegung> erste = m_stand->einfuegung;
        const std::chrono::nanoseconds taste = m_uhr.monoton();
        auto zwei = std::make_shared<Paste>();
        zwei->text = u"Zwei"_s;
        zwei->diktat = true;
        m_pastes.append(zwei);
        diktatLaufen(zwei, *erfasst);
        while (seit(taste) < 300ms)
            schritt();
        if (verwerfenVorher)
            eins->verwerfen.abbrechen();
        while (seit(taste) < 500ms)
            schritt();

        // The quit. The clock goes on in step while the end waits; the target ends 1 s into it.
        QObject kontext;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &kontext,
                         [this] { TextEinfueger::programmendeAbwarten(m_stand); });
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, &kontext, [&] {
            schritt();
            if (zielEndetImWarten && m_zielLebt && seit(taste) > 1500ms) {
                ::kill(m_ziel->pid(), SIGKILL);
                m_zielLebt = false;
            }
        });
        takt.start(0);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
        takt.stop();
        QObject::disconnect(qApp, &QCoreApplication::aboutToQuit, &kontext, nullptr);
        beobachten();

        // The end waited for the paste: it has ended and let go of the clipboard's keystroke, within
        // its bound; the second never began.
        QVERIFY2(erste->stand() != Einfuegung::Stand::wartet, qPrintable(QString::number(int(erste->stand()))));
        QVERIFY(seit(taste) <= TextEinfueger::abholFrist + 100ms);
        QVERIFY(m_stand->einfuegung == erste);
        QCOMPARE(LogLeser::meldungen().filter(u"Programmende wartet"_s).size(), qsizetype(1));
        // The user's content, as the end leaves it for a clipboard manager.
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
        QVERIFY(X11Hilfen::ablageTypen().contains(u"image/png"_s));

        QVERIFY(QTest::qWaitFor(
            [&] {
                schritt();
                return eins->ergebnis && zwei->ergebnis;
            },
            10000));
        QCOMPARE(eins->ergebnis, std::optional<bool>(eingefuegt));
        QCOMPARE(zwei->ergebnis, std::optional<bool>(false));
        // A target still busy wakes and answers its keystroke: the first text or nothing.
        QVERIFY(QTest::qWaitFor([&] { return !zielBeschaeftigt(); }, 5000));
        QTest::qWait(300);
        const QString text = zielText();
        QVERIFY2(text == (eingefuegt ? u"Eins"_s : QString()), qPrintable(text));
        const QList<QJsonObject> ereignisse = m_ziel->ereignisse();
        for (qsizetype i = zielAb; i < ereignisse.size(); ++i)
            QVERIFY(ereignisse.at(i).value(u"ereignis"_s) != u"return"_s);
        QCOMPARE(X11Hilfen::ablageDaten(u"UTF8_STRING"_s), std::optional<QByteArray>("Nutzertext"));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    const TcpAnzeige anzeige;
    if (!anzeige.laeuft())
        return 1;
    QGuiApplication app(argc, argv);
    TestX11Einfuegefolgen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Einfuegefolgen.moc"
