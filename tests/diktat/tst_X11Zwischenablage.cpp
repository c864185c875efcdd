// The clipboard on a real X server: backup, markers and restore against another program that owns
// the clipboard, a concealed item, an owner that never answers, and large content; whose fetch of a
// pasted text counts, and what a target that owes an answer gets, with real clients as targets and
// fetchers, some over TCP (on an X server of the test's own that listens there).
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "diktat/TextEinfueger.h"
#include "diktat/Zwischenablage.h"
#include "diktat/linux/XcbAblage.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

namespace {

QByteArray pngBild()
{
    QImage bild(24, 16, QImage::Format_RGB32);
    bild.fill(Qt::darkCyan);
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    return daten;
}

// Who fetches the pasted text in a row of `abholerZaehlen`.
enum class Holer { ziel, gleichesProgramm, anderesProgramm, verwalter };

bool ereignis(const QJsonObject& e, const QString& name)
{
    return e.value(QStringLiteral("ereignis")).toString() == name;
}

QByteArray wert(const std::optional<AblageElement>& e, const QString& typ)
{
    if (!e)
        return QByteArray("<keine Ablage>");
    for (const auto& [t, d] : e->typen) {
        if (t == typ)
            return d;
    }
    return QByteArray("<fehlt>");
}

} // namespace

Q_DECLARE_METATYPE(Holer)

class TestX11Zwischenablage : public QObject {
    Q_OBJECT

    // Waits for the program's next "geholt" after `ab` and gives its text; none when nothing came.
    static std::optional<QString> geholt(Zielprozess& p, qsizetype ab)
    {
        std::optional<QString> text;
        const bool da = QTest::qWaitFor(
            [&] {
                const QList<QJsonObject> liste = p.ereignisse();
                for (qsizetype i = ab; i < liste.size(); ++i) {
                    if (ereignis(liste.at(i), QStringLiteral("geholt"))) {
                        if (liste.at(i).contains(QStringLiteral("text")))
                            text = liste.at(i).value(QStringLiteral("text")).toString();
                        return true;
                    }
                }
                return false;
            },
            10000);
        [&] { QVERIFY2(da, "no fetch"); }();
        return text;
    }

    std::optional<TextEinfueger::Sicherung> m_sicherung;

