/*
 * Drives the model card through real mouse clicks and checks widgets, status row and engine
 * against each other. A test builds its engine with `whisper()` and lays a view on it with
 * `ansicht()`; the view works on a plain pointer to the engine, so the engine is declared first
 * and destroyed last. `init()` gives each test an empty model folder and a new hub, and must have
 * run before `whisper()`, which reads the hub's address. Engine and view change asynchronously, so
 * checks right after a click poll with the QTRY macros.
 */
#include "../audio/ErkennungsHilfen.h"
#include "EinstellungsPruefstand.h"
#include "FakeModellHub.h"
#include "TestMain.h"

#include "einstellungen/ansicht/ModellkartenTabAnsicht.h"
#include "einstellungen/ansicht/StatuszeileAnsicht.h"
#include "einstellungen/ansicht/WhisperZeileAnsicht.h"
#include "grund/Einstellungsschluessel.h"
#include "werkbank/WerkbankTaste.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

using Zeile = ModellkartenTab::WhisperZeile;
using Stand = Statuszeile::Stand;

namespace {

const QString klein = WhisperModellKarte::klein();
const QString turbo = WhisperModellKarte::turbo();

QByteArray modellBytes()
{
    QFile f(ErkennungsHilfen::testmodell());
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// `isVisible()` also needs a shown parent window, hence the `show()` in `ansicht()`. A failed
// check leaves only this helper: the calling test goes on, with the failure recorded.
void klicken(QWidget* knopf)
{
    QVERIFY(knopf->isVisible());
    QTest::mouseClick(knopf, Qt::LeftButton, {}, knopf->rect().center());
}

} // namespace

// The Whisper card of the engine tab on a real Whisper engine whose models come from a stand-in of
// the model hub (the generated random-weight model): row states and buttons, the download bar and
// the preparation line, the badge by the chosen engine, a checksum failure, a cancel by choosing the
// other model, and the status row.
class TestWhisperKarte : public QObject {
    Q_OBJECT

    EinstellungsPruefstand p;
    std::unique_ptr<FakeModellHub> m_hub;
    UserDefaults& s = UserDefaults::standard();

    std::unique_ptr<WhisperMac> whisper()
    {
        WhisperMac::Umgebung u;
        u.modellOrdner = p.ordner.filePath(QStringLiteral("Modelle"));
        u.karten = WhisperModellKarte::alle();
        // The hub serves the same test bytes under both model names, so both cards need the
        // checksum of that file; with their real ones no download would pass.
        for (WhisperModellKarte& k : u.karten)
            k.sha1 = ErkennungsHilfen::sha1(ErkennungsHilfen::testmodell());
        u.hubBasis = m_hub->hubBasis().toString();
        // 8 × 2^30 bytes, that is 8 GiB, whatever the machine running the test has.
        u.arbeitsspeicher = 8ULL << 30;
        u.uhr = &p.uhr;
        u.schlafSperre = &p.sperre;
        u.threads = 2;
        u.temperaturRueckfall = false;
        return std::make_unique<WhisperMac>(u, s);
    }
    // The engine tab on `w`, shown.
    std::unique_ptr<ModellkartenTabAnsicht> ansicht(WhisperMac& w)
    {
        EinstellungsUmgebung u = p.umgebung();
        // Puts the test's engine in place of the one the bench supplies, so that clicks in the
        // view reach `w`.
        u.whisper = &w;
        auto a = std::make_unique<ModellkartenTabAnsicht>(u);
        a->resize(560, 1400);
        a->show();
        return a;
    }
    // The row showing `variante`, or null when the view has none.
    static WhisperZeileAnsicht* reihe(const ModellkartenTabAnsicht& a, const QString& variante)
    {
        for (WhisperZeileAnsicht* r : a.whisperZeilen()) {
            if (r->zeile().karte.variante == variante)
                return r;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        // A failure here makes Qt Test skip all the test functions.
        QVERIFY(QFile::exists(ErkennungsHilfen::testmodell()));
    }
    void init()
    {
        // The bench's own engine keeps to a folder of its own.
        p.neu(p.ordner.filePath(QStringLiteral("Pruefstand")));
        // Otherwise a model downloaded by an earlier test would count as present and its row would
        // offer no download.
        QDir(p.ordner.filePath(QStringLiteral("Modelle"))).removeRecursively();
        // A new hub also drops the slow mode an earlier test may have set.
        m_hub = std::make_unique<FakeModellHub>();
        m_hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes());
        m_hub->anbieten(QStringLiteral("ggml-large-v3-turbo-q5_0.bin"), modellBytes());
    }

