// Writing a file whole or not at all: what the file holds and its mode after a good write, and that a
// failed one (no folder, a full disk, a read-only folder) leaves the old bytes and no stray file.
#include "KleinesDateisystem.h"
#include "OhneDateiSonderrechte.h"
#include "TestMain.h"

#include "grund/AtomareDatei.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

bool anlegen(const QString& pfad, const QByteArray& inhalt, int modus)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size())
        return false;
    f.close();
    return ::chmod(QFile::encodeName(pfad).constData(), mode_t(modus)) == 0;
}

int modus(const QString& pfad)
{
    struct stat st {};
    return ::stat(QFile::encodeName(pfad).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

QStringList eintraege(const QString& ordner)
{
    return QDir(ordner).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestAtomareDatei : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ::umask(022); }

    // First: without root a user namespace is only granted while the process has one thread.
    void vollePlatte()
    {
        KleinesDateisystem platte;
        if (!platte.bereit())
            QSKIP(qPrintable(platte.grund()));
        const QString datei = platte.pfad() + QStringLiteral("/daten.json");
        const QByteArray alt = "{\"alt\": true}\n";
        QVERIFY(!AtomareDatei::schreiben(datei, alt));
        QVERIFY(!AtomareDatei::anhaengen(datei, "1\n"));
        QVERIFY(platte.fuellen());

        const auto ersetzt = AtomareDatei::schreiben(datei, QByteArray(100, 'n'));
        QVERIFY(ersetzt);
        QCOMPARE(ersetzt->schritt, AtomareDatei::Fehler::Schritt::schreiben);
        QCOMPARE(ersetzt->fehlernummer, ENOSPC);
        QCOMPARE(ersetzt->grund(), qt_error_string(ENOSPC));
        // More than the page the file has left: a part would fit, none of it stays.
        const auto angehaengt = AtomareDatei::anhaengen(datei, QByteArray(8192, 'a'));
        QVERIFY(angehaengt);
        QCOMPARE(angehaengt->fehlernummer, ENOSPC);
        QCOMPARE(lesen(datei), alt + "1\n");
        QCOMPARE(eintraege(platte.pfad()), (QStringList{QStringLiteral("daten.json"), QStringLiteral("fueller")}));

        platte.freigeben();
        QVERIFY(!AtomareDatei::schreiben(datei, "neu"));
        QCOMPARE(lesen(datei), QByteArray("neu"));
    }

    void modusDerDatei_data()
    {
        QTest::addColumn<int>("vorher"); // -1: no file yet
        QTest::addColumn<std::optional<int>>("verlangt");
        QTest::addColumn<int>("nachher");
        QTest::addRow("neu, nach umask") << -1 << std::optional<int>() << 0644;
        QTest::addRow("neu, nur Besitzer") << -1 << std::optional<int>(0600) << 0600;
        QTest::addRow("alt behält seinen") << 0640 << std::optional<int>() << 0640;
        QTest::addRow("alt, verlangt enger") << 0644 << std::optional<int>(0600) << 0600;
    }

    void modusDerDatei()
    {
        QFETCH(int, vorher);
        QFETCH(std::optional<int>, verlangt);
        QFETCH(int, nachher);
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("a.txt"));
        if (vorher >= 0)
            QVERIFY(anlegen(datei, "alt", vorher));
        QVERIFY(!AtomareDatei::schreiben(datei, "neu", {AtomareDatei::Haltbarkeit::fluechtig, verlangt}));
        QCOMPARE(lesen(datei), QByteArray("neu"));
        QCOMPARE(modus(datei), nachher);
        QCOMPARE(eintraege(ordner.path()), QStringList{QStringLiteral("a.txt")});
    }

    void verweisBleibtVerweis()
    {
        // A settings file kept elsewhere and linked in (dotfiles): the file it points to is written.
        QTemporaryDir ordner;
        const QString ziel = ordner.filePath(QStringLiteral("echt.json"));
        const QString verweis = ordner.filePath(QStringLiteral("verweis.json"));
        QVERIFY(anlegen(ziel, "alt", 0600));
        QVERIFY(QFile::link(ziel, verweis));
        QVERIFY(!AtomareDatei::schreiben(verweis, "neu"));
        QVERIFY(QFileInfo(verweis).isSymLink());
        QCOMPARE(lesen(ziel), QByteArray("neu"));
    }

    void ohneOrdner()
    {
        QTemporaryDir ordner;
        const auto fehler = AtomareDatei::schreiben(ordner.filePath(QStringLiteral("fehlt/a.txt")), "x");
        QVERIFY(fehler);
        QCOMPARE(fehler->schritt, AtomareDatei::Fehler::Schritt::anlegen);
        QCOMPARE(fehler->fehlernummer, ENOENT);
        QCOMPARE(AtomareDatei::anhaengen(ordner.filePath(QStringLiteral("fehlt.txt")), "x")->fehlernummer, ENOENT);
    }

    // Last: it gives up root's file overrides for the rest of the process.
    void schreibgeschuetzterOrdner()
    {
        QVERIFY(dateiSonderrechteAblegen());
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("a.txt"));
        QVERIFY(anlegen(datei, "alt", 0600));
        QVERIFY(QFile::setPermissions(ordner.path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto fehler = AtomareDatei::schreiben(datei, "neu");
        QVERIFY(QFile::setPermissions(ordner.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(fehler);
        QCOMPARE(fehler->fehlernummer, EACCES);
        QCOMPARE(lesen(datei), QByteArray("alt"));
        QCOMPARE(eintraege(ordner.path()), QStringList{QStringLiteral("a.txt")});
    }
};

WORTFANG_TEST_MAIN(TestAtomareDatei)
#include "tst_AtomareDatei.moc"
