/*
 * Tests the overlay's value logic with Qt Test, with no window involved. Tests that depend on time
 * build their own TestUhr and hand it to the object under test, so seconds, beats and transition
 * reports follow from the vorspulen calls and not from real waiting. Table tests come in pairs:
 * the _data method fills the rows, and the method of the same name runs once per row and fetches
 * the columns by name. The preset test goes through the shared settings, so it clears them before
 * it writes its value.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "overlay/FunkePreset.h"
#include "overlay/OverlayTexte.h"
#include "overlay/OverlayZustand.h"
#include "overlay/PortalBewegung.h"
#include "overlay/Uebergang.h"

#include <QDBusVariant>
#include <QSignalSpy>

using namespace std::chrono_literals;

// Test columns hold their values in QVariant, so the enum must be known to Qt's meta-type system;
// this stands at file scope, ahead of the class that uses it as a column type.
Q_DECLARE_METATYPE(FunkePreset)

// The overlay's state: word counter and beat, recording clock, level, the confirmation preset and
// the status texts; the overlay's transitions in visible steps; the desktop's request for reduced
// motion as the portal sends it.
class TestOverlayZustand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void woerterZaehlen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("woerter");
        QTest::addRow("leer") << QString() << 0;
        QTest::addRow("nur Leerraum") << QStringLiteral(" \t\n ") << 0;
        // A run of whitespace separates once: the two spaces do not produce an empty word between
        // them.
        QTest::addRow("zwei Leerzeichen und Zeilenumbruch") << QStringLiteral("eins  zwei\ndrei") << 3;
        // U+00A0 and U+2009 separate words just as a plain space does, which gives 5, km, und,
        // mehr.
        QTest::addRow("geschütztes und schmales Leerzeichen") << QStringLiteral("5\u00a0km und\u2009mehr") << 4;
        QTest::addRow("Leerraum an den Rändern") << QStringLiteral("  Hallo Welt  ") << 2;
    }
    void woerterZaehlen()
    {
        QFETCH(QString, text);
        QFETCH(int, woerter);
        TestUhr uhr;
        OverlayZustand z(uhr);
        z.aufnahmeBeginnen();
        // Created after the recording has begun, so a signal from the start itself is not counted.
        QSignalSpy geaendert(&z, &OverlayZustand::zaehlerGeaendert);
        z.liveTextGeaendert(text);
        QCOMPARE(z.wortStand(), woerter);
        // A text without words changes nothing.
        QCOMPARE(geaendert.size(), woerter > 0 ? 1 : 0);
    }

    void zaehlerNurWaehrendDerAufnahmeUndNieFallend()
    {
        TestUhr uhr;
        OverlayZustand z(uhr);
        // Without a running recording the three words move neither the count nor the beat.
        z.liveTextGeaendert(QStringLiteral("ein zwei drei"));
        QCOMPARE(z.wortStand(), 0);
        QCOMPARE(z.pulsTakt(), 0);

        z.aufnahmeBeginnen();
        z.liveTextGeaendert(QStringLiteral("eins zwei drei vier fünf"));
        QCOMPARE(z.wortStand(), 5);
        // The recogniser revises its text to fewer words: the count stays.
        z.liveTextGeaendert(QStringLiteral("eins zwei drei"));
        QCOMPARE(z.wortStand(), 5);

        // After the recording the count stays visible, and further text is ignored.
        z.aufnahmeAnhalten();
        z.liveTextGeaendert(QStringLiteral("a b c d e f g"));
        QCOMPARE(z.wortStand(), 5);
    }

    void wortTaktHoechstensAlle200ms()
    {
        TestUhr uhr;
        OverlayZustand z(uhr);
        z.aufnahmeBeginnen();
        QString text;
        // Ten growing updates within 0.15 s: the count follows each, the beat steps once.
        for (int i = 1; i <= 10; ++i) {
            // The trailing space closes each word, so every round adds exactly one.
            text += QStringLiteral("wort ");
            z.liveTextGeaendert(text);
            uhr.vorspulen(15ms);
        }
        QCOMPARE(z.wortStand(), 10);
        QCOMPARE(z.pulsTakt(), 1);
        // The updates came at 0, 15, … 135 ms and the loop left the clock at 150 ms. This reaches
        // exactly 200 ms after the first beat, and the limit itself already allows the next one.
        uhr.vorspulen(50ms);
        z.liveTextGeaendert(text + QStringLiteral("elf"));
        QCOMPARE(z.pulsTakt(), 2);
    }

    void aufnahmeUhr()
    {
        TestUhr uhr;
        OverlayZustand z(uhr);
        // A level set before the recording, so that the zero below shows that the start clears the
        // last peak.
        z.setPegel(0.3f);
        z.aufnahmeBeginnen();
        QCOMPARE(z.letzterAusschlag(), 0.0f);
        z.liveTextGeaendert(QStringLiteral("a b"));
        uhr.vorspulen(5s);
        // A repeated recording phase does not restart the clock.
        z.aufnahmeBeginnen();
        QCOMPARE(z.wortStand(), 2);
        // 5 s and 4.7 s make 9.7 s, which reads as 9: seconds are cut off, not rounded.
        uhr.vorspulen(4700ms);
        QCOMPARE(z.sekundenJetzt(), 9);
        z.aufnahmeAnhalten();
        QCOMPARE(z.standSekunden(), 9);
        // Stopping drops the start time and keeps the seconds as a fixed reading, which is why
        // another 3 s change nothing below.
        QVERIFY(!z.aufnahmeSeit());
        uhr.vorspulen(3s);
        QCOMPARE(z.sekundenJetzt(), 9);

        z.setPegel(0.4f);
        // The reset clears words and seconds but leaves the level's last peak alone, unlike the
        // start of a recording.
        z.zaehlerZuruecksetzen();
        QCOMPARE(z.wortStand(), 0);
        QCOMPARE(z.standSekunden(), 0);
        QCOMPARE(z.letzterAusschlag(), 0.4f);
    }

    // Silence lowers the current level to 0 but does not overwrite the last peak, which stays at
    // 0.3.
    void pegelBehaeltDenLetztenAusschlag()
    {
        TestUhr uhr;
        OverlayZustand z(uhr);
        QSignalSpy pegel(&z, &OverlayZustand::pegelGeaendert);
        z.setPegel(0.3f);
        z.setPegel(0.0f);
        z.setPegel(0.0f);
        QCOMPARE(z.pegel(), 0.0f);
        QCOMPARE(z.letzterAusschlag(), 0.3f);
        // Every write notifies, also an unchanged one.
        QCOMPARE(pegel.size(), 3);
    }

    // The rows lie on the line (dB + 50) / 45 with dB = 20 · log10(level), so -50 dB gives 0 and
    // -5 dB gives 1.
    void pegelAnteil_data()
    {
        QTest::addColumn<float>("pegel");
        QTest::addColumn<double>("anteil");
        // Zero has no finite logarithm, hence the fixed -80 dB. The result is negative: the share
        // is not clamped at 0.
        QTest::addRow("Stille zählt als -80 dB") << 0.0f << -30.0 / 45.0;
        QTest::addRow("-50 dB") << 0.00316228f << 0.0;
        QTest::addRow("-45 dB") << 0.0056f << 0.111;
        QTest::addRow("-5 dB") << 0.5623f << 1.0;
    }
    void pegelAnteil()
    {
        QFETCH(float, pegel);
        QFETCH(double, anteil);
        // The tolerance absorbs the rounded inputs: 0.0056 is about -45.04 dB and gives 0.110
        // rather than 5 / 45 = 0.111.
        QVERIFY(std::abs(OverlayZustand::pegelAnteil(pegel) - anteil) < 0.002);
    }

    // Stored names match exactly, including case. A missing value, an unknown spelling or another
    // type falls back to aus.
    void funkePreset_data()
    {
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<FunkePreset>("preset");
        QTest::addRow("fehlt") << QVariant() << FunkePreset::aus;
        QTest::addRow("aus") << QVariant(QStringLiteral("aus")) << FunkePreset::aus;
        QTest::addRow("sparsam") << QVariant(QStringLiteral("sparsam")) << FunkePreset::sparsam;
        QTest::addRow("magie") << QVariant(QStringLiteral("magie")) << FunkePreset::magie;
        QTest::addRow("Magie") << QVariant(QStringLiteral("Magie")) << FunkePreset::aus;
        QTest::addRow("nurGlimmen") << QVariant(QStringLiteral("nurGlimmen")) << FunkePreset::nurGlimmen;
        QTest::addRow("eine Zahl") << QVariant(2) << FunkePreset::aus;
    }
    void funkePreset()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(FunkePreset, preset);
        standardLeeren();
        UserDefaults::standard().set(Einstellung::blaseFunkePreset.name(), gespeichert);
        QCOMPARE(FunkePresets::lesen(), preset);
    }

    void statusTexte()
    {
        using P = MacDiktatPhase;
        QCOMPARE(OverlayTexte::statusText(P::bereit()), QString());
        QCOMPARE(OverlayTexte::statusText(P::laedt()), QStringLiteral("Gleich … noch nicht sprechen"));
        QCOMPARE(OverlayTexte::statusText(P::nimmtAuf()), QStringLiteral("Sprich jetzt …"));
        QCOMPARE(OverlayTexte::statusText(P::verarbeitet()), QStringLiteral("Wird verarbeitet …"));
        QCOMPARE(OverlayTexte::statusText(P::fertig()), QStringLiteral("Fertig"));
        // The error's own message does not appear in the status text.
        QCOMPARE(OverlayTexte::statusText(P::fehler(QStringLiteral("egal"))), QStringLiteral("Nicht zugestellt"));
        const DiktatAuftrag bearbeitung = DiktatAuftrag::bearbeitung(QStringLiteral("x"));
        // An edit job replaces the texts for recording and for failure with its own wording.
        QCOMPARE(OverlayTexte::fuerAuftrag(P::nimmtAuf(), bearbeitung),
                 QStringLiteral("Sag, was geändert werden soll …"));
        QCOMPARE(OverlayTexte::fuerAuftrag(P::fehler(QString()), bearbeitung), QStringLiteral("Nicht ersetzt"));
        QCOMPARE(OverlayTexte::rueckfrage(1042), QStringLiteral("Diktat verwerfen? (1042 s aufgenommen)"));
        // 67 s become 1 min 7 s with the seconds padded to two digits; the word count gets no
        // thousands separator.
        QCOMPARE(OverlayTexte::zeitUndWoerter(67, 1234), QStringLiteral("1:07 · 1234"));
    }

    void uebergangInSichtbarenSchritten()
    {
        // Reports come when the value has moved by a step, never sooner than a frame after the
        // last one, and the end on time; then no timer runs.
        TestUhr uhr;
        Uebergang u(uhr);
        u.setDauer(100ms);
        u.setSchritt(0.3);
        QList<std::pair<std::chrono::nanoseconds, double>> berichte;
        // Stores each report with the clock's time at that moment, so both the values and their
        // spacing can be checked.
        connect(&u, &Uebergang::wertGeaendert, &u, [&](double w) { berichte.append({uhr.monoton(), w}); });
        const std::chrono::nanoseconds beginn = uhr.monoton();
        u.starten(0.0, 1.0);
        // With a distance to cover, starting reports nothing by itself; the first report needs
        // time to pass.
        QVERIFY(berichte.isEmpty());
        // Twice the duration in one go, so a report after the end or a timer left running would
        // show.
        uhr.vorspulen(200ms);
        QCOMPARE(berichte.size(), 4);
        for (qsizetype i = 0; i < 3; ++i) {
            // The first step is measured from the start value 0.0. Three steps cover 0.9 to just
            // under 0.99, and the fourth report brings the rest up to 1.0.
            const double schritt = berichte[i].second - (i > 0 ? berichte[i - 1].second : 0.0);
            QVERIFY2(schritt >= 0.3 && schritt < 0.33, qPrintable(QString::number(schritt)));
        }
        QCOMPARE(berichte.last(), std::pair(beginn + std::chrono::nanoseconds(100ms), 1.0));
        QCOMPARE(uhr.laufendeWecker(), 0);

        // A curve falling fast and landing slowly, in small steps: at most one report per frame.
        berichte.clear();
        u.setDauer(250ms);
        u.setKurve(QEasingCurve::OutCubic);
        // OutCubic starts at three times the linear speed, so 0.01 is covered in under 1 ms and
        // the frame distance sets the pace. Near the end the curve is so slow that the step size
        // does.
        u.setSchritt(0.01);
        u.starten(1.0, 0.0);
        uhr.vorspulen(300ms);
        // 250 / 16 is integer division and gives 15 frames; one more report is allowed for the
        // end.
        QVERIFY(berichte.size() >= 10 && berichte.size() <= 250 / 16 + 1);
        for (qsizetype i = 1; i < berichte.size(); ++i) {
            QVERIFY(berichte[i].second < berichte[i - 1].second);
            // The last pair is exempt: the end comes on time, even less than a frame after the
            // report before it.
            if (i + 1 < berichte.size())
                QVERIFY(berichte[i].first - berichte[i - 1].first >= Uebergang::bildabstand);
        }
        QCOMPARE(berichte.last().second, 0.0);
        // Nothing to move: reported at once, no timer.
        berichte.clear();
        u.starten(0.5, 0.5);
        QCOMPARE(berichte.size(), 1);
        QVERIFY(!u.laeuft());
    }

    // Each source has its own meaning: standard reduces motion at 1, GNOME says whether animations
    // are on, so false reduces, and KDE reduces at 0. An empty optional means the value's type
    // gives no answer, which differs from false.
    void bewegungAusPortalwerten_data()
    {
        QTest::addColumn<QString>("schluessel");
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<std::optional<bool>>("reduziert");
        // Wraps a value in a D-Bus variant, a form the readers must unwrap themselves.
        const auto verpackt = [](QVariant v) { return QVariant::fromValue(QDBusVariant(std::move(v))); };
        QTest::addRow("Standard 1 als uint32") << "standard" << QVariant(uint(1)) << std::optional(true);
        QTest::addRow("Standard 1 als Byte, verpackt")
            << "standard" << verpackt(QVariant::fromValue(uchar(1))) << std::optional(true);
        QTest::addRow("Standard 0 als int64") << "standard" << QVariant(qlonglong(0)) << std::optional(false);
        QTest::addRow("Standard 1.0 als double") << "standard" << QVariant(1.0) << std::optional(true);
        QTest::addRow("Standard unbekannt") << "standard" << QVariant(int(7)) << std::optional(false);
        QTest::addRow("Standard als Text") << "standard" << QVariant(QStringLiteral("1")) << std::optional<bool>();
        QTest::addRow("GNOME ohne Animationen") << "gnome" << verpackt(QVariant(false)) << std::optional(true);
        QTest::addRow("GNOME mit Zahl") << "gnome" << QVariant(int(0)) << std::optional<bool>();
        QTest::addRow("KDE 0 als uint16") << "kde" << QVariant::fromValue(ushort(0)) << std::optional(true);
        QTest::addRow("KDE 0.5 als double") << "kde" << QVariant(0.5) << std::optional(false);
        // KDE's number may also come as text, whereas the standard value as text gives no answer.
        QTest::addRow("KDE 0 als Text") << "kde" << QVariant(QStringLiteral("0")) << std::optional(true);
        QTest::addRow("KDE Wahrheitswert") << "kde" << QVariant(true) << std::optional<bool>();
    }
    void bewegungAusPortalwerten()
    {
        QFETCH(QString, schluessel);
        QFETCH(QVariant, wert);
        QFETCH(std::optional<bool>, reduziert);
        // Any key other than standard and gnome goes to the KDE reader, so a mistyped key in a row
        // would be tested as KDE.
        const std::optional<bool> gelesen = schluessel == QStringLiteral("standard") ? PortalBewegung::ausStandard(wert)
                                            : schluessel == QStringLiteral("gnome")  ? PortalBewegung::ausGnome(wert)
                                                                                     : PortalBewegung::ausKde(wert);
        // Compares the optionals themselves, so "no answer" and false cannot pass for each other.
        QCOMPARE(gelesen, reduziert);
    }
};

WORTFANG_TEST_MAIN(TestOverlayZustand)
#include "tst_OverlayZustand.moc"
