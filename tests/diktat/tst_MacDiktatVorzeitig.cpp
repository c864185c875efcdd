#include "KleinesDateisystem.h"
#include "PulseTestHilfen.h"
#include "SpeicherwarnungLeser.h"
#include "StandardLeeren.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestMain.h"
#include "TestTastatur.h"
#include "TestTranskriptionsServer.h"
#include "TestTresor.h"
#include "TestVordergrund.h"

#include "audio/DictationAudioFile.h"
#include "audio/SkriptErkenner.h"
#include "audio/linux/AufnahmeLeser.h"
#include "diktat/MacDiktatController.h"
#include "diktat/Zustellplattform.h"
#include "grund/Keychain.h"
#include "grund/Speicherwarnung.h"
#include "grund/Uhr.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"
#include "overlay/OverlayRueckmeldung.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <memory>

using namespace std::chrono_literals;
using Fall = MacDiktatPhase::Fall;

namespace {

// Whether an MP4 file is whole: its top-level boxes, header first, then fragments, end with the file.
bool ganzeKaesten(const QByteArray& d)
{
    QList<QByteArray> typen;
    qint64 pos = 0;
    while (pos < d.size()) {
        if (d.size() - pos < 8)
            return false;
        const quint32 groesse = qFromBigEndian<quint32>(d.constData() + pos);
        if (groesse < 8 || groesse > quint64(d.size() - pos))
            return false;
        typen.append(d.mid(pos + 4, 4));
        pos += groesse;
    }
    return typen.size() >= 4 && typen.first() == "ftyp" && typen.at(1) == "moov";
}

QStringList liegende()
{
    return QDir(DictationAudioFile::aufnahmeOrdner()).entryList({QStringLiteral("diktat-*.m4a")}, QDir::Files);
}

QStringList gerettete()
{
    return QDir(MacDiktatController::rettungsOrdner()).entryList({QStringLiteral("*.m4a")}, QDir::Files);
}

QStringList hinweise()
{
    QStringList texte;
    for (const OverlayFenster::Hinweis& h : OverlayFenster::shared().verlauf())
        texte.append(h.text);
    return texte;
}

// "Speicherplatz voll — die Aufnahme endete nach 4 s." as the user reads it, from the recording's
// length and what the file holds.
QString endeSatz(const QString& ursache, double dauer, double gehalten)
{
    const auto ganz = [](double s) { return QString::number(std::max<qint64>(1, std::llround(s))); };
    QString satz = ursache + QStringLiteral(" — die Aufnahme endete nach ") + ganz(dauer) + QStringLiteral(" s");
    if (dauer - gehalten > 2.0)
        satz += QStringLiteral(", davon ") + ganz(dauer - gehalten) + QStringLiteral(" s nicht aufgenommen");
    return satz + u'.';
}

} // namespace

// Recordings that end before the user stops them, on the real road: the sound server of the test
// environment, the FFmpeg recording file and the history on a small file system of their own that
// really fills, the cloud engine answered by a loopback stand-in of OpenAI's endpoint, the real
// delivery on the platform's doubles, and the overlay as the program wires it. A disk already full
// at the press, one that fills mid-recording, and a microphone pulled half a second in: what is
// uploaded is what the file holds (nothing, when it holds nothing to hear), and the user reads the
// plain cause and, where the recording was kept, its button, beside the history's own warning.
class TestMacDiktatVorzeitig : public QObject {
    Q_OBJECT

    KleinesDateisystem m_platte{4096};
    QByteArray m_datenVorher;
    TestAblage m_ablage;
    TestTastatur m_tastatur;
    TestVordergrund m_vorne;
    TestBedienungshilfen m_hilfen;
    TestTresor m_tresor;
    TestTranskriptionsServer m_server;
    std::optional<Keychain::TresorErsatz> m_tresorErsatz;
    std::optional<SprachErkenner::Ersatz> m_erkenner;
    std::unique_ptr<MacDiktatController> m_c;

    MacDiktatController& c() { return *m_c; }

