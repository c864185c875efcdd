// The clipboard on a real X server: backup, markers and restore against another program that owns
// the clipboard, a concealed item, an owner that never answers, and large content.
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

class TestX11Zwischenablage : public QObject {
    Q_OBJECT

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
    QGuiApplication app(argc, argv);
    TestX11Zwischenablage test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Zwischenablage.moc"
