/*
 * Checks how a starting copy of the program decides between running, running without its name and
 * ending itself when another process holds the name on the session bus. Most tests set up a
 * scripted system, call sicherstellen once on it, then compare three traces: the returned result,
 * the recorded calls to the other process and the last log line. The remaining tests call the text
 * and path helpers directly, one of them on a real folder on disk. Time comes from a clock inside
 * the scripted system, so heartbeat ages and waiting periods are exact and cost no real time.
 */
#include "LogLeser.h"
#include "TestMain.h"

#include "instanz/EinzelInstanz.h"

#include <QDir>
#include <QFile>

using namespace std::chrono_literals;

// QTest::addColumn and QFETCH need these types known to Qt's meta-type system. The macro
// specialises a template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(EinzelInstanz::Ergebnis)

namespace {

// A scripted system: one other copy, a heartbeat, and processes that end when told to (or not).
class TestUmgebung final : public InstanzUmgebung {
public:
    // Empty means that nobody else holds the name.
    std::optional<InstanzKandidat> kopie;
    // Process id of the writer and time of writing; empty means no heartbeat was found.
    std::optional<Herzschlag> schlag;
    // Given back for whatever process id is asked about, so a test can describe the start of one
    // process only.
    std::optional<QDateTime> start;
    QString eigen = QStringLiteral("/usr/bin/wortfang");
    QString heim = QStringLiteral("/home/anna/");
    // One flag for all process ids. It drops to false when a request or a forced end is answered,
    // and it never returns to true within a test function.
    bool laeuft = true;
    bool unsere = true;
    QSet<qint32> fremde; // processes of another program, whatever `unsere` says
    // With this or the next flag false, the matching call is still recorded but the process keeps
    // running.
    bool reagiertAufBitte = true;
    bool reagiertAufZwang = true;
    // Holds the calls that act on the other process, in order. Queries leave no entry, so an empty
    // list proves that the other process was left alone.
    QStringList aufrufe;
    // A fixed start value; expected ages are computed from it, not from the real time.
    QDateTime uhr = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);

    std::optional<InstanzKandidat> andereKopie() override { return kopie; }
    std::optional<QDateTime> startzeit(qint32) override { return start; }
    bool laeuftNoch(qint32) override { return laeuft; }
    bool istUnsereAnwendung(qint32 pid) override { return unsere && !fremde.contains(pid); }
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
    // Moves the clock instead of waiting. A loop that polls until a deadline therefore ends at
    // once, and the time it would have waited can be read from the clock afterwards.
    void schlafen(std::chrono::milliseconds d) override { uhr = uhr.addMSecs(d.count()); }
};

} // namespace

class TestEinzelInstanz : public QObject {
    Q_OBJECT

    TestUmgebung m_u;

private Q_SLOTS:
    // Runs before every test function and again before every data row, so flags, clock and
    // recorded calls changed by one row cannot reach the next. The default is a holder with id
    // 4242, an installed path and no heartbeat.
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
        // Exactly 60 s still counts as alive; together with the 61 s used in the next test this
        // pins the limit from both sides.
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
    // A stale heartbeat leads straight to the forced end, without a polite request first. The
    // result is the same whether or not the process goes away; only the log line tells the two
    // apart.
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

