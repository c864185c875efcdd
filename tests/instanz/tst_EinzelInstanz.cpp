#include "LogLeser.h"
#include "TestMain.h"

#include "instanz/EinzelInstanz.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

namespace {

// A scripted system: one other copy, a heartbeat, and processes that end when told to (or not).
class TestUmgebung final : public InstanzUmgebung {
public:
    std::optional<InstanzKandidat> kopie;
    std::optional<Herzschlag> schlag;
    std::optional<QDateTime> start;
    QString eigen = QStringLiteral("/usr/bin/wortfang");
    QString heim = QStringLiteral("/home/anna/");
    bool laeuft = true;
    bool unsere = true;
    bool reagiertAufBitte = true;
    bool reagiertAufZwang = true;
    QStringList aufrufe;
    QDateTime uhr = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

    std::optional<InstanzKandidat> andereKopie() override { return kopie; }
    std::optional<QDateTime> startzeit(qint32) override { return start; }
    bool laeuftNoch(qint32) override { return laeuft; }
    bool istUnsereAnwendung(qint32) override { return unsere; }
    void beendenBitten(qint32) override
    {
        aufrufe << QStringLiteral("bitten");
        if (reagiertAufBitte)
            laeuft = false;
    }
    void beendenErzwingen(qint32) override
    {
        aufrufe << QStringLiteral("erzwingen");
        if (reagiertAufZwang)
            laeuft = false;
    }
    void uebergeben() override { aufrufe << QStringLiteral("uebergeben"); }
    QString eigenerPfad() override { return eigen; }
    QString heimOrdner() override { return heim; }
    std::optional<Herzschlag> herzschlag() override { return schlag; }
    QDateTime jetzt() override { return uhr; }
    void schlafen(std::chrono::milliseconds d) override { uhr = uhr.addMSecs(d.count()); }
};

} // namespace

class TestEinzelInstanz : public QObject {
    Q_OBJECT

    TestUmgebung m_u;

private Q_SLOTS:
    void init()
    {
        m_u = TestUmgebung();
        m_u.kopie = InstanzKandidat{4242, QStringLiteral("/usr/bin/wortfang"), false};
        LogLeser::leeren();
    }

