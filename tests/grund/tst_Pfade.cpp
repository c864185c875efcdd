#include "TestMain.h"

#include "grund/Pfade.h"
#include "grund/linux/Dateirechte.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sys/stat.h>

// The program's own folders are private whatever the umask: 0700, and whatever is created in them
// later 0600 (files) and 0700 (folders), also by code that does not set modes itself; an older
// version's wider folder is narrowed with everything in it.
class TestPfade : public QObject {
    Q_OBJECT

    QTemporaryDir m_heim;
    mode_t m_umaskVorher = 0;

    static int modus(const QString& pfad) { return Dateirechte::modus(pfad); }
    static bool anlegen(const QString& datei)
    {
        QFile f(datei);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The umask most desktops run with: files 0644 and folders 0755 unless told otherwise.
        m_umaskVorher = ::umask(022);
        QVERIFY(m_heim.isValid());
    }
    void cleanupTestCase() { ::umask(m_umaskVorher); }

    void init()
    {
        // Fresh XDG folders below a fresh home for every case.
        static int fall = 0;
        const QString basis = m_heim.filePath(QString::number(++fall));
        for (const char* v : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            qputenv(v, QFile::encodeName(basis + u'/' + QString::fromLatin1(v).toLower()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(basis + QStringLiteral("/laufzeit")));
        QVERIFY(QDir().mkpath(basis + QStringLiteral("/laufzeit")));
    }

    void ordnerUndWasDarinEntsteht_data()
    {
        QTest::addColumn<int>("welcher");
        QTest::addRow("Daten") << 0;
        QTest::addRow("Einstellungen") << 1;
        QTest::addRow("Absturzberichte") << 2;
        QTest::addRow("Cache") << 3;
        QTest::addRow("Laufzeit") << 4;
    }
    void ordnerUndWasDarinEntsteht()
    {
        QFETCH(int, welcher);
        const std::function<QString()> ordner[] = {Pfade::datenOrdner, Pfade::konfigOrdner, Pfade::absturzOrdner,
                                                   Pfade::cacheOrdner, Pfade::laufzeitOrdner};
        const QString pfad = ordner[welcher]();
        QCOMPARE(modus(pfad), 0700);
        if (welcher == 2)
            QCOMPARE(modus(QFileInfo(pfad).absolutePath()), 0700);

        // Code that asks for 0666 and 0777, as Qt and libraries do.
        QVERIFY(anlegen(pfad + QStringLiteral("/datei")));
        QCOMPARE(modus(pfad + QStringLiteral("/datei")), 0600);
        QVERIFY(QDir().mkpath(pfad + QStringLiteral("/unter/tiefer")));
        QCOMPARE(modus(pfad + QStringLiteral("/unter")), 0700);
        QCOMPARE(modus(pfad + QStringLiteral("/unter/tiefer")), 0700);
        QVERIFY(anlegen(pfad + QStringLiteral("/unter/tiefer/datei")));
        QCOMPARE(modus(pfad + QStringLiteral("/unter/tiefer/datei")), 0600);
        QSaveFile atomar(pfad + QStringLiteral("/atomar.json"));
        QVERIFY(atomar.open(QIODevice::WriteOnly));
        atomar.write("{}");
        QVERIFY(atomar.commit());
        QCOMPARE(modus(pfad + QStringLiteral("/atomar.json")), 0600);
    }

    void weiterOrdnerEinerAltenFassungWirdVerengt()
    {
        const QString wortfang = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Wortfang");
        QVERIFY(QDir().mkpath(wortfang + QStringLiteral("/verworfen")));
        QVERIFY(anlegen(wortfang + QStringLiteral("/verlauf.json")));
        QVERIFY(anlegen(wortfang + QStringLiteral("/verworfen/alt.m4a")));
        QCOMPARE(modus(wortfang), 0755);
        QCOMPARE(modus(wortfang + QStringLiteral("/verlauf.json")), 0644);

        QCOMPARE(Pfade::datenOrdner(), wortfang);
        QCOMPARE(modus(wortfang), 0700);
        QCOMPARE(modus(wortfang + QStringLiteral("/verworfen")), 0700);
        QCOMPARE(modus(wortfang + QStringLiteral("/verlauf.json")), 0600);
        QCOMPARE(modus(wortfang + QStringLiteral("/verworfen/alt.m4a")), 0600);
    }

    void fehlendeBasisordnerNachXdg()
    {
        // A missing XDG base folder is made 0700, as the XDG rules ask.
        const QString basis = qEnvironmentVariable("XDG_STATE_HOME");
        QVERIFY(!QFileInfo::exists(basis));
        Pfade::absturzOrdner();
        QCOMPARE(modus(basis), 0700);
    }
};

WORTFANG_TEST_MAIN(TestPfade)
#include "tst_Pfade.moc"
