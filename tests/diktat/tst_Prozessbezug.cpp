// What the clipboard asks the kernel about a program: the processes that belong to it, and the
// connections to a port in the kernel's TCP tables, read from their text (foreign input: lines it
// cannot read are skipped, nothing else happens).
#include "TestMain.h"

#include "diktat/linux/Prozesse.h"
#include "diktat/linux/Tcpverbindungen.h"

#include <QProcess>
#include <QTest>

#include <unistd.h>

using Ende = Tcpverbindungen::Ende;

Q_DECLARE_METATYPE(QList<Ende>)

class TestProzessbezug : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The port searched for is 6001, which the tables write in hexadecimal as 1771. An expected
    // end is true with its inode where that port is the local one, and false where it is the
    // remote one.
    void tabelleLesen_data()
    {
        QTest::addColumn<QByteArray>("tabelle");
        QTest::addColumn<QList<Ende>>("enden");
        const QByteArray kopf = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                                "timeout inode\n";
        // Local port 1771 and state 01, an established connection, give {true, 568067}.
        const QByteArray server = "   7: 0100007F:1771 0100007F:C5FC 01 00000000:00000000 00:00000000 00000000     0 "
                                  "       0 568067 1 000000004e2b475c 20 4 3 18 -1\n";
        // The same connection seen from the other side: 1771 is now the remote port, which gives
        // {false, 568066}.
        const QByteArray klient = "  13: 0100007F:C5FC 0100007F:1771 01 00000000:00000000 02:000AFC1A 00000000     0 "
                                  "       0 568066 2 000000005def53bb 20 4 3 18 -1\n";
        QTest::addRow("beide Enden") << kopf + server + klient << QList<Ende>{{true, 568067}, {false, 568066}};
        // State 0A is a listening socket. Its local port matches, so only the state keeps it out.
        QTest::addRow("lauschend zählt nicht")
            << kopf + "   0: 00000000:1771 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
                      "575226 1 000000000dcc45f8 100 0 0 10 0\n"
            << QList<Ende>{};
        QTest::addRow("geschlossen zählt nicht")
            << kopf + "  10: 0100007F:90F2 0100007F:1771 06 00000000:00000000 03:00001505 00000000     0        0 0 3 "
                      "00000000069d96a4\n"
            << QList<Ende>{};
        // 1770 is 6000, the direct neighbour of the port searched for.
        QTest::addRow("anderer Port") << kopf + "   7: 0100007F:1770 0100007F:C5FC 01 00000000:00000000 00:00000000 "
                                                "00000000     0        0 568067 1\n"
                                      << QList<Ende>{};
        // The entry stands on the first line, without a header, and is still expected. The header
        // must therefore be dropped because it cannot be read, not because of its position.
        QTest::addRow("IPv6")
            << QByteArray("   0: 0000000000000000FFFF00000100007F:1771 0000000000000000FFFF00000100007F:D2A4 01 "
                          "00000000:00000000 00:00000000 00000000  1000        0 91234 1\n")
            << QList<Ende>{{true, 91234}};
        QTest::addRow("ohne Zeilenende am Schluss") << kopf + klient.chopped(1) << QList<Ende>{{false, 568066}};
        QTest::addRow("zu wenige Felder") << kopf + "   7: 0100007F:1771 0100007F:C5FC 01 00000000:00000000\n"
                                          << QList<Ende>{};
        QTest::addRow("kein Hex im Port") << kopf + "   7: 0100007F:17ZZ 0100007F:C5FC 01 0:0 00:0 0 0 0 568067\n"
                                          << QList<Ende>{};
        // Hexadecimal 11771 is 71537, above 65535; cut to 16 bits it would become 6001. The remote
        // port 1771 does match, so the bad local port has to discard the whole line.
        QTest::addRow("Port zu groß") << kopf + "   7: 0100007F:11771 0100007F:1771 01 0:0 00:0 0 0 0 568067\n"
                                      << QList<Ende>{};
        QTest::addRow("Inode fehlt") << kopf + "   7: 0100007F:1771 0100007F:C5FC 01 0:0 00:0 0 0 0 x\n"
                                     << QList<Ende>{};
        QTest::addRow("leer") << QByteArray() << QList<Ende>{};
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        QTest::addRow("Binärmüll") << QByteArray("\0\xff\n:::\n\t\t01 01 01", 16) << QList<Ende>{};
    }

    void tabelleLesen()
    {
        QFETCH(QByteArray, tabelle);
        QFETCH(QList<Ende>, enden);
        // The list comparison is sensitive to order, so ends must come out in the order of their
        // lines.
        QCOMPARE(Tcpverbindungen::lesen(tabelle, 6001), enden);
    }

    // A process this one started is of its program; this one is not of the started one's (another
    // executable). A process of the same executable is, even when not started by it.
    void einProgramm()
    {
        const qint32 selbst = qint32(getpid());
        QProcess kind;
        kind.start(QStringLiteral("sleep"), {QStringLiteral("5")});
        // Waiting matters for more than the process id: until the child has become sleep, it would
        // still run this test's executable, and the check below that expects two different
        // programs could go wrong.
        QVERIFY(kind.waitForStarted());
        const qint32 k = qint32(kind.processId());
        QCOMPARE(Prozesse::elternteil(k), std::optional<qint32>(selbst));
        QVERIFY(Prozesse::nachfahre(k, selbst));
        // The relation is not symmetric: a child belongs to the program that started it, but the
        // parent does not belong to the child's.
        QVERIFY(Prozesse::einProgramm(selbst, k));
        QVERIFY(!Prozesse::einProgramm(k, selbst));
        QVERIFY(Prozesse::programmProzesse(selbst).contains(k));

        QProcess gleich;
        gleich.start(QStringLiteral("sleep"), {QStringLiteral("5")});
        QVERIFY(gleich.waitForStarted());
        // Both are children of this test and neither descends from the other, so only the shared
        // executable can connect them.
        QVERIFY(Prozesse::einProgramm(k, qint32(gleich.processId())));
        QCOMPARE(Prozesse::programmDatei(k), Prozesse::programmDatei(qint32(gleich.processId())));

        kind.kill();
        // The wait also collects the ended child. Without it the kernel could still list the
        // process together with its parent, and the checks below would find it.
        kind.waitForFinished();
        gleich.kill();
        gleich.waitForFinished();
        // The number in k was stored earlier because QProcess no longer reports one after the end.
        // A process that is gone has no parent and belongs to no program, and neither does number
        // 0 count as one.
        QVERIFY(!Prozesse::elternteil(k));
        QVERIFY(!Prozesse::einProgramm(selbst, k));
        QVERIFY(!Prozesse::einProgramm(0, selbst));
    }
};

WORTFANG_TEST_MAIN(TestProzessbezug)
#include "tst_Prozessbezug.moc"
