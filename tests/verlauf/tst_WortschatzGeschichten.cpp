#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"
#include "WebDavServer.h"
#include "WortschatzGeschichte.h"

#include "grund/Keychain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The vocabulary sync's invariant over histories of devices on a real WebDAV folder (lighttpd):
// what a device added is on every device once all have synced twice, unless someone removed it
// after seeing it, and a rule replaced by another device's newer change is told. The rows are the
// histories that lost terms or rules before; the generated histories combine edits, runs, devices
// offline, stands lost, devices joining with their own entries, clocks a day off and servers that
// tell their time, do not, or tell a stale one (`WortschatzGeschichte` writes the steps).
class TestWortschatzGeschichten : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    std::unique_ptr<Keychain::TresorErsatz> m_ersatz;
    std::unique_ptr<WebDavServer> m_server;

    static constexpr int erzeugteFaelle = 100;

    // The devices' files: in memory where the system has such a folder, since the stand is synced to
    // disk at every write and a history writes it often.
    static QString ordnerVorlage()
    {
        const QString speicher = QStringLiteral("/dev/shm");
        return QFileInfo(speicher).isWritable() ? speicher + QStringLiteral("/wortfang-geschichte-XXXXXX")
                                                : QDir::tempPath() + QStringLiteral("/wortfang-geschichte-XXXXXX");
    }
    static constexpr int schritteJeFall = 20;

