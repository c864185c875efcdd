#include "TestMain.h"

#include "audio/linux/Rechenlast.h"

#include <QFile>

namespace {

// /proc/stat of a machine with four CPUs: user nice system idle iowait irq softirq steal guest
// guest_nice, in clock ticks.
QByteArray stat(quint64 user, quint64 idle, quint64 iowait)
{
    const QByteArray zeile = "cpu  " + QByteArray::number(user) + " 0 0 " + QByteArray::number(idle) + ' ' +
                             QByteArray::number(iowait) + " 0 0 0 0 0\n";
    return zeile + "cpu0 1 0 0 1 0 0 0 0 0 0\ncpu1 1 0 0 1 0 0 0 0 0 0\ncpu2 1 0 0 1 0 0 0 0 0 0\n"
                   "cpu3 1 0 0 1 0 0 0 0 0 0\nintr 12345 0 0\nctxt 99\n";
}

// /proc/self/stat with `eigene` ticks, half in user and half in system mode.
QByteArray selbst(const QByteArray& name, quint64 eigene)
{
    return "4711 (" + name + ") S 1 4711 4711 0 -1 4194304 100 0 0 0 " + QByteArray::number(eigene / 2) + ' ' +
           QByteArray::number(eigene - eigene / 2) + " 0 0 20 0 9 0 100 1000 10\n";
}

} // namespace

class TestRechenlast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Between two looks at /proc, 100 ticks on each of four CPUs (400 in all) go by. Cores busy
    // with other programs' work: neither this process's own time nor waiting for a disk counts.
    void fremdBelegt_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("idle");
        QTest::addColumn<quint64>("iowait");
        QTest::addColumn<quint64>("eigene");
        QTest::addColumn<double>("belegt");
        QTest::addRow("alles frei") << QByteArray("wortfang") << quint64(0) << quint64(400) << quint64(0) << quint64(0)
                                    << 0.0;
        QTest::addRow("zwei Kerne fremd")
            << QByteArray("wortfang") << quint64(200) << quint64(200) << quint64(0) << quint64(0) << 2.0;
        // The live recogniser of the same dictation, say, still at work during the look.
        QTest::addRow("eigene Arbeit zählt nicht")
            << QByteArray("wortfang") << quint64(300) << quint64(100) << quint64(0) << quint64(200) << 1.0;
        QTest::addRow("Warten auf die Platte ist frei")
            << QByteArray("wortfang") << quint64(100) << quint64(100) << quint64(200) << quint64(0) << 1.0;
        QTest::addRow("alles belegt, nichts davon eigen")
            << QByteArray("wortfang") << quint64(400) << quint64(0) << quint64(0) << quint64(0) << 4.0;
        QTest::addRow("Name mit Klammern und Leerzeichen")
            << QByteArray("Web (Content) 1") << quint64(300) << quint64(100) << quint64(0) << quint64(100) << 2.0;
    }

    void fremdBelegt()
    {
        QFETCH(QByteArray, name);
        QFETCH(quint64, user);
        QFETCH(quint64, idle);
        QFETCH(quint64, iowait);
        QFETCH(quint64, eigene);
        QFETCH(double, belegt);
        const quint64 u0 = 5000, i0 = 90000, w0 = 700, e0 = 1200;
        const auto vorher = Rechenlast::lesen(stat(u0, i0, w0), selbst(name, e0));
        const auto nachher = Rechenlast::lesen(stat(u0 + user, i0 + idle, w0 + iowait), selbst(name, e0 + eigene));
        QVERIFY(vorher && nachher);
        QCOMPARE(nachher->cpus, 4);
        QCOMPARE(Rechenlast::fremdBelegt(*vorher, *nachher), std::optional<double>(belegt));
    }

    // What cannot be understood, or two looks in the same tick, tell nothing.
    void nichtsZuSagen()
    {
        QVERIFY(!Rechenlast::lesen(QByteArray(), selbst("wortfang", 10)));
        QVERIFY(!Rechenlast::lesen("cpu  1 2 3\ncpu0 1 2 3\n", selbst("wortfang", 10)));
        QVERIFY(!Rechenlast::lesen(stat(1, 2, 3), "4711 wortfang S 1"));
        QVERIFY(!Rechenlast::lesen(stat(1, 2, 3), "4711 (wortfang) S 1 2 3"));
        const auto blick = Rechenlast::lesen(stat(1, 2, 3), selbst("wortfang", 10));
        QVERIFY(blick);
        QCOMPARE(Rechenlast::fremdBelegt(*blick, *blick), std::optional<double>());
    }

    // This machine's /proc: a share of its CPUs.
    void dieseMaschine()
    {
        QFile stat(QStringLiteral("/proc/stat"));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        int cpus = 0;
        for (const QByteArray& zeile : stat.readAll().split('\n'))
            cpus += zeile.startsWith("cpu") && zeile.size() > 3 && zeile.at(3) != ' ' ? 1 : 0;
        const std::optional<double> belegt = Rechenlast::fremdBelegt(std::chrono::milliseconds(200));
        QVERIFY(belegt);
        QVERIFY(*belegt >= 0.0);
        QVERIFY(*belegt <= double(cpus));
    }
};

WORTFANG_TEST_MAIN(TestRechenlast)
#include "tst_Rechenlast.moc"
