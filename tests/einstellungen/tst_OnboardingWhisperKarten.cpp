/*
 * Drives the Whisper model card from engine to pixels: WhisperMac fetches from a fake hub,
 * WhisperKarten turns its state into rows and a status, and WhisperKartenAnsicht shows them. A
 * widget test builds the engine with whisper(), wraps it with ansicht(), clicks a row's button and
 * waits in the event loop until engine and row agree. Tests share the temporary folder, the
 * standard settings and m_motor, so init() resets these before each test and data row. The hub
 * must be filled before an engine is asked to download, and settings written before the engine
 * that is to start with them.
 */
#include "../audio/ErkennungsHilfen.h"
#include "Bildvergleich.h"
#include "FakeModellHub.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestSchlafSperre.h"
#include "TestUhr.h"

#include "audio/WhisperMac.h"
#include "einstellungen/WhisperKarten.h"
#include "einstellungen/ansicht/OnboardingStatusZeile.h"
#include "einstellungen/ansicht/WhisperKartenAnsicht.h"
#include "grund/Einstellungsschluessel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

// Qt Test carries data columns as QVariant, so the enum needs a metatype before addColumn and
// QFETCH can use it.
Q_DECLARE_METATYPE(Erscheinung)

using Zeile = WhisperKarten::Zeile;
using Stand = OnboardingZeile::Stand;

namespace {

const QString klein = WhisperModellKarte::klein();
const QString turbo = WhisperModellKarte::turbo();

// The hub serves these bytes under the real file names. They are the same file whose checksum
// whisper() puts on the cards, which is why an unaltered download passes the check.
QByteArray modellBytes()
{
    QFile f(ErkennungsHilfen::testmodell());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void klicken(QWidget* knopf)
{
    // The row hides buttons that do not apply, so visibility is checked before the click. A
    // failure here leaves only this helper; the calling test is marked failed but runs on to its
    // next line.
    QVERIFY(knopf->isVisible());
    QTest::mouseClick(knopf, Qt::LeftButton, {}, knopf->rect().center());
}

} // namespace

// The Whisper card on a real Whisper engine whose models come from a stand-in of the model hub
// (the generated random-weight model): row states, buttons, the download bar and the preparation
// line, a checksum failure and a cancel by choosing the other model, the status row and footer,
// and screenshots in both appearances.
class TestOnboardingWhisperKarten : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    TestUhr m_uhr;
    TestSchlafSperre m_sperre;
    // Replaced in init(). whisper() takes the base address from it, so an engine belongs to the
    // hub of its own test.
    std::unique_ptr<FakeModellHub> m_hub;
    UserDefaults& s = UserDefaults::standard();
    // The engine choice the view asks for through its callback. Changing it alone redraws nothing;
    // a test has to call aktualisieren() afterwards.
    MacMotor m_motor = MacMotor::appleLokal;

    // Each call builds a new engine over the same folder and settings, so a second call within a
    // test acts like a restart of the app with what is already on disk.
    std::unique_ptr<WhisperMac> whisper()
    {
        WhisperMac::Umgebung u;
        u.modellOrdner = m_ordner.filePath(QStringLiteral("Modelle"));
        u.karten = WhisperModellKarte::alle();
        // Both cards get the checksum of the small test model, because the hub offers that one
        // file under both names. With their own checksums every download would fail.
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = ErkennungsHilfen::sha1(ErkennungsHilfen::testmodell());
        u.hubBasis = m_hub->hubBasis().toString();
        // A fixed 8 GiB (8 × 2^30 bytes), so nothing derived from the memory size varies with the
        // machine running the test.
        u.arbeitsspeicher = 8ULL << 30;
        // Clock and sleep lock are lent as plain pointers to members of the test object, so an
        // engine must not outlive it.
        u.uhr = &m_uhr;
        u.schlafSperre = &m_sperre;
        u.threads = 2;
        u.temperaturRueckfall = false;
        return std::make_unique<WhisperMac>(u, s);
    }
    // The view works on the caller's engine. Callers declare the engine first, so the view is
    // destroyed before it. It has to be shown, since isVisible() is false for children of a hidden
    // window.
    std::unique_ptr<WhisperKartenAnsicht> ansicht(WhisperMac& w)
    {
        auto a = std::make_unique<WhisperKartenAnsicht>(w, [this] { return m_motor; });
        a->resize(480, a->sizeHint().height());
        a->show();
        return a;
    }
    // Gives nullptr when no row has the variant; the callers use the result directly and ask only
    // for small and turbo.
    static WhisperKartenAnsicht::Reihe* reihe(WhisperKartenAnsicht& a, const QString& variante)
    {
        for (WhisperKartenAnsicht::Reihe* r : a.reihen()) {
            if (r->zeile().karte.variante == variante)
                return r;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QVERIFY(QFile::exists(ErkennungsHilfen::testmodell()));
    }
    void init()
    {
        standardLeeren();
        m_motor = MacMotor::appleLokal;
        // The temporary folder lives as long as the test object, so models fetched by an earlier
        // test would otherwise still count as present.
        QDir(m_ordner.filePath(QStringLiteral("Modelle"))).removeRecursively();
        m_hub = std::make_unique<FakeModellHub>();
        m_hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes());
        m_hub->anbieten(QStringLiteral("ggml-large-v3-turbo-q5_0.bin"), modellBytes());
    }

