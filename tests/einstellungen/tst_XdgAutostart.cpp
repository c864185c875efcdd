// The start at login as an XDG autostart entry: written with the installed program, removed again,
// a system entry hidden, a build folder refused, an unwritable folder reported and an old entry kept.
#include "LogLeser.h"
#include "OhneDateiSonderrechte.h"
#include "TestMain.h"

#include "einstellungen/linux/XdgAutostart.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

// A missing, unreadable or empty file all give an empty array, so a caller that expects content
// fails in its own comparison.
QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folders first, because opening for writing creates the file but not its folder.
// A failed mkpath shows up as a failed open. The file is closed on return, so the content is there
// for the next reader.
bool schreiben(const QString& pfad, const QByteArray& inhalt)
{
    QDir().mkpath(QFileInfo(pfad).absolutePath());
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

} // namespace

// Each test works in its own temporary folder, whose three subpaths stand for the user's
// configuration, one system-wide configuration folder and the home folder. None exists at the
// start: a test creates what it needs, and the real autostart folder is never touched.
class TestXdgAutostart : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> ordner;
    QString konfig() const { return ordner->filePath(QStringLiteral("konfig")); }
    QString system() const { return ordner->filePath(QStringLiteral("system")); }
    QString heim() const { return ordner->filePath(QStringLiteral("heim")); }
    XdgAutostart autostart(const QString& programm) const
    {
        return XdgAutostart(konfig(), {system()}, programm, heim());
    }
    // Only the path counts: no test creates this file, and switching on still succeeds.
    QString installiert() const { return heim() + QStringLiteral("/.local/bin/wortfang"); }

