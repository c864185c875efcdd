#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

// The set-up script keeps two lists: what building and running the program needs (the start
// command) and, on top, the test environment's tools (the test command). A user's desktop must
// not get the test tools: two of them are web servers that Debian starts on port 80 at install.
// Every tool the test environment calls must come from a package of the test list, or a green
// run on this machine would hide a missing install step on a fresh one.
class TestEinrichtung : public QObject {
    Q_OBJECT

    QString m_wurzel;
    QStringList m_start;
    QStringList m_test;
    QString m_readme;

    QStringList liste(const QStringList& argumente)
    {
        QProcess p;
        p.setWorkingDirectory(m_wurzel);
        p.start(QStringLiteral("bash"),
                QStringList{QStringLiteral("scripts/einrichten.sh"), QStringLiteral("--liste")} + argumente);
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

    // The Debian package that holds an installed file, or empty.
    static QString paketVon(const QString& datei)
    {
        QProcess p;
        p.start(QStringLiteral("dpkg-query"), {QStringLiteral("-S"), datei});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return {};
        const QString zeile = QString::fromUtf8(p.readAllStandardOutput()).section(u'\n', 0, 0);
        return zeile.section(u':', 0, 0).trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_wurzel =
            QDir(QString::fromLocal8Bit(qgetenv("WORTFANG_TESTDATEN")) + QStringLiteral("/../..")).absolutePath();
        m_start = liste({});
        m_test = liste({QStringLiteral("--tests")});
        QVERIFY2(!m_start.isEmpty() && !m_test.isEmpty(), "scripts/einrichten.sh --liste printed nothing");
        QFile readme(m_wurzel + QStringLiteral("/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        m_readme = QString::fromUtf8(readme.readAll());
    }

    void testlisteEnthaeltDieStartliste()
    {
        for (const QString& paket : std::as_const(m_start))
            QVERIFY2(m_test.contains(paket), qPrintable(paket));
    }

    // Each command the test environment or a test starts: its package is installed by the test
    // command and, being a test tool, not by the start command.
    void werkzeugKommtNurMitDenTests_data()
    {
        QTest::addColumn<QString>("befehl");
        for (const char* befehl :
             {"Xvfb", "xauth", "xdotool", "zenity", "openbox", "trayer", "espeak-ng", "sox", "pactl", "pacat", "paplay",
              "pulseaudio", "secret-tool", "lighttpd", "nginx", "curl", "dbus-run-session", "clang-format", "xprop"})
            QTest::addRow("%s", befehl) << QString::fromLatin1(befehl);
        QTest::addRow("fortunes-de") << QStringLiteral("/usr/share/games/fortunes/de");
    }
    void werkzeugKommtNurMitDenTests()
    {
        QFETCH(QString, befehl);
        const QString datei =
            befehl.startsWith(u'/')
                ? befehl
                : QStandardPaths::findExecutable(befehl, {QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin")});
        QVERIFY2(!datei.isEmpty(), qPrintable(befehl + QStringLiteral(" is not installed")));
        // A link such as /usr/bin/clang-format belongs to the package that names the tool.
        QString paket = paketVon(datei);
        if (paket.isEmpty())
            paket = paketVon(QFileInfo(datei).canonicalFilePath());
        QVERIFY2(!paket.isEmpty(), qPrintable(datei + QStringLiteral(" belongs to no package")));
        QVERIFY2(m_test.contains(paket), qPrintable(paket + QStringLiteral(" is missing from the test list")));
        QVERIFY2(!m_start.contains(paket), qPrintable(paket + QStringLiteral(" is a test tool in the start list")));
    }

    // What the program itself calls at run time comes with the start command.
    void programmbedarfKommtMitDemStart_data()
    {
        QTest::addColumn<QString>("datei");
        QTest::addRow("dbus-send (starten.sh)") << QStringLiteral("/usr/bin/dbus-send");
        QTest::addRow("AT-SPI bus") << QStringLiteral("/usr/libexec/at-spi-bus-launcher");
        QTest::addRow("sound theme") << QStringLiteral("/usr/share/sounds/freedesktop/index.theme");
    }
    void programmbedarfKommtMitDemStart()
    {
        QFETCH(QString, datei);
        const QString paket = paketVon(datei);
        QVERIFY2(!paket.isEmpty(), qPrintable(datei + QStringLiteral(" belongs to no package")));
        QVERIFY2(m_start.contains(paket), qPrintable(paket + QStringLiteral(" is missing from the start list")));
    }

    // The README names every package, each in the list of the command that installs it.
    void readmeNenntDieListen()
    {
        const auto abschnitt = [this](const QString& kopf) {
            const qsizetype anfang = m_readme.indexOf(kopf);
            if (anfang < 0)
                return QString();
            const qsizetype ende = m_readme.indexOf(QStringLiteral("\n\n"), anfang + kopf.size());
            return m_readme.mid(anfang, ende < 0 ? -1 : ende - anfang);
        };
        const QString start = abschnitt(QStringLiteral("The start command installs"));
        const QString tests = abschnitt(QStringLiteral("The test command adds"));
        QVERIFY2(!start.isEmpty() && !tests.isEmpty(), "the README's package lists are missing");
        const auto wort = [](const QString& text, const QString& paket) {
            return text.contains(QRegularExpression(QStringLiteral("(^|[\\s`,])") + QRegularExpression::escape(paket) +
                                                    QStringLiteral("($|[\\s`,.])")));
        };
        for (const QString& paket : std::as_const(m_start))
            QVERIFY2(wort(start, paket), qPrintable(paket + QStringLiteral(" is not in the README's start list")));
        for (const QString& paket : std::as_const(m_test)) {
            if (m_start.contains(paket))
                continue;
            QVERIFY2(wort(tests, paket), qPrintable(paket + QStringLiteral(" is not in the README's test list")));
            QVERIFY2(!wort(start, paket), qPrintable(paket + QStringLiteral(" stands in the README's start list")));
        }
    }
};

WORTFANG_TEST_MAIN(TestEinrichtung)
#include "tst_Einrichtung.moc"