    // A download with progress, the preparation, then the badge by the chosen engine; deleting
    // turns the row back.
    void ladenUndAuswaehlen()
    {
        // Slowed down so that polling can catch the bar before the download ends.
        m_hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        m_hub->langsamBlock = 1 << 20;
        auto w = whisper();
        auto a = ansicht(*w);
        WhisperZeileAnsicht* r = reihe(*a, klein);
        WhisperZeileAnsicht* andere = reihe(*a, turbo);
        QVERIFY(r && andere);
        QCOMPARE(a->whisperStatus()->stand(), Stand::offen);
        klicken(r->ladenKnopf());
        QTRY_VERIFY(r->balken()->isVisible());
        QVERIFY(r->ladenKnopf()->isHidden() && r->loeschenKnopf()->isHidden());
        QVERIFY(r->fortschrittText()->text().startsWith(QStringLiteral("Lädt … ")));
        QVERIFY(andere->ladenKnopf()->isVisible());
        QCOMPARE(a->whisperStatus()->stand(), Stand::laeuft);
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        // The engine can be ready before the row has followed, so this waits; the checks below
        // then need no wait.
        QTRY_VERIFY(!r->balken()->isVisible());
        QVERIFY(!r->vorbereitung()->isVisible());
        // Chosen among the models, but the app's engine is not yet Whisper; `motorWaehlen` below
        // turns the badge to active.
        QCOMPARE(r->abzeichen()->text(), QStringLiteral("Gewählt"));
        QVERIFY(r->loeschenKnopf()->isVisible() && r->auswaehlenKnopf()->isHidden());
        QCOMPARE(a->whisperStatus()->stand(), Stand::gut);
        QCOMPARE(a->whisperStatus()->titel(), w->statusText());
        a->zustand().motorWaehlen(MacMotor::whisperLokal);
        QTRY_COMPARE(r->abzeichen()->text(), QStringLiteral("✓ Aktiv"));

        klicken(r->loeschenKnopf());
        QTRY_VERIFY(r->ladenKnopf()->isVisible());
        QVERIFY(r->abzeichen()->isHidden());
        QVERIFY(andere->ladenKnopf()->isVisible());
        // Not `offen` as at the start, although the model is missing in both cases.
        QCOMPARE(a->whisperStatus()->stand(), Stand::problem);
    }

    // A model on disk that is not the chosen one can be chosen or deleted.
    void geladenAberNichtGewaehlt()
    {
        // This engine only supplies the folder path. The file and the choice must be in place
        // before `w2` is built, which then starts with turbo on disk and the small model chosen
        // but absent.
        auto w = whisper();
        QVERIFY(ErkennungsHilfen::modellAblegen(w->variantenOrdner(turbo),
                                                QStringLiteral("ggml-") + turbo + QStringLiteral(".bin")));
        s.set(Einstellung::macWhisperModell.name(), klein);
        auto w2 = whisper();
        auto a = ansicht(*w2);
        WhisperZeileAnsicht* r = reihe(*a, turbo);
        QCOMPARE(r->zeile().abzeichen, Zeile::Abzeichen::geladen);
        QCOMPARE(r->abzeichen()->text(), QStringLiteral("Geladen"));
        QVERIFY(r->auswaehlenKnopf()->isVisible() && r->loeschenKnopf()->isVisible() && r->ladenKnopf()->isHidden());
    }

    void pruefsummeFalsch()
    {
        // At most 100000 bytes of the model plus 1000 filler bytes, so the SHA-1 cannot match the
        // one `whisper()` sets.
        m_hub->anbieten(QStringLiteral("ggml-small.bin"), modellBytes().left(100000) + QByteArray(1000, 'x'));
        auto w = whisper();
        auto a = ansicht(*w);
        WhisperZeileAnsicht* r = reihe(*a, klein);
        klicken(r->ladenKnopf());
        // Waits for both: the error recorded and no variant loading any more, so the row is
        // checked after the attempt has ended.
        QTRY_VERIFY_WITH_TIMEOUT(w->lastLoadError().has_value() && !w->ladendeVariante(), 20000);
        QTRY_VERIFY(r->ladenKnopf()->isVisible());
        QVERIFY(!r->balken()->isVisible() && !r->vorbereitung()->isVisible());
        QCOMPARE(a->whisperStatus()->titel(), w->statusText());
        QVERIFY(w->lastLoadError()->beschreibung.contains(QStringLiteral("Prüfsumme")));
    }

    // Choosing the other model while one downloads cancels that download.
    void abbrechenDurchAndereWahl()
    {
        m_hub->setArt(QStringLiteral("ggml-small.bin"), FakeModellHub::Art::langsam);
        // 1024 bytes per 20 ms is about 50 KB a second: 1 MiB would take some 20 s, which leaves
        // time for the second click while the first download runs.
        m_hub->langsamBlock = 1024;
        m_hub->langsamPauseMs = 20;
        auto w = whisper();
        auto a = ansicht(*w);
        klicken(reihe(*a, klein)->ladenKnopf());
        QTRY_VERIFY(reihe(*a, klein)->balken()->isVisible());
        klicken(reihe(*a, turbo)->ladenKnopf());
        QTRY_VERIFY(!reihe(*a, klein)->balken()->isVisible());
        QVERIFY(reihe(*a, klein)->ladenKnopf()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w->istBereit(), 20000);
        QCOMPARE(w->gewaehlteVariante(), turbo);
        QVERIFY(!w->vorhandeneVarianten().contains(klein));
        // The cancelled download must leave no partial file behind either.
        QCOMPARE(ErkennungsHilfen::teilDateien(w->modellDatei(klein)), QStringList());
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestWhisperKarte)
#include "tst_WhisperKarte.moc"