private Q_SLOTS:
    void initTestCase()
    {
        if (!WebDavServer::verfuegbar())
            QSKIP("lighttpd with mod_webdav is not installed (scripts/einrichten.sh installs it)");
    }

    void init()
    {
        standardLeeren();
        LogLeser::leeren();
        m_server = std::make_unique<WebDavServer>();
        QVERIFY2(m_server->starten(), m_server->protokoll().constData());
        m_tresor.eintraege.clear();
        m_ersatz = std::make_unique<Keychain::TresorErsatz>(m_tresor);
        Keychain::speichern(m_server->passwort(), Keychain::webdavKonto());
        UserDefaults::standard().set(Einstellung::webdavAdresse.name(), m_server->ordner().toString());
        UserDefaults::standard().set(Einstellung::webdavBenutzer.name(), m_server->benutzer());
    }

    void cleanup()
    {
        m_ersatz.reset();
        m_server.reset();
    }

    void zeilen_data()
    {
        QTest::addColumn<QString>("geschichte");
        QTest::addRow("ein neues Gerät bringt eigene Begriffe mit")
            << u"datum mit; neu G0 0; G0 +b Alpha; G0 +b Beta; G0 +b Gamma; G0 sync; neu G1 0; G1 +b Neu1; "
               "G1 +b Neu2; G1 sync; erwarte b Alpha; erwarte b Gamma; erwarte b Neu2"_s;
        QTest::addRow("Gerät einen Tag voraus nach einem Update ohne Stand")
            << u"datum mit; neu G0 +1d; G0 +b Alpha; neu G1 0; G0 sync; G1 sync; G1 +b Beta; G1 sync; G0 update; "
               "G0 +b Schnell; G0 sync; erwarte b Beta; erwarte b Schnell"_s;
        QTest::addRow("Gerät einen Tag voraus nach einem neuen Passwort")
            << u"datum mit; neu G0 +1d; G0 +b Alpha; neu G1 -1d; G0 sync; G1 sync; G1 +b Beta; G1 sync; G0 passwort; "
               "G0 sync; erwarte b Beta; erwarte b Alpha"_s;
        QTest::addRow("beschädigter Stand")
            << u"datum ohne; neu G0 +1d; G0 +b Alpha; neu G1 0; G0 sync; G1 sync; G1 +b Beta; G1 sync; "
               "G0 beschaedigt; G0 +b Neu; G0 sync; erwarte b Beta; erwarte b Alpha; erwarte b Neu"_s;
        QTest::addRow("beide bearbeiten, einer offline")
            << u"datum mit; neu G0 0; neu G1 0; G0 +b A; G0 sync; G1 sync; G1 offline; G1 +b Offline; G1 sync; "
               "G0 +b Online; G0 sync; G1 online; G1 sync; erwarte b Offline; erwarte b Online"_s;
        QTest::addRow("Front mit veraltetem Date, eine Stunde alte Liste tritt bei")
            << u"datum veraltet; neu G0 0; G0 +b A; G0 sync; neu G1 0; G1 +b Stunde; warte 60; G0 +b Minute; "
               "G0 sync; G1 sync; erwarte b Minute; erwarte b Stunde; erwarte b A"_s;
        QTest::addRow("Server ohne Date, Uhren einen Tag vor und zurück")
            << u"datum ohne; neu G0 +1d; neu G1 -1d; G1 +b Hinten; G1 sync; G0 +b Vorn; G0 sync; G1 -b Hinten; "
               "G1 sync; erwarte b Vorn; erwarte !b Hinten"_s;
        // Two changes of one rule: the newer stays, whichever device syncs first, and the other is
        // told.
        QTest::addRow("eine Regel zweimal geändert, die neuere zuerst abgeglichen")
            << u"datum mit; neu G0 0; neu G1 +1d; G0 +r ka Z0; G0 sync; G1 sync; G1 offline; G1 +r ka Z1; "
               "G0 +r ka Z2; G0 sync; G1 online; G1 sync; erwarte r ka Z2"_s;
        QTest::addRow("eine Regel zweimal geändert, die ältere zuerst abgeglichen")
            << u"datum veraltet; neu G0 -1d; neu G1 0; G0 +r ka Z0; G0 sync; G1 sync; G1 offline; G0 +r ka Z1; "
               "G1 +r ka Z2; G0 sync; G1 online; G1 sync; erwarte r ka Z2"_s;
        // A device whose clock was set a day ahead after it had learnt the server's: its change is
        // dated no later than its next run, so a later change elsewhere is not outweighed by it.
        // The same rule made on two devices between syncs is one rule, not two changes of it.
        QTest::addRow("dieselbe Regel auf zwei Geräten hinzugefügt")
            << u"datum mit; neu G0 0; neu G1 0; G0 +r ka Z0; G0 sync; G1 sync; G0 +r kb Gleich; G0 sync; "
               "G1 +r kb Gleich; G1 +r kc Eigen; G1 sync; erwarte r kb Gleich; erwarte r kc Eigen"_s;
        QTest::addRow("Uhr springt einen Tag vor")
            << u"datum mit; neu G0 0; neu G1 0; G0 +r ka Z0; G0 sync; G1 sync; G0 offline; G0 +r ka Zc; "
               "G1 uhr +1d; G1 +r ka Zf; G1 sync; G0 online; G0 sync; erwarte r ka Zf"_s;
        // A removal by a device that had seen the entry stays removed when another device's run
        // merged it in first and then could not save as it was: its save met the removal (412), it
        // failed, its answer was lost, or the program ended before it ran again.
        const QString dreiGeraete = u"datum mit; neu G0 0; neu G1 0; neu G2 0; G0 +b X; G0 +b Y; G0 sync; G1 sync; "
                                    "G2 sync; G0 +b T; G0 sync; G2 sync; G2 -b T; G1 +b B1; "_s;
        QTest::addRow("zwei lesen denselben Stand, der Entfernende speichert zuerst")
            << dreiGeraete + u"zugleich G1 G2; erwarte !b T; erwarte b B1"_s;
        QTest::addRow("Hochladen mit 503 gescheitert, inzwischen entfernt")
            << dreiGeraete + u"G1 sync 503; G2 sync; G1 sync; erwarte !b T; erwarte b B1"_s;
        QTest::addRow("Antwort auf das Hochladen verloren, Neustart")
            << dreiGeraete + u"G1 sync weg; G1 neustart; G2 sync; G1 sync; erwarte !b T; erwarte b B1"_s;
        QTest::addRow("gescheitert, dann zugleich mit dem Entfernenden")
            << dreiGeraete + u"G1 sync 503; zugleich G2 G1; erwarte !b T; erwarte b B1"_s;
        QTest::addRow("Regel: zwei lesen denselben Stand")
            << u"datum mit; neu G0 0; neu G1 0; neu G2 0; G0 +r ka Z0; G0 sync; G1 sync; G2 sync; G0 +r kb T; "
               "G0 sync; G2 sync; G2 -r kb; G1 +r kc Eigen; zugleich G1 G2; erwarte r kb; erwarte r kc Eigen"_s;
        // The device that lacked a new password is the one that is behind: typed for the same
        // folder, its next run still knows what the others removed meanwhile.
        QTest::addRow("Passwort für denselben Ordner eingegeben")
            << u"datum mit; neu G0 0; neu G1 0; G0 +b X; G0 +b Y; G0 +r ka Z0; G0 sync; G1 sync; G1 offline; "
               "G0 -b X; G0 -r ka; G0 sync; G1 passwort; G1 online; G1 sync; erwarte !b X; erwarte r ka"_s;
        // Two new devices make the record at the same moment: the second joins the first's.
        QTest::addRow("zwei neue Geräte legen den Datensatz zugleich an")
            << u"datum mit; neu G0 0; neu G1 0; G0 +b A; G1 +b B; zugleich G0 G1; erwarte b A; erwarte b B"_s;
        // Without a base both sides' rules for one spoken form stay, the newer first.
        QTest::addRow("ohne Stand: beide Seiten mit einer Regel für dieselbe Form")
            << u"datum mit; neu G0 0; neu G1 0; G0 +r ka Z0; G1 +r ka Z1; G0 sync; G1 sync; erwarte r ka Z1 Z0"_s;
        QTest::addRow("Stand verloren: beide Seiten mit einer Regel für dieselbe Form")
            << u"datum mit; neu G0 0; neu G1 0; G0 +r kb B; G0 sync; G1 sync; G1 beschaedigt; G1 +r ka Z1; "
               "G0 +r ka Z0; G0 sync; G1 sync; erwarte r ka Z0 Z1; erwarte r kb B"_s;
    }

    void zeilen()
    {
        QFETCH(QString, geschichte);
        QTemporaryDir ordner(ordnerVorlage());
        QStringList schritte = geschichte.split(u';');
        for (QString& s : schritte)
            s = s.trimmed();
        const std::optional<ServerDatum> datum = WortschatzGeschichte::datumAus(schritte.takeFirst());
        QVERIFY(datum);
        WortschatzGeschichte g(ordner.path(), *datum, *m_server);
        for (const QString& s : schritte)
            QVERIFY2(g.schritt(s), qPrintable(g.fehler()));
        const QString fehler = g.abschliessenUndPruefen();
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler + u"\n"_s + g.protokoll().join(u"; "_s)));
    }

    void erzeugt_data()
    {
        QTest::addColumn<unsigned>("saat");
        for (unsigned fall = 0; fall < erzeugteFaelle; ++fall)
            QTest::addRow("Fall %u", fall) << 1000u + fall;
    }

    void erzeugt()
    {
        QFETCH(unsigned, saat);
        QTemporaryDir ordner(ordnerVorlage());
        QStringList protokoll;
        const QString fehler =
            WortschatzGeschichte::erzeugtLaufen(ordner.path(), *m_server, saat, schritteJeFall, protokoll);
        QVERIFY2(fehler.isEmpty(), qPrintable(fehler + u"\n"_s + protokoll.join(u"; "_s)));
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzGeschichten)
#include "tst_WortschatzGeschichten.moc"