    void fortschrittText_data()
    {
        QTest::addColumn<double>("anteil");
        QTest::addColumn<QString>("text");
        QTest::addRow("null") << 0.0 << QStringLiteral("Lädt … 0 %");
        // 99.9 % has to read 99 and not be rounded to 100, so that the full figure appears only
        // when the share really is 1.0.
        QTest::addRow("abgeschnitten") << 0.999 << QStringLiteral("Lädt … 99 %");
        QTest::addRow("ganz") << 1.0 << QStringLiteral("Lädt … 100 %");
    }
    void fortschrittText()
    {
        QFETCH(double, anteil);
        QFETCH(QString, text);
        QCOMPARE(WhisperKarten::ladeFortschrittText(anteil), text);
    }

    void nichtsAufDerPlatte()
    {
        auto w = whisper();
        for (const Zeile& z : WhisperKarten::zeilen(*w, m_motor)) {
            QVERIFY(z.ladenUndAuswaehlen && !z.auswaehlen && !z.loeschen);
            QCOMPARE(z.abzeichen, Zeile::Abzeichen::keins);
            QCOMPARE(z.fortschritt, Zeile::Fortschritt::keiner);
        }
        // The same empty disk is judged by the engine in use: merely open while the device engine
        // dictates, a problem once Whisper is chosen and has nothing to work with.
        QCOMPARE(WhisperKarten::stand(*w, MacMotor::appleLokal), Stand::offen);
        QCOMPARE(WhisperKarten::stand(*w, MacMotor::whisperLokal), Stand::problem);
        const QString fuss = WhisperKarten::fussnote(*w);
        QVERIFY(fuss.startsWith(w->empfehlungText() + QStringLiteral(" „Auswählen“ bestimmt nur")));
        QVERIFY(fuss.endsWith(QStringLiteral("\n\n") + w->speicherText()));
    }

    // A download with progress, the preparation, then the badge by the chosen engine.
    void ladenUndAuswaehlen()
    {
        m_hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        // 1 << 20 is 1,048,576 bytes per block: slow enough to catch the bar on screen, quick
        // enough to finish within the 20 seconds allowed below.
        m_hub->langsamBlock = 1 << 20;
        auto w = whisper();
        auto a = ansicht(*w);
        WhisperKartenAnsicht::Reihe* r = reihe(*a, klein);
        WhisperKartenAnsicht::Reihe* andere = reihe(*a, turbo);
        klicken(r->ladenKnopf());
        QTRY_VERIFY(r->balken()->isVisible());
        QVERIFY(r->ladenKnopf()->isHidden() && r->loeschenKnopf()->isHidden());
        QVERIFY(r->fortschrittText()->text().startsWith(QStringLiteral("Lädt … ")));
        QVERIFY(andere->ladenKnopf()->isVisible());
        QCOMPARE(a->status()->zeile().stand, Stand::laeuft);
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QVERIFY(r->balken()->isHidden());
        QVERIFY(r->vorbereitung()->isHidden());
        // The model is chosen, but m_motor still names the device engine, so the badge says chosen
        // and not active.
        QCOMPARE(r->abzeichen()->text(), QStringLiteral("Gewählt"));
        QVERIFY(r->loeschenKnopf()->isVisible() && r->auswaehlenKnopf()->isHidden());
        QCOMPARE(a->status()->zeile().stand, Stand::gut);
        QCOMPARE(a->status()->zeile().titel, w->statusText());
        m_motor = MacMotor::whisperLokal;
        a->aktualisieren();
        QCOMPARE(r->abzeichen()->text(), QStringLiteral("✓ Aktiv"));
        QCOMPARE(WhisperKarten::zeile(r->zeile().karte, *w, m_motor).abzeichen, Zeile::Abzeichen::aktiv);

        // Deleting turns the row back and leaves the other one alone.
        klicken(r->loeschenKnopf());
        QTRY_VERIFY(r->ladenKnopf()->isVisible());
        QVERIFY(r->abzeichen()->isHidden());
        QVERIFY(andere->ladenKnopf()->isVisible());
        // Whisper is still the engine here and its only model is gone, hence a problem and not the
        // open state of a fresh start.
        QCOMPARE(a->status()->zeile().stand, Stand::problem);
    }

