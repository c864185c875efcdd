// How long ago the program started, by its own count: from its exec, also when a start script
// ran in the same process before (`exec` at the end of a script keeps the script's process).
#include "TestMain.h"

#include <QProcess>
#include <QtTest>

class TestProzessstart : public QObject {
    Q_OBJECT

    static qint64 gezaehlt(const QString& programm, const QStringList& argumente)
    {
        QProcess p;
        p.start(programm, argumente);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return -2;
        bool ok = false;
        const qint64 ms = p.readAllStandardOutput().trimmed().toLongLong(&ok);
        return ok ? ms : -3;
    }

private Q_SLOTS:
    void vomExecAn_data()
    {
        QTest::addColumn<bool>("skript");
        QTest::addRow("gleich gestartet") << false;
        QTest::addRow("aus einem Skript mit exec") << true;
    }

    void vomExecAn()
    {
        QFETCH(bool, skript);
        const QString programm = QStringLiteral(PROZESSSTART_PROGRAMM);
        // The script waits three seconds before it hands its process over.
        const qint64 ms = skript ? gezaehlt(QStringLiteral("sh"),
                                            {QStringLiteral("-c"), QStringLiteral("sleep 3; exec \"$0\""), programm})
                                 : gezaehlt(programm, {});
        QVERIFY2(ms >= 0, qPrintable(QString::number(ms)));
        // Counted from the exec, never from the script's start three seconds before.
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    }
};

WORTFANG_TEST_MAIN(TestProzessstart)
#include "tst_Prozessstart.moc"