    // The heartbeat is old enough for a forced end, but the process behind the id is not ours. The
    // id may have been reused, so ownership has to win over the age.
    void fremdesProgrammMitAlterIdWirdNichtGetoetet()
    {
        m_u.schlag = Herzschlag{4242, m_u.uhr.addSecs(-300)};
        m_u.unsere = false;
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), EinzelInstanz::Ergebnis::weiterOhneName);
        QVERIFY(!m_u.aufrufe.contains(QStringLiteral("erzwingen")));
        QCOMPARE(LogLeser::meldungen().last(),
                 QStringLiteral("EinzelInstanz: den Namen auf dem Sitzungsbus hält ein anderes Programm "
                                "(/usr/bin/wortfang, PID 4242) — dieser Start läuft ohne ihn"));
    }

    // Another program holds our name on the session bus. It is never handed over to, asked to quit
    // or ended; this start runs without the name, unless a copy of ours runs already (its heartbeat
    // is fresh): then this start is the second one and ends. Where the holder's program cannot be
    // read, nothing says it is not ours: the hand-over stays.
    void fremdesProgrammHaeltDenNamen_data()
    {
        QTest::addColumn<std::optional<QString>>("pfad");
        QTest::addColumn<std::optional<qint32>>("schlagPid"); // the heartbeat's writer, a copy of ours
        QTest::addColumn<int>("schlagAlterS");
        // Negative values put the start after the heartbeat, which means that the process cannot
        // have written it.
        QTest::addColumn<int>("startVorSchlagS"); // the writer's start before its heartbeat
        QTest::addColumn<EinzelInstanz::Ergebnis>("ergebnis");
        QTest::addColumn<QStringList>("aufrufe");
        using E = EinzelInstanz::Ergebnis;
        const std::optional<QString> python = QStringLiteral("/usr/bin/python3.11");
        // Typed on purpose: the value streamed into a row must have exactly the column's type,
        // which a bare std::nullopt does not.
        const std::optional<qint32> keiner;
        QTest::addRow("ohne Herzschlag") << python << keiner << 0 << 0 << E::weiterOhneName << QStringList();
        QTest::addRow("eigene Kopie läuft ohne Namen")
            << python << std::optional<qint32>(777) << 4 << 100 << E::beenden << QStringList();
        QTest::addRow("Herzschlag alt") << python << std::optional<qint32>(777) << 61 << 100 << E::weiterOhneName
                                        << QStringList();
        // The heartbeat is from 08:59:56 and process 777 started at 09:00:06, so the fresh age
        // alone must not count as a running copy.
        QTest::addRow("Herzschlag von früher")
            << python << std::optional<qint32>(777) << 4 << -10 << E::weiterOhneName << QStringList();
        // The heartbeat carries the holder's own id, and that process is another program, so it is
        // no proof of a copy of ours.
        QTest::addRow("Herzschlag des fremden Programms")
            << python << std::optional<qint32>(4242) << 4 << 100 << E::weiterOhneName << QStringList();
        QTest::addRow("Programm nicht lesbar")
            << std::optional<QString>() << keiner << 0 << 0 << E::beenden << QStringList{QStringLiteral("uebergeben")};
    }
    void fremdesProgrammHaeltDenNamen()
    {
        QFETCH(std::optional<QString>, pfad);
        QFETCH(std::optional<qint32>, schlagPid);
        QFETCH(int, schlagAlterS);
        QFETCH(int, startVorSchlagS);
        QFETCH(EinzelInstanz::Ergebnis, ergebnis);
        QFETCH(QStringList, aufrufe);
        m_u.kopie->pfad = pfad;
        // Marks just the holder as foreign; 777 still counts as ours because `unsere` stays true.
        // The row with the unreadable path keeps this mark too, and still expects the hand-over.
        m_u.fremde = {4242};
        if (schlagPid) {
            m_u.schlag = Herzschlag{*schlagPid, m_u.uhr.addSecs(-schlagAlterS)};
            // Counted back from the heartbeat, not from now: with age 4 and distance 100 the
            // heartbeat is at 08:59:56 and the start at 08:58:16.
            m_u.start = m_u.schlag->zeit.addSecs(-startVorSchlagS);
        }
        QCOMPARE(EinzelInstanz::sicherstellen(m_u), ergebnis);
        QCOMPARE(m_u.aufrufe, aufrufe);
        const QString zeile = LogLeser::meldungen().last();
        if (!pfad)
            QVERIFY2(zeile.startsWith(QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits aus ")),
                     qPrintable(zeile));
        else if (ergebnis == EinzelInstanz::Ergebnis::beenden)
            QCOMPARE(zeile, QStringLiteral("Zweite Instanz beendet — Wortfang läuft bereits (PID 777) ohne seinen "
                                           "Namen auf dem Sitzungsbus, den ein anderes Programm hält "
                                           "(/usr/bin/python3.11, PID 4242) — keine Übergabe"));
        else
            QCOMPARE(zeile, QStringLiteral("EinzelInstanz: den Namen auf dem Sitzungsbus hält ein anderes Programm "
                                           "(/usr/bin/python3.11, PID 4242) — dieser Start läuft ohne ihn"));
    }

    // The message for the user shows the bare file name, while the log lines above carry the full
    // path.
    void fremderNameText()
    {
        QCOMPARE(EinzelInstanz::fremderNameText(QStringLiteral("/usr/bin/python3.11"), 4242),
                 QStringLiteral("Ein anderes Programm (python3.11, PID 4242) belegt den Namen, unter dem Wortfang auf "
                                "dem Sitzungsbus erreichbar ist (de.lorvanke.tondeck.mac). Wortfang läuft trotzdem; "
                                "ein weiterer Start öffnet aber nicht seine Einstellungen."));
    }

    void herzschlagGiltNicht_data()
    {
        QTest::addColumn<qint32>("pid");
        QTest::addColumn<int>("startVorHerzschlagS");
        QTest::addRow("wiederverwendete Id") << qint32(4242) << -10; // started after the heartbeat
        QTest::addRow("dritter Prozess") << qint32(777) << 100;
    }
    // At 300 s the heartbeat would justify a forced end if it belonged to the holder. Since it was
    // written by an earlier owner of the id or by a third process, it says nothing about the
    // holder, and the normal hand-over is expected.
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
        // Replacing needs both sides: a throwaway holder and a new start from a program folder.
        // Here, and in the next row, the new start fails the second condition and ends.
        QTest::addRow("Volume oben, neuer Start auch außerhalb")
            << QStringLiteral("/Volumes/Wortfang/Wortfang.app") << QStringLiteral("/home/anna/src/wortfang") << false;
        QTest::addRow("beide Wegwerf") << QStringLiteral("/tmp/.mount_A/wortfang")
                                       << QStringLiteral("/tmp/.mount_B/wortfang") << false;
        // heimOrdner ends in a slash here, so simply appending "/Applications" would give a double
        // slash that matches no path.
        QTest::addRow("Programme-Ordner mit Schrägstrich im Heim")
            << QStringLiteral("/home/anna/Downloads/W.app") << QStringLiteral("/home/anna/Applications/W.app") << true;
    }
    // No heartbeat is set, so the two paths alone decide.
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

    // The holder ignores both steps. The order matters: a forced end may come only after the
    // request has had at least 3 s to work, measured on the scripted clock, and even a failure of
    // both must not stop this start.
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
        // An app directly at the top of a volume counts as throwaway; one folder deeper it no
        // longer does.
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
        // The process id keeps parallel test runs out of each other's folder.
        const QString bau =
            QDir::tempPath() + QStringLiteral("/wortfang-bau-test-%1").arg(QCoreApplication::applicationPid());
        // Has to come before the file is opened, because QFile does not create missing folders.
        QDir().mkpath(bau + QStringLiteral("/WortfangMac"));
        QFile cache(bau + QStringLiteral("/CMakeCache.txt"));
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.close();
        // The marker file is empty and lies one level above the program's folder, and the program
        // itself is never created. The check must therefore go by the marker's presence in a
        // parent folder.
        QVERIFY(EinzelInstanz::istWegwerfPfad(bau + QStringLiteral("/WortfangMac/wortfang")));
        QVERIFY(EinzelInstanz::laeuftAusserhalbProgrammeOrdner(bau + QStringLiteral("/WortfangMac/wortfang"),
                                                               QStringLiteral("/home/anna")));
        // Counterpart to the build folder: a path under /opt counts as a program folder. The home
        // folder is passed without a trailing slash this time.
        QVERIFY(!EinzelInstanz::laeuftAusserhalbProgrammeOrdner(QStringLiteral("/opt/wortfang/bin/wortfang"),
                                                                QStringLiteral("/home/anna")));
        QDir(bau).removeRecursively();
    }
};

WORTFANG_TEST_MAIN(TestEinzelInstanz)
#include "tst_EinzelInstanz.moc"