    void geladenAberNichtGewaehlt()
    {
        auto w = whisper();
        QVERIFY(ErkennungsHilfen::modellAblegen(w->variantenOrdner(turbo),
                                                QStringLiteral("ggml-") + turbo + QStringLiteral(".bin")));
        auto w2 = whisper();
        // Has to be stored before w3 is built: that engine then starts with small as the choice
        // while only turbo lies on the disk.
        s.set(Einstellung::macWhisperModell.name(), klein);
        auto w3 = whisper();
        const Zeile z = WhisperKarten::zeile(*WhisperModellKarte::finden(turbo), *w3, MacMotor::whisperLokal);
        QCOMPARE(z.abzeichen, Zeile::Abzeichen::geladen);
        QVERIFY(z.auswaehlen && z.loeschen && !z.ladenUndAuswaehlen);
    }

    void pruefsummeFalsch()
    {
        // Replaces what init() offered: the start of the right model, cut at 100,000 bytes, plus
        // 1,000 foreign ones. The file arrives completely, and only its checksum gives it away.
        m_hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes().left(100000) + QByteArray(1000, 'x'));
        auto w = whisper();
        auto a = ansicht(*w);
        WhisperKartenAnsicht::Reihe* r = reihe(*a, klein);
        klicken(r->ladenKnopf());
        // Both conditions are needed: the row offers its button again only when the error is
        // recorded and no variant is loading any more.
        QTRY_VERIFY_WITH_TIMEOUT(w->lastLoadError().has_value() && !w->ladendeVariante(), 20000);
        QVERIFY(r->ladenKnopf()->isVisible());
        QVERIFY(r->balken()->isHidden() && r->vorbereitung()->isHidden());
        QCOMPARE(a->status()->text()->text(), w->statusText());
        QVERIFY(w->lastLoadError()->beschreibung.contains(QStringLiteral("Prüfsumme")));
    }

    // Choosing the other model while one downloads cancels that download.
    void abbrechenDurchAndereWahl()
    {
        m_hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        // 1,024 bytes every 20 ms is about 50 kB per second, so the first download is still
        // running when the other button is clicked.
        m_hub->langsamBlock = 1024;
        m_hub->langsamPauseMs = 20;
        auto w = whisper();
        auto a = ansicht(*w);
        klicken(reihe(*a, klein)->ladenKnopf());
        QTRY_VERIFY(reihe(*a, klein)->balken()->isVisible());
        klicken(reihe(*a, turbo)->ladenKnopf());
        QTRY_VERIFY(reihe(*a, klein)->balken()->isHidden());
        QVERIFY(reihe(*a, klein)->ladenKnopf()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QCOMPARE(w->gewaehlteVariante(), turbo);
        QVERIFY(!w->vorhandeneVarianten().contains(klein));
        // The cancelled download must leave no partial file behind either, not just be absent from
        // the list of variants.
        QVERIFY(!QFile::exists(w->modellDatei(klein) + QStringLiteral(".part")));
    }

    void bildschirmfotos_data()
    {
        QTest::addColumn<Erscheinung>("erscheinung");
        QTest::addRow("hell") << Erscheinung::hell;
        QTest::addRow("dunkel") << Erscheinung::dunkel;
    }
    void bildschirmfotos()
    {
        QFETCH(Erscheinung, erscheinung);
        auto w = whisper();
        QVERIFY(ErkennungsHilfen::modellAblegen(w->variantenOrdner(klein), QStringLiteral("ggml-small.bin")));
        s.set(Einstellung::macWhisperModell.name(), klein);
        auto w2 = whisper();
        auto* karte = new WhisperKartenAnsicht(*w2, [] { return MacMotor(MacMotor::whisperLokal); });
        // The disk figures depend on the machine; the footer's first part is enough here.
        karte->fussnote()->setText(w2->empfehlungText());
        const auto buehne = Bildvergleich::buehne(karte, erscheinung, 500);
        BILD_PRUEFEN(buehne.get(), QStringLiteral("whisperkarten-") + Bildvergleich::nameVon(erscheinung));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestOnboardingWhisperKarten)
#include "tst_OnboardingWhisperKarten.moc"