private Q_SLOTS:
    // Runs before every test and every data row. The emptied log lets the tests below expect
    // exactly one matching message.
    void init()
    {
        ordner = std::make_unique<QTemporaryDir>();
        LogLeser::leeren();
    }

    void anUndAus()
    {
        XdgAutostart a = autostart(installiert());
        QVERIFY(!a.aktiv());
        QCOMPARE(a.setzen(true), std::nullopt);
        QVERIFY(a.aktiv());
        const QByteArray eintrag = lesen(a.eintrag());
        QVERIFY(eintrag.startsWith("[Desktop Entry]\n"));
        QVERIFY(eintrag.contains("\nType=Application\n"));
        // The leading line break ties the match to the whole key, so a TryExec line would not pass
        // for it.
        QVERIFY(eintrag.contains(QByteArray("\nExec=\"" + installiert().toUtf8() + "\"\n")));
        QCOMPARE(a.eintrag(), konfig() + QStringLiteral("/autostart/wortfang.desktop"));

        QCOMPARE(a.setzen(false), std::nullopt);
        QVERIFY(!a.aktiv());
        // Without a system entry, off means no file at all; systemEintragWirdVersteckt has the
        // other case.
        QVERIFY(!QFile::exists(a.eintrag()));
        // Off twice is still off, without an error.
        QCOMPARE(a.setzen(false), std::nullopt);
    }

    void bauOrdnerWirdNichtEingetragen_data()
    {
        QTest::addColumn<QString>("programm");
        QTest::addRow("Build-Ordner") << QStringLiteral("/work/wortfang/build/WortfangMac/wortfang");
        QTest::addRow("AppImage") << QStringLiteral("/tmp/.mount_WortfaXYZ/usr/bin/wortfang");
        QTest::addRow("leer") << QString();
        // A line break in the path would end the Exec line early and start another line of the
        // entry.
        QTest::addRow("Zeilenumbruch") << QStringLiteral("/usr/bin/wort\nfang");
    }
    void bauOrdnerWirdNichtEingetragen()
    {
        QFETCH(QString, programm);
        XdgAutostart a = autostart(programm);
        QCOMPARE(a.setzen(true), std::optional(Autostart::Fehler::nichtInstalliert));
        QVERIFY(!QFile::exists(a.eintrag()));
        QVERIFY(!a.aktiv());
        QVERIFY(Autostart::fehlerText(Autostart::Fehler::nichtInstalliert).contains(QStringLiteral("installierten")));
    }

    void systemEintragWirdVersteckt()
    {
        QVERIFY(schreiben(system() + QStringLiteral("/autostart/wortfang.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Wortfang\nExec=/usr/bin/wortfang\n"));
        XdgAutostart a = autostart(QStringLiteral("/usr/bin/wortfang"));
        QVERIFY(a.aktiv());
        QCOMPARE(a.setzen(false), std::nullopt);
        QVERIFY(!a.aktiv());
        // A system entry can't be switched off by deleting the user's file, so off is a user entry
        // of the same name with Hidden=true.
        QVERIFY(lesen(a.eintrag()).contains("\nHidden=true\n"));
        // On again: the user's entry starts the program and wins over the hidden one.
        QCOMPARE(a.setzen(true), std::nullopt);
        QVERIFY(a.aktiv());
    }

    // An entry counts as starting unless its [Desktop Entry] group says otherwise; even a missing
    // Exec doesn't change that. Spaces around the equals sign and the case of the value make no
    // difference.
    void abgeschalteteEintraege_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<bool>("startet");
        QTest::addRow("normal") << QByteArray("[Desktop Entry]\nExec=x\n") << true;
        QTest::addRow("Hidden") << QByteArray("[Desktop Entry]\nHidden=true\n") << false;
        QTest::addRow("Hidden groß") << QByteArray("[Desktop Entry]\nHidden = TRUE\n") << false;
        QTest::addRow("GNOME aus") << QByteArray("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::addRow("in anderer Gruppe") << QByteArray("[Desktop Action x]\nHidden=true\n[Desktop Entry]\n") << true;
        QTest::addRow("Kommentar") << QByteArray("[Desktop Entry]\n# Hidden=true\n") << true;
    }
    void abgeschalteteEintraege()
    {
        QFETCH(QByteArray, inhalt);
        QTEST(XdgAutostart::startet(inhalt), "startet");
    }

    // Two layers of escaping add up: quoting puts a backslash before a dollar sign, quote or
    // backslash, then the entry's string format doubles each backslash. So $ gets two backslashes
    // in front, and a single backslash becomes four. A percent sign is doubled, as it would
    // otherwise begin a field code.
    void execWert_data()
    {
        QTest::addColumn<QString>("pfad");
        QTest::addColumn<QString>("wert");
        QTest::addRow("schlicht") << QStringLiteral("/usr/bin/wortfang") << QStringLiteral("\"/usr/bin/wortfang\"");
        QTest::addRow("Leerzeichen") << QStringLiteral("/opt/Mein Wortfang/wortfang")
                                     << QStringLiteral("\"/opt/Mein Wortfang/wortfang\"");
        QTest::addRow("Prozent") << QStringLiteral("/opt/100%/wortfang") << QStringLiteral("\"/opt/100%%/wortfang\"");
        QTest::addRow("Dollar und Anführung")
            << QStringLiteral("/opt/$a\"b/w") << QStringLiteral("\"/opt/\\\\$a\\\\\"b/w\"");
        QTest::addRow("Backslash") << QStringLiteral("/opt/a\\b/w") << QStringLiteral("\"/opt/a\\\\\\\\b/w\"");
    }
    void execWert()
    {
        QFETCH(QString, pfad);
        QTEST(XdgAutostart::execWert(pfad), "wert");
    }

    void nichtSchreibbarerOrdner()
    {
        // The autostart folder's place is taken by a file: nothing can be written there.
        QVERIFY(schreiben(konfig() + QStringLiteral("/autostart"), "kein Ordner"));
        // A file in the folder's place stops root too, so this test needs no dropped privileges.
        XdgAutostart a = autostart(installiert());
        QCOMPARE(a.setzen(true), std::optional(Autostart::Fehler::nichtSchreibbar));
        QVERIFY(!a.aktiv());
        QCOMPARE(LogLeser::meldungen().filter(QStringLiteral("/autostart nicht anzulegen")).size(), 1);
    }

    // Last: it gives up root's file overrides for the rest of the process.
    void vorhandenerEintragBleibtBeimFehlschlag()
    {
        // The entry's folder is read-only: the old entry stays as it was, and the reason is logged.
        QVERIFY(dateiSonderrechteAblegen());
        XdgAutostart a = autostart(installiert());
        const QByteArray alt = "[Desktop Entry]\nType=Application\nName=alt\n";
        QVERIFY(schreiben(a.eintrag(), alt));
        const QString autostartOrdner = konfig() + QStringLiteral("/autostart");
        // The old file itself stays writable; only creating or renaming files in the folder is
        // barred. The expected failure therefore shows that setzen needs a new file there instead
        // of overwriting the entry in place.
        QVERIFY(QFile::setPermissions(autostartOrdner, QFile::ReadOwner | QFile::ExeOwner));
        // The result is checked only after the permissions are back: a failing QCOMPARE leaves the
        // function at once, and the temporary folder could then not be cleared.
        const std::optional<Autostart::Fehler> fehler = a.setzen(true);
        QVERIFY(QFile::setPermissions(autostartOrdner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(fehler, std::optional(Autostart::Fehler::nichtSchreibbar));
        QCOMPARE(lesen(a.eintrag()), alt);
        QCOMPARE(
            LogLeser::meldungen()
                .filter(QStringLiteral("Autostart: wortfang.desktop nicht geschrieben: ") + qt_error_string(EACCES))
                .size(),
            1);
    }
};

WORTFANG_TEST_MAIN(TestXdgAutostart)
#include "tst_XdgAutostart.moc"