    QCoro::Task<> sichern(Ablage& ablage) { m_sicherung = co_await TextEinfueger::sicherungAnstossen(ablage); }
    TextEinfueger::Sicherung sicherung(Ablage& ablage)
    {
        m_sicherung.reset();
        sichern(ablage);
        [&] { QVERIFY(QTest::qWaitFor([&] { return m_sicherung.has_value(); }, 10000)); }();
        return m_sicherung.value_or(TextEinfueger::Sicherung{});
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void sichernMarkierenZurueckgeben()
    {
        XcbAblage ablage;
        const QByteArray bild = pngBild();
        AblageElement nutzer;
        nutzer.setzen(QStringLiteral("text/plain"), QByteArray("Nutzertext äöü"));
        nutzer.setzen(QStringLiteral("image/png"), bild);
        quint64 zaehler = ablage.aenderungen();
        {
            Zielprozess besitzer({}, false);
            QVERIFY(besitzer.bereit());
            QVERIFY(besitzer.ablageSetzen(nutzer));
            QCOMPARE(ablage.aenderungen(), zaehler + 1);

            const TextEinfueger::Sicherung s = sicherung(ablage);
            QVERIFY(!s.fremd);
            QCOMPARE(s.elemente.size(), 1);
            QVERIFY(s.elemente.first().hat(QStringLiteral("image/png")));
            QVERIFY(s.elemente.first().hat(QStringLiteral("UTF8_STRING")));

            // The paste write, as every other client sees it.
            ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("Diktat ✓")));
            zaehler = ablage.aenderungen();
            // Without a target named, no program's fetch counts: this read could be a clipboard
            // manager's, and the paste is not told as delivered by it.
            ablage.abholungErwarten(zaehler, Abholer{});
            const std::optional<AblageElement> waehrend = X11Hilfen::ablageLesen();
            QVERIFY(waehrend);
            QVERIFY(waehrend->hat(Zwischenablage::fluechtigTyp));
            QVERIFY(!waehrend->hat(Zwischenablage::automatischTyp));
            QCOMPARE(wert(waehrend, Zwischenablage::quelleTyp), QByteArray("Wortfang"));
            QCOMPARE(wert(waehrend, QStringLiteral("UTF8_STRING")), QByteArray("Diktat ✓"));
            QCOMPARE(wert(waehrend, QStringLiteral("text/plain")), QByteArray("Diktat ✓"));
            QTest::qWait(50);
            QCOMPARE(ablage.abholung(zaehler), Abholung::offen);

            TextEinfueger::zurueckschreiben(ablage, zaehler, s);
        }
        // The former owner has gone; the user's text and image are served by us now.
        const std::optional<AblageElement> danach = X11Hilfen::ablageLesen();
        QCOMPARE(wert(danach, QStringLiteral("UTF8_STRING")), QByteArray("Nutzertext äöü"));
        QCOMPARE(wert(danach, QStringLiteral("text/plain")), QByteArray("Nutzertext äöü"));
        QCOMPARE(wert(danach, QStringLiteral("image/png")), bild);
        QVERIFY(!danach->hat(Zwischenablage::fluechtigTyp));
    }

    // What this process still owns is copied from memory, with the same rules as a read; once
    // another program has copied, the backup reads that one's content again.
    void eigenerInhaltOhneUmweg()
    {
        XcbAblage ablage;
        const QByteArray bild = pngBild();
        AblageElement zurueck;
        zurueck.setzen(QStringLiteral("text/plain"), QByteArray("Nutzertext äöü"));
        zurueck.setzen(QStringLiteral("image/png"), bild);
        ablage.schreiben(zurueck);
        QCOMPARE(ablage.eigenerInhalt(), std::optional<AblageElement>(zurueck));
        TextEinfueger::Sicherung s = sicherung(ablage);
        QVERIFY(!s.fremd);
        QCOMPARE(s.elemente, QList<AblageElement>{zurueck});

        // The own paste carries the source "Wortfang": backed up like any other content.
        ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("Diktat")));
        s = sicherung(ablage);
        QVERIFY(!s.fremd);
        QCOMPARE(s.elemente.size(), 1);
        QCOMPARE(wert(s.elemente.first(), QStringLiteral("text/plain")), QByteArray("Diktat"));
        QCOMPARE(wert(s.elemente.first(), Zwischenablage::quelleTyp), QByteArray("Wortfang"));

        Zielprozess besitzer({}, false);
        QVERIFY(besitzer.bereit());
        AblageElement neu;
        neu.setzen(QStringLiteral("text/plain"), "neu kopiert");
        QVERIFY(besitzer.ablageSetzen(neu));
        QVERIFY(!ablage.eigenerInhalt());
        s = sicherung(ablage);
        QCOMPARE(s.elemente.size(), 1);
        QCOMPARE(wert(s.elemente.first(), QStringLiteral("UTF8_STRING")), QByteArray("neu kopiert"));
    }

    // The pasted text counts as fetched only when the target's program fetches it: the window's own
    // client, another connection or a child of its process, a process of the same executable, for
    // a client over TCP its second connection when every TCP client is of that program. A window
    // without _NET_WM_PID is its client's process. Another program, a clipboard manager, or any
    // fetch when no target is named, counts for nothing.
    void abholerZaehlen_data()
    {
        QTest::addColumn<QStringList>("ziel"); // the target's options
        QTest::addColumn<bool>("zielBenannt"); // its window and process given to the wait
        QTest::addColumn<Holer>("holer");
        QTest::addColumn<QStringList>("holerArgumente");
        QTest::addColumn<bool>("zaehlt");
        const QStringList keine;
        const QStringList ohnePid{QStringLiteral("--ohnePid"), QStringLiteral("1")};
        const QStringList tcp{QStringLiteral("--tcp"), QStringLiteral("1")};
        const QStringList zweite{QStringLiteral("--holen"), QStringLiteral("zweite")};
        const QStringList kind{QStringLiteral("--holen"), QStringLiteral("kind")};
        QTest::addRow("das Fenster selbst") << keine << true << Holer::ziel << keine << true;
        QTest::addRow("zweite Verbindung") << zweite << true << Holer::ziel << keine << true;
        QTest::addRow("Kindprozess") << kind << true << Holer::ziel << keine << true;
        QTest::addRow("ohne _NET_WM_PID, das Fenster selbst") << ohnePid << true << Holer::ziel << keine << true;
        QTest::addRow("ohne _NET_WM_PID, zweite Verbindung")
            << ohnePid + zweite << true << Holer::ziel << keine << true;
        QTest::addRow("ohne _NET_WM_PID, Kindprozess") << ohnePid + kind << true << Holer::ziel << keine << true;
        QTest::addRow("gleiche Programmdatei") << keine << true << Holer::gleichesProgramm << keine << true;
        QTest::addRow("anderes Programm") << keine << true << Holer::anderesProgramm << keine << false;
        QTest::addRow("Zwischenablageverwalter") << keine << true << Holer::verwalter << keine << false;
        QTest::addRow("ohne Ziel, das Fenster") << keine << false << Holer::ziel << keine << false;
        QTest::addRow("ohne Ziel, ein Verwalter") << keine << false << Holer::verwalter << keine << false;
        QTest::addRow("über TCP, das Fenster selbst") << tcp << true << Holer::ziel << keine << true;
        QTest::addRow("über TCP, zweite Verbindung") << tcp + zweite << true << Holer::ziel << keine << true;
        QTest::addRow("über TCP, Kindprozess") << tcp + kind << true << Holer::ziel << keine << true;
        QTest::addRow("über TCP, anderes Programm über TCP") << tcp << true << Holer::anderesProgramm << tcp << false;
        QTest::addRow("über TCP, anderes Programm lokal") << tcp << true << Holer::anderesProgramm << keine << false;
    }

    void abholerZaehlen()
    {
        QFETCH(QStringList, ziel);
        QFETCH(bool, zielBenannt);
        QFETCH(Holer, holer);
        QFETCH(QStringList, holerArgumente);
        QFETCH(bool, zaehlt);
        XcbAblage ablage;
        Zielprozess zielprogramm(Zielart::x, ziel);
        QVERIFY(zielprogramm.bereit() && zielprogramm.fenster());
        std::unique_ptr<Zielprozess> anderer;
        if (holer == Holer::gleichesProgramm)
            anderer = std::make_unique<Zielprozess>(Zielart::x, holerArgumente);
        else if (holer == Holer::anderesProgramm)
            anderer = std::make_unique<Zielprozess>(Zielart::xAnders, holerArgumente);
        else if (holer == Holer::verwalter)
            anderer = std::make_unique<Zielprozess>(Zielart::helfer,
                                                    QStringList{QStringLiteral("--verwalter"), QStringLiteral("1"),
                                                                QStringLiteral("--verzug"), QStringLiteral("300"),
                                                                QStringLiteral("--ohneFenster"), QStringLiteral("1")});
        if (anderer)
            QVERIFY(anderer->bereit());

        ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("Diktat")), Ausgabe::ohneSchuldner);
        const quint64 zaehler = ablage.aenderungen();
        // As the frontmost program names the target: a window without _NET_WM_PID names no process.
        const bool mitPid = !ziel.contains(QStringLiteral("--ohnePid"));
        const Abholer abholer =
            zielBenannt ? Abholer{zielprogramm.fenster(), mitPid ? std::optional(zielprogramm.pid()) : std::nullopt}
                        : Abholer{};
        ablage.abholungErwarten(zaehler, abholer);
        if (holer == Holer::verwalter) {
            QVERIFY(anderer->warteAuf([](const QJsonObject& e) { return ereignis(e, QStringLiteral("verwaltet")); }));
        } else {
            Zielprozess& holend = holer == Holer::ziel ? zielprogramm : *anderer;
            const qsizetype ab = holend.ereignisse().size();
            holend.befehl({{QStringLiteral("befehl"), QStringLiteral("holen")}});
            QCOMPARE(geholt(holend, ab), std::optional<QString>(QStringLiteral("Diktat")));
        }
        QTest::qWait(50);
        QCOMPARE(ablage.abholung(zaehler), zaehlt ? Abholung::abgeholt : Abholung::offen);
        ablage.abholungBeenden(zaehler);
    }

    // A target that has not answered a paste's keystroke owes that answer: what this process offers
    // the user then (`ohneSchuldner`) is refused to that program whenever its request may be the
    // answer (no time of its own, or one not after the keystroke), once the answer has come also
    // the program's retries for half a second; every other program, a request on a later event, and
    // a text written for the user to paste are served. A debt forgiven or ended serves it again.
    void schuldnerBekommtNichts_data()
    {
        QTest::addColumn<QStringList>("ziel");
        QTest::addColumn<QString>("anfrage"); // "jetzt", "vorDerTaste", "nachDerTaste", "anderes", "fuerNutzer"
        QTest::addColumn<bool>("bedient");
        const QStringList keine;
        const QStringList ohnePid{QStringLiteral("--ohnePid"), QStringLiteral("1")};
        const QStringList zweite{QStringLiteral("--holen"), QStringLiteral("zweite")};
        QTest::addRow("CurrentTime") << keine << QStringLiteral("jetzt") << false;
        QTest::addRow("CurrentTime, ohne _NET_WM_PID, zweite Verbindung")
            << ohnePid + zweite << QStringLiteral("jetzt") << false;
        QTest::addRow("Zeit der Taste") << keine << QStringLiteral("vorDerTaste") << false;
        QTest::addRow("Zeit nach der Taste") << keine << QStringLiteral("nachDerTaste") << true;
        QTest::addRow("anderes Programm") << keine << QStringLiteral("anderes") << true;
        QTest::addRow("Text für den Nutzer") << keine << QStringLiteral("fuerNutzer") << true;
        QTest::addRow("erlassen") << keine << QStringLiteral("erlassen") << true;
        QTest::addRow("Antwort kam, Nachlauf vorbei") << keine << QStringLiteral("nachlauf") << true;
    }

    void schuldnerBekommtNichts()
    {
        QFETCH(QStringList, ziel);
        QFETCH(QString, anfrage);
        QFETCH(bool, bedient);
        XcbAblage ablage;
        Zielprozess zielprogramm(Zielart::x, ziel);
        QVERIFY(zielprogramm.bereit() && zielprogramm.fenster());
        Zielprozess anderes(Zielart::xAnders, {});
        QVERIFY(anderes.bereit());

        ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("Diktat")), Ausgabe::ohneSchuldner);
        const quint64 zaehler = ablage.aenderungen();
        const std::optional<quint32> vorher = ablage.serverzeit();
        QVERIFY(vorher);
        ablage.abholungErwarten(zaehler, Abholer{zielprogramm.fenster(), std::nullopt});
        ablage.schuldVermerken(zaehler);
        ablage.abholungBeenden(zaehler);
        QVERIFY(ablage.schuldet(Abholer{zielprogramm.fenster(), zielprogramm.pid()}));
        QVERIFY(!ablage.schuldet(Abholer{anderes.fenster(), anderes.pid()}));
        QTest::qWait(20);
        ablage.schreiben(anfrage == QStringLiteral("fuerNutzer")
                             ? Zwischenablage::fuerNutzer(QStringLiteral("Nutzertext"))
                             : Zwischenablage::schlicht(QStringLiteral("Nutzertext")),
                         anfrage == QStringLiteral("fuerNutzer") ? Ausgabe::alle : Ausgabe::ohneSchuldner);
        if (anfrage == QStringLiteral("erlassen"))
            ablage.schuldErlassen(zaehler);
        if (anfrage == QStringLiteral("nachlauf")) {
            const qsizetype ab = zielprogramm.ereignisse().size();
            zielprogramm.befehl({{QStringLiteral("befehl"), QStringLiteral("holen")}});
            QCOMPARE(geholt(zielprogramm, ab), std::nullopt);
            QTest::qWait(XcbAblage::nachlaufMs + 200);
        }
        Zielprozess& holend = anfrage == QStringLiteral("anderes") ? anderes : zielprogramm;
        QJsonObject befehl{{QStringLiteral("befehl"), QStringLiteral("holen")}};
        if (anfrage == QStringLiteral("vorDerTaste"))
            befehl.insert(QStringLiteral("zeit"), qint64(*vorher));
        if (anfrage == QStringLiteral("nachDerTaste")) {
            // A time of the server's, well after the keystroke's span.
            QTest::qWait(int(XcbAblage::tastenSpanneMs) + 300);
            befehl.insert(QStringLiteral("zeit"), qint64(*ablage.serverzeit()));
        }
        const qsizetype ab = holend.ereignisse().size();
        holend.befehl(befehl);
        QCOMPARE(geholt(holend, ab),
                 bedient ? std::optional<QString>(QStringLiteral("Nutzertext")) : std::optional<QString>());
        // A request on a later event, and the end of the answer's retries, end the debt.
        const bool offen = anfrage == QStringLiteral("jetzt") || anfrage == QStringLiteral("vorDerTaste") ||
                           anfrage == QStringLiteral("anderes") || anfrage == QStringLiteral("fuerNutzer");
        QTest::qWait(50);
        QCOMPARE(ablage.schuldet(Abholer{zielprogramm.fenster(), zielprogramm.pid()}), offen);
    }

    void neuererInhaltGewinnt()
    {
        XcbAblage ablage;
        Zielprozess besitzer({}, false);
        AblageElement alt;
        alt.setzen(QStringLiteral("text/plain"), "alt");
        QVERIFY(besitzer.ablageSetzen(alt));
        const TextEinfueger::Sicherung s = sicherung(ablage);
        ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("Diktat")));
        const quint64 zaehler = ablage.aenderungen();
        AblageElement neu;
        neu.setzen(QStringLiteral("text/plain"), "neu kopiert");
        QVERIFY(besitzer.ablageSetzen(neu));
        QVERIFY(ablage.aenderungen() > zaehler);
        TextEinfueger::zurueckschreiben(ablage, zaehler, s);
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("UTF8_STRING")), std::optional<QByteArray>("neu kopiert"));
    }

    void verborgenWirdNieGelesen_data()
    {
        QTest::addColumn<QString>("markierung");
        QTest::addColumn<QByteArray>("wert");
        QTest::addRow("ConcealedType") << Zwischenablage::verborgenTyp << QByteArray();
        QTest::addRow("KDE-Hinweis") << Zwischenablage::kdeHinweisTyp << QByteArray("secret");
    }

    void verborgenWirdNieGelesen()
    {
        QFETCH(QString, markierung);
        QFETCH(QByteArray, wert);
        XcbAblage ablage;
        Zielprozess besitzer({}, false);
        AblageElement geheim;
        geheim.setzen(QStringLiteral("text/plain"), "kennwort123");
        geheim.setzen(markierung, wert);
        QVERIFY(besitzer.ablageSetzen(geheim));

        const TextEinfueger::Sicherung s = sicherung(ablage);
        QVERIFY(s.fremd);
        QVERIFY(s.elemente.isEmpty());
        QTest::qWait(200);
        // The owner reports every fetch: at most the marker value was asked for.
        for (const QJsonObject& e : besitzer.ereignisse()) {
            if (e.value(QStringLiteral("ereignis")) == QStringLiteral("abgeholt"))
                QCOMPARE(e.value(QStringLiteral("typ")).toString(), Zwischenablage::kdeHinweisTyp);
        }
    }

    void stummerBesitzerGibtNachEinerSekundeAuf()
    {
        XcbAblage ablage;
        StummerBesitzer stumm;
        QVERIFY(stumm.besitzt());
        const TextEinfueger::Sicherung s = sicherung(ablage);
        QVERIFY(!s.fremd);
        QVERIFY(s.elemente.isEmpty());
        QCOMPARE(LogLeser::meldungen(),
                 QStringList{QStringLiteral("Zwischenablage-Sicherung nach 1.0 s abgebrochen — die Besitzer-App "
                                            "liefert nicht, kein Zurückschreiben")});
    }

    void grosserInhaltStueckweise()
    {
        // Larger than one X request: both directions go through the INCR protocol.
        QByteArray gross(3 * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator zufall(8);
        for (char& c : gross)
            c = char(zufall.bounded(256));
        XcbAblage ablage;
        quint64 zaehler = 0;
        TextEinfueger::Sicherung s;
        {
            Zielprozess besitzer({}, false);
            AblageElement inhalt;
            inhalt.setzen(QStringLiteral("image/png"), gross);
            QVERIFY(besitzer.ablageSetzen(inhalt));
            s = sicherung(ablage);
            QCOMPARE(s.elemente.size(), 1);
            QCOMPARE(wert(s.elemente.first(), QStringLiteral("image/png")).size(), gross.size());
            ablage.schreiben(Zwischenablage::zumEinfuegen(QStringLiteral("x")));
            zaehler = ablage.aenderungen();
        }
        TextEinfueger::zurueckschreiben(ablage, zaehler, s);
        QCOMPARE(X11Hilfen::ablageDaten(QStringLiteral("image/png")), std::optional<QByteArray>(gross));
    }
};

int main(int argc, char** argv)
{
    // The real clipboard needs the X11 platform, whatever the test runner set.
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    const TcpAnzeige anzeige;
    if (!anzeige.laeuft())
        return 1;
    QGuiApplication app(argc, argv);
    TestX11Zwischenablage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Zwischenablage.moc"