    // A dictation with the cloud engine has started and records on the default source.
    bool aufnehmen()
    {
        m_c = std::make_unique<MacDiktatController>(MacDiktatController::Umgebung::system());
        m_c->zustellwegSetzen(nullptr);
        m_c->diktatStarten();
        if (!QTest::qWaitFor([this] { return c().phase().fall != Fall::laedt; }, 10000))
            return false;
        return c().phase().fall == Fall::nimmtAuf || c().phase().fall == Fall::verarbeitet ||
               c().phase().fall == Fall::fehler;
    }
    bool zuEnde()
    {
        return QTest::qWaitFor(
            [this] {
                const Fall f = c().phase().fall;
                return f == Fall::fertig || f == Fall::fehler || f == Fall::bereit;
            },
            20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PulseTestHilfen::serverDa())
            QSKIP("needs scripts/testumgebung.sh");
        if (!m_platte.bereit())
            QSKIP(qPrintable(m_platte.grund()));
        // Recordings, rescued ones and the history all on the small disk, as they share a home.
        m_datenVorher = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_platte.pfad()));
        Zustellplattform::setzen({&m_ablage, &m_tastatur, &m_vorne, &m_hilfen, &Uhr::system()});
        QVERIFY(m_server.starten());
        qputenv("WORTFANG_OPENAI_BASIS", m_server.basis().toString().toUtf8());
        Rueckmeldung::installieren(overlayRueckmeldung(OverlayFenster::shared()));
        speicherwarnungenZeigen(OverlayFenster::shared());
    }

    void init()
    {
        m_c.reset();
        standardLeeren();
        m_platte.freigeben();
        QDir(MacDiktatController::rettungsOrdner()).removeRecursively();
        for (const QString& datei : liegende())
            QFile::remove(QDir(DictationAudioFile::aufnahmeOrdner()).filePath(datei));
        OverlayFenster::shared().verlaufLeeren();
        Speicherwarnung::shared().vergessen();
        m_tresorErsatz.emplace(m_tresor);
        m_tresor.eintraege.insert(QStringLiteral("cloud-asr-api-key"), "sk-test-vorzeitig");
        UserDefaults::standard().set(QStringLiteral("macMotor"), QStringLiteral("cloud"));
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        m_server.antwortText = "hallo das ist ein test";
        m_vorne.programm =
            Vordergrund::Programm{100, QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Editor"), std::nullopt};
        SkriptErkenner::Skript skript;
        skript.abschluss = {SkriptErkenner::Zeile{0ms, QString(), true}};
        m_erkenner.emplace(std::make_shared<SkriptErkenner>(skript));
    }

    void cleanup()
    {
        m_c.reset();
        m_platte.freigeben();
        m_erkenner.reset();
        m_tresorErsatz.reset();
    }

    void cleanupTestCase() { qputenv("XDG_DATA_HOME", m_datenVorher); }

    // The disk is full before the press: the recording ends at once, the disk is named, and
    // nothing goes to the service, on every press.
    void platteVollBeimDruecken()
    {
        QVERIFY(m_platte.fuellen());
        const qsizetype vorher = m_server.anfragen().size();
        for (int druck = 0; druck < 2; ++druck) {
            OverlayFenster::shared().verlaufLeeren();
            if (druck == 0) {
                QVERIFY(aufnehmen());
            } else {
                c().diktatStarten();
                QVERIFY(c().phase().fall != Fall::fehler);
            }
            QVERIFY(zuEnde());
            QCOMPARE(c().phase(), MacDiktatPhase::fehler(QStringLiteral("Speicherplatz voll — nichts aufgenommen.")));
            QVERIFY2(hinweise().contains(QStringLiteral(
                         "Speicherplatz voll — das Diktat wird mit dem bisher Erkannten abgeschlossen.")),
                     qPrintable(hinweise().join(u'|')));
            QCOMPARE(m_server.anfragen().size(), vorher);
            // No file of nothing is kept, none is left behind.
            QCOMPARE(gerettete(), QStringList());
            QCOMPARE(liegende(), QStringList());
        }
    }

    // The disk fills while the user speaks: the file ends with its last whole fragment, the upload
    // is that file, and the seconds told are those it holds. The recording is kept and the history
    // cannot be saved on that disk: the user reads both and keeps the button.
    void platteFuelltSichWaehrendDerAufnahme()
    {
        const qsizetype vorher = m_server.anfragen().size();
        QVERIFY(aufnehmen());
        QCOMPARE(c().phase().fall, Fall::nimmtAuf);
        QTRY_VERIFY_WITH_TIMEOUT(c().diktatPufferStand() > 0, 5000);
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Hallo, das ist ein Test der Diktatsteuerung.")));
        QVERIFY(m_platte.fuellen());
        // Nobody stops: the next fragment does not fit and ends the recording.
        QVERIFY(PulseTestHilfen::sprechen(QStringLiteral("Und hier kommt noch mehr.")));
        QVERIFY(zuEnde());
        // Delivered (the end phase may already have made way for idle while the user spoke on).
        QVERIFY(c().phase() == MacDiktatPhase::fertig() || c().phase() == MacDiktatPhase::bereit());
        QCOMPARE(m_tastatur.drucke.size(), 1);

        QCOMPARE(m_server.anfragen().size(), vorher + 1);
        const QByteArray datei = m_server.datei();
        QVERIFY(ganzeKaesten(datei));
        QTemporaryDir ordner;
        const QString kopie = ordner.filePath(QStringLiteral("hochgeladen.m4a"));
        QFile f(kopie);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datei);
        f.close();
        const auto gelesen = AufnahmeLeser::lesen(kopie);
        QVERIFY2(gelesen, qPrintable(gelesen ? QString() : gelesen.error()));
        const double gehalten = double(gelesen->laenge()) / gelesen->format().abtastrate;
        QVERIFY2(gehalten >= 1.0, qPrintable(QString::number(gehalten)));

        const QString satz = endeSatz(QStringLiteral("Speicherplatz voll"), c().letzteAufnahmeDauer(), gehalten);
        QCOMPARE(c().letzteMotorMeldung(), std::optional(satz));
        QCOMPARE(gerettete().size(), 1);
        const QString name = gerettete().first();
        QCOMPARE(QFileInfo(QDir(MacDiktatController::rettungsOrdner()).filePath(name)).size(), qint64(datei.size()));

        // The history on the same disk could not be saved; its warning comes from its writer.
        QTRY_VERIFY_WITH_TIMEOUT(speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert), 5000);
        const QString verlauf = *speicherwarnung(Speicherwarnung::Art::verlaufNichtGesichert);
        QVERIFY(verlauf.startsWith(QStringLiteral("Verlauf nicht gespeichert: ")));
        QTRY_VERIFY_WITH_TIMEOUT(OverlayFenster::shared().aktuellerHinweis() &&
                                     OverlayFenster::shared().aktuellerHinweis()->text.endsWith(verlauf),
                                 5000);
        const auto hinweis = OverlayFenster::shared().aktuellerHinweis();
        QCOMPARE(hinweis->text,
                 satz + QStringLiteral(" Die Aufnahme ist als „") + name + QStringLiteral("“ gesichert. ") + verlauf);
        QVERIFY(hinweis->aktion);
        QCOMPARE(hinweis->aktion->titel, QStringLiteral("Aufnahme zeigen"));
    }

    // The only microphone is pulled half a second in, before a word: the recording ends at once, the
    // microphone is named, and its silence goes nowhere.
    void mikrofonWegNachEinerHalbenSekunde()
    {
        const PulseTestHilfen::OhneTestmikrofon ohne;
        QVERIFY(ohne.weg());
        PulseTestHilfen::Modul mikrofon(
            PulseTestHilfen::hoerendeQuelle(QStringLiteral("wf_weg"), QStringLiteral("device.bus=usb"),
                                            {QStringLiteral("rate=48000"), QStringLiteral("channels=1")}));
        QVERIFY(mikrofon.geladen());
        PulseTestHilfen::pactl({QStringLiteral("set-default-source"), QStringLiteral("wf_weg")});
        const qsizetype vorher = m_server.anfragen().size();

        QVERIFY(aufnehmen());
        QCOMPARE(c().phase().fall, Fall::nimmtAuf);
        QTRY_VERIFY_WITH_TIMEOUT(c().diktatPufferStand() > 0, 5000);
        QTest::qWait(500);
        mikrofon.entladen();
        QVERIFY(zuEnde());
        QVERIFY2(hinweise().contains(QStringLiteral(
                     "Das Mikrofon ist weggefallen — das Diktat wird mit dem bisher Erkannten abgeschlossen.")),
                 qPrintable(hinweise().join(u'|')));
        const double dauer = c().letzteAufnahmeDauer();
        QVERIFY2(dauer < 3.0, qPrintable(QString::number(dauer)));
        QCOMPARE(c().phase(), MacDiktatPhase::fehler(endeSatz(QStringLiteral("Mikrofon weggefallen"), dauer, dauer)));
        QCOMPARE(m_server.anfragen().size(), vorher);
        QCOMPARE(gerettete(), QStringList());
        QCOMPARE(liegende(), QStringList());
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatVorzeitig)
#include "tst_MacDiktatVorzeitig.moc"