    void ohneAndereKopieWeiter()
    {
        m_u.kopie.reset();
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::weiter);
        QVERIFY(m_u.aufrufe.isEmpty());
    }

    void lebendeKopieUebernimmt()
    {
        m_u.schlag = Herzschlag{4242, m_u.uhr.addSecs(-60)};
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::beenden);
        QCOMPARE(m_u.aufrufe, QStringList{QStringLiteral("uebergeben")});
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits aus /usr/bin/wortfang (PID 4242)"));
    }

    void haengendeKopieWirdErsetzt_data()
    {
        QTest::addColumn<bool>("stirbt");
        QTest::addColumn<QString>("zeile");
        QTest::addRow("endet") << true
                               << QStringLiteral(
                                      "Vorgänger ohne Herzschlag seit 61 s — beendet, dieser Start übernimmt "
                                      "(/usr/bin/wortfang, PID 4242)");
        QTest::addRow("endet nicht") << false
                                     << QStringLiteral(
                                            "Vorgänger ohne Herzschlag seit 61 s — reagiert nicht aufs Beenden, "
                                            "dieser Start läuft trotzdem (/usr/bin/wortfang, PID 4242)");
    }
    void haengendeKopieWirdErsetzt()
    {
        QFETCH(bool, stirbt);
        QFETCH(QString, zeile);
        m_u.schlag = Herzschlag{4242, m_u.uhr.addSecs(-61)};
        m_u.reagiertAufZwang = stirbt;
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::weiter);
        QCOMPARE(m_u.aufrufe, QStringList{QStringLiteral("erzwingen")});
        QCOMPARE(LogLeser::meldungen().last(), zeile);
    }

    void fremdesProgrammMitAlterIdWirdNichtGetoetet()
    {
        m_u.schlag = Herzschlag{4242, m_u.uhr.addSecs(-300)};
        m_u.unsere = false;
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::weiter);
        QVERIFY(!m_u.aufrufe.contains(QStringLiteral("erzwingen")));
        QVERIFY(LogLeser::meldungen().last().contains(QStringLiteral("reagiert nicht aufs Beenden")));
    }

    void herzschlagGiltNicht_data()
    {
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<int>("startVorHerzschlagS");
        QTest::addRow("wiederverwendete Id") << qint32(4242) << -10; // started after the heartbeat
        QTest::addRow("dritter Prozess") << qint32(777) << 100;
    }
    void herzschlagGiltNicht()
    {
        QFETCH(qint32, pid);
        QFETCH(int, startVorHerzschlagS);
        m_u.schlag = Herzschlag{pid, m_u.uhr.addSecs(-300)};
        m_u.start = m_u.schlag->zeit.addSecs(-startVorHerzschlagS);
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::beenden);
        QCOMPARE(m_u.aufrufe, QStringList{QStringLiteral("uebergeben")});
    }

    void wegwerfKopieWeicht_data()
    {
        QTest::addColumn<QString>("andere");
        QTest::addColumn<QString>("eigen");
        QTest::addColumn<bool>("ersetzt");
        QTest::addRow("Downloads nach installiert")
            << QStringLiteral("/home/anna/Downloads/wortfang/wortfang") << QStringLiteral("/usr/bin/wortfang") << true;
        QTest::addRow("AppImage nach ~/.local") << QStringLiteral("/tmp/.mount_WortfaXYZ/usr/bin/wortfang")
                                                << QStringLiteral("/home/anna/.local/bin/wortfang") << true;
        QTest::addRow("Volume oben, neuer Start auch außerhalb")
            << QStringLiteral("/Volumes/Wortfang/Wortfang.app") << QStringLiteral("/home/anna/src/wortfang") << false;
        QTest::addRow("beide Wegwerf") << QStringLiteral("/tmp/.mount_A/wortfang")
                                       << QStringLiteral("/tmp/.mount_B/wortfang") << false;
        QTest::addRow("Programme-Ordner mit Schrägstrich im Heim")
            << QStringLiteral("/home/anna/Downloads/W.app") << QStringLiteral("/home/anna/Applications/W.app") << true;
    }
    void wegwerfKopieWeicht()
    {
        QFETCH(QString, andere);
        QFETCH(QString, eigen);
        QFETCH(bool, ersetzt);
        m_u.kopie->pfad = andere;
        m_u.eigen = eigen;
        QCOMPARE(EinzelInstanz::sicherstellen(m_u),
                 ersetzt ? EinzelInstanz::Ergebnis::weiter : EinzelInstanz::Ergebnis::beenden);
        if (ersetzt) {
            QCOMPARE(m_u.aufrufe, QStringList{QStringLiteral("bitten")});
            QCOMPARE(LogLeser::meldungen().last(),
                     QStringLiteral("Wegwerf-Kopie aus ") + andere +
                         QStringLiteral(" (PID 4242) beendet — Start aus dem Programme-Ordner übernimmt"));
        }
    }

    void wegwerfKopieTaubErstBittenDannZwang()
    {
        m_u.kopie->pfad = QStringLiteral("/home/anna/Downloads/wortfang");
        m_u.reagiertAufBitte = false;
        m_u.reagiertAufZwang = false;
        const QDateTime vorher = m_u.uhr;
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::weiter);
        QCOMPARE(m_u.aufrufe, (QStringList{QStringLiteral("bitten"), QStringLiteral("erzwingen")}));
        QVERIFY(vorher.msecsTo(m_u.uhr) >= 3000);
        QVERIFY(LogLeser::meldungen().last().endsWith(
            QStringLiteral("reagiert nicht aufs Beenden — dieser Start läuft trotzdem")));
    }

    void pfade_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<bool>("wegwerf");
        QTest::addRow("Translocation") << QStringLiteral("/private/var/AppTranslocation/X/d/W.app") << true;
        QTest::addRow("Volume oben") << QStringLiteral("/Volumes/Wortfang/Wortfang.app") << true;
        QTest::addRow("Volume tiefer") << QStringLiteral("/Volumes/Wortfang/Ordner/Wortfang.app") << false;
        QTest::addRow("AppImage") << QStringLiteral("/tmp/.mount_Wortfa1/usr/bin/wortfang") << true;
        QTest::addRow("installiert") << QStringLiteral("/usr/bin/wortfang") << false;
    }
    void pfade()
    {
        QFETCH(QString, pfad);
        QFETCH(bool, wegwerf);
        QCOMPARE(EinzelInstanz::istWegwerfPfad(pfad), wegwerf);
    }

    void bauOrdnerIstWegwerf()
    {
        const QString bau =
            QDir::tempPath() + QStringLiteral("/wortfang-bau-test-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(bau + QStringLiteral("/WortfangMac"));
        QFile cache(bau + QStringLiteral("/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        QVERIFY(EinzelInstanz::istWegwerfPfad(bau + QStringLiteral("/WortfangMac/wortfang")));
        QVERIFY(EinzelInstanz::laeuftAusserhalbProgrammeOrdner(bau + QStringLiteral("/WortfangMac/wortfang"),
                                                               QStringLiteral("/home/anna")));
        QVERIFY(!EinzelInstanz::laeuftAusserhalbProgrammeOrdner(QStringLiteral("/opt/wortfang/bin/wortfang"),
                                                                QStringLiteral("/home/anna")));
        QDir(bau).removeRecursively();
    }
};

WORTFANG_TEST_MAIN(TestEinzelInstanz)
#include "tst_EinzelInstanz.moc"
