// The way out as one paste at a time, checked against its promise over generated interleavings on a
// real X server with real target programs: a target receives exactly the text of the paste whose
// Ctrl+V it answered, or nothing; the user's clipboard afterwards is the last content the user put
// there; each paste ends as delivered, not fetched or discarded, and is told so; no Return follows
// anything but a fetched paste.
//
// A row is a paste (a dictation with its automatic Return, or paste-last) into a fresh target that
// fetches at once, after 1 s, after 2.5 s, never (a read-only field) or through a second X
// connection of its own, and two events after the keystroke: the target ends, another client reads
// the clipboard, the user discards, paste-last, a new dictation, the user copies in the target or
// elsewhere. The rows are an all-pairs selection of these, made with a fixed seed; the data tag
// names the row. The program's end, through the real quit, is a table of its own.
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
using Ziel = TextEinfueger::Ziel;

namespace {

// How the target answers Ctrl+V.
enum class Abholen { sofort, nachEinerSekunde, nachZweieinhalb, nie, zweiteVerbindung };
// What happens after the keystroke.
enum class Art { keins, zielEndet, fremdLiest, verwerfen, letztes, diktat, kopiertImZiel, kopiertWoanders };

struct Ereignis {
    Art art = Art::keins;
    int ms = 0; // after the first paste's keystroke
};

struct Fall {
    bool letztesZuerst = false; // the first paste is paste-last, else a dictation
    Abholen abholen = Abholen::sofort;
    Ereignis erstes;
    Ereignis zweites;
};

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
    case Abholen::zweiteVerbindung:
        return u"holt über eine zweite Verbindung ab"_s;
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

QString name(const Fall& f)
{
    return (f.letztesZuerst ? u"Letztes einfügen, "_s : u"Diktat, "_s) + name(f.abholen) + u", "_s +
           name(f.erstes.art) + u" nach "_s + QString::number(f.erstes.ms) + u" ms, "_s + name(f.zweites.art) +
           u" nach "_s + QString::number(f.zweites.ms) + u" ms"_s;
}

// An all-pairs selection: every value of each factor meets every value of every other factor in at
// least one row. Greedy over candidates drawn with a fixed seed.
QList<Fall> paarweise()
{
    const QList<int> stufen{2, 5, 7, 3, 5, 2}; // first paste, fetch, first event, its time, second event, gap
    const QList<Art> ersteArten{Art::zielEndet, Art::fremdLiest,    Art::verwerfen,      Art::letztes,
                                Art::diktat,    Art::kopiertImZiel, Art::kopiertWoanders};
    const QList<Art> zweiteArten{Art::keins, Art::zielEndet, Art::fremdLiest, Art::verwerfen, Art::diktat};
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
        f.abholen = Abholen(beste.at(1));
        f.erstes = {ersteArten.at(beste.at(2)), zeiten.at(beste.at(3))};
        f.zweites = {zweiteArten.at(beste.at(4)), f.erstes.ms + abstaende.at(beste.at(5))};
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

class TestX11Einfuegefolgen : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_nutzer;
    std::shared_ptr<Zustellstand> m_stand;
    std::unique_ptr<Zielprozess> m_ziel;
    bool m_zielLebt = false;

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
    int m_laufend = 0;

    QCoro::Task<> diktatLaufen(std::shared_ptr<Paste> paste, std::optional<Ziel> ziel)
    {
        ++m_laufend;
        paste->ergebnis =
            co_await TextEinfueger::einfuegen(m_stand, paste->text, ziel, std::nullopt, true, false, paste->verwerfen);
        --m_laufend;
    }
    QCoro::Task<> erfassen(std::optional<std::optional<Ziel>>* ziel)
    {
        *ziel = co_await Ziel::erfassenAsync(MacZielApp::vordergrund(), MacZielLesezweck::diktatStart);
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
    // is real), ten times faster otherwise.
    void schritt()
    {
        QTest::qWait(5);
        m_uhr.vorspulen(zielBeschaeftigt() ? 5ms : 50ms);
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

    void ausloesen(Art art, std::optional<Ziel> ziel, QString& letzterText, std::optional<QString>& nutzerKopie,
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

    void zielStarten(Abholen abholen)
    {
        m_ziel.reset();
        m_ziel = std::make_unique<Zielprozess>(QStringList{u"--titel"_s, u"Notizen"_s});
        m_zielLebt = m_ziel->bereit();
        QVERIFY(m_zielLebt);
        QVERIFY(X11Hilfen::aktivieren(m_ziel->pid()));
        if (abholen == Abholen::nachEinerSekunde || abholen == Abholen::nachZweieinhalb)
            m_ziel->befehl({{u"befehl"_s, u"spaet"_s},
                            {u"ms"_s, abholen == Abholen::nachEinerSekunde ? 1000 : 2500},
                            {u"einmal"_s, true}});
        if (abholen == Abholen::nie)
            m_ziel->befehl({{u"befehl"_s, u"nurLesen"_s}, {u"feld"_s, u"zeile"_s}, {u"an"_s, true}});
        if (abholen == Abholen::zweiteVerbindung)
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
        QVERIFY(m_nutzer->ablageSetzen(nutzerInhalt()));
    }

    void cleanup()
    {
        m_uhr.vorspulen(100s);
        QTest::qWait(50);
        m_ziel.reset();
        m_zielLebt = false;
    }

    void cleanupTestCase()
    {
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
        zielStarten(fall.abholen);
        if (QTest::currentTestFailed())
            return;
        const qsizetype zielAb = m_ziel->ereignisse().size();
        std::optional<std::optional<Ziel>> erfasst;
        erfassen(&erfasst);
        QVERIFY(QTest::qWaitFor([&] { return erfasst.has_value(); }, 10000));
        const std::optional<Ziel> ziel = *erfasst;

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
        // A target killed right after a fetch may not have shown the text it got.
        QString erwartet;
        QStringList auchMoeglich;
        for (const auto& e : std::as_const(m_gesehen)) {
            if (e->stand() != Einfuegung::Stand::abgeholt)
                continue;
            if (m_getoetetUm && m_abgeholtUm.value(e.get()) > *m_getoetetUm - 500)
                auchMoeglich.append(erwartet);
            erwartet += e->kopierText();
        }
        QString erhalten = zielText();
        if (nutzerKopie)
            erhalten.remove(*nutzerKopie);
        if (!auchMoeglich.contains(erhalten))
            QCOMPARE(erhalten, erwartet);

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
        // that ended), never a paste's text nor the placeholder of a discarded paste; a text left
        // there for the user is told so.
        const std::optional<QByteArray> text = X11Hilfen::ablageDaten(u"UTF8_STRING"_s);
        const QStringList typen = X11Hilfen::ablageTypen();
        QVERIFY2(!typen.contains(Zwischenablage::fluechtigTyp), qPrintable(typen.join(u' ')));
        const bool kopieImZielGemacht =
            kopieImZiel && std::any_of(ereignisse.cbegin(), ereignisse.cend(),
                                       [](const QJsonObject& e) { return e.value(u"ereignis"_s) == u"ablage"_s; });
        const QString nutzer = nutzerKopie ? *nutzerKopie : kopieImZielGemacht ? u"Kopie im Ziel"_s : u"Nutzertext"_s;
        const bool erlaubt = text == std::optional<QByteArray>(nutzer.toUtf8()) ||
                             (kopieImZielGemacht && !m_zielLebt && !nutzerKopie && !text) ||
                             (textInAblage && typen.contains(Zwischenablage::automatischTyp));
        QVERIFY2(erlaubt, qPrintable(u"Zwischenablage: "_s + QString::fromUtf8(text.value_or("—"))));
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
        zielStarten(abholen);
        if (QTest::currentTestFailed())
            return;
        const qsizetype zielAb = m_ziel->ereignisse().size();
        std::optional<std::optional<Ziel>> erfasst;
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
    QGuiApplication app(argc, argv);
    TestX11Einfuegefolgen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Einfuegefolgen.moc"
