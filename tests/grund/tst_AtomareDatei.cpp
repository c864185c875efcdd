// Writing a file whole or not at all: what the file holds and its mode after a good write, and that a
// failed one (no folder, a full disk, a disk that cannot keep it, a read-only folder) leaves the old
// bytes and no stray file.
#include "KleinesDateisystem.h"
#include "OhneDateiSonderrechte.h"
#include "TestMain.h"

#include "grund/AtomareDatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(AtomareDatei::Haltbarkeit)

// A disk that fails (EIO) only when the data are synced or the file is closed: fdatasync and close
// are taken over for the whole test process and fail only for a file whose path holds
// `stoerPfad`, while `stoerAufruf` names them; every other call goes to the system.
namespace {

enum class Aufruf { keiner, fdatasync, close };
std::atomic<Aufruf> stoerAufruf{Aufruf::keiner};
char stoerPfad[512];

bool gestoert(Aufruf aufruf, int fd)
{
    if (stoerAufruf.load() != aufruf)
        return false;
    char verweis[64];
    char pfad[1024];
    std::snprintf(verweis, sizeof verweis, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(verweis, pfad, sizeof pfad - 1);
    if (n <= 0)
        return false;
    pfad[n] = 0;
    return std::strstr(pfad, stoerPfad) != nullptr;
}

template <typename F>
F echt(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fdatasync(int fd)
{
    static const auto system = echt<int (*)(int)>("fdatasync");
    if (gestoert(Aufruf::fdatasync, fd)) {
        errno = EIO;
        return -1;
    }
    return system(fd);
}

extern "C" int close(int fd)
{
    static const auto system = echt<int (*)(int)>("close");
    // As on Linux: the descriptor is gone even when close reports an error.
    const bool scheitern = gestoert(Aufruf::close, fd);
    const int ergebnis = system(fd);
    if (scheitern) {
        errno = EIO;
        return -1;
    }
    return ergebnis;
}

namespace {

// Makes `aufruf` fail for files whose path holds `pfadTeil` while it lives.
class Stoerung {
public:
    Stoerung(Aufruf aufruf, const QString& pfadTeil)
    {
        std::strncpy(stoerPfad, QFile::encodeName(pfadTeil).constData(), sizeof stoerPfad - 1);
        stoerAufruf = aufruf;
    }
    ~Stoerung() { stoerAufruf = Aufruf::keiner; }
};

} // namespace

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

    // The write went through, but the disk refuses to keep it: reported, and nothing replaced.
    void sichernScheitert_data()
    {
        QTest::addColumn<int>("aufruf");
        QTest::addColumn<AtomareDatei::Haltbarkeit>("haltbarkeit");
        QTest::addRow("fdatasync") << int(Aufruf::fdatasync) << AtomareDatei::Haltbarkeit::dauerhaft;
        QTest::addRow("close, dauerhaft") << int(Aufruf::close) << AtomareDatei::Haltbarkeit::dauerhaft;
        QTest::addRow("close, flüchtig") << int(Aufruf::close) << AtomareDatei::Haltbarkeit::fluechtig;
    }
    void sichernScheitert()
    {
        QFETCH(int, aufruf);
        QFETCH(AtomareDatei::Haltbarkeit, haltbarkeit);
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("a.txt"));
        QVERIFY(anlegen(datei, "alt", 0600));
        std::optional<AtomareDatei::Fehler> fehler;
        {
            const Stoerung platte(Aufruf(aufruf), datei + QStringLiteral(".neu-"));
            fehler = AtomareDatei::schreiben(datei, "neu", {haltbarkeit, std::nullopt});
        }
        QVERIFY(fehler);
        QCOMPARE(fehler->schritt, AtomareDatei::Fehler::Schritt::sichern);
        QCOMPARE(fehler->fehlernummer, EIO);
        QCOMPARE(lesen(datei), QByteArray("alt"));
        QCOMPARE(eintraege(ordner.path()), QStringList{QStringLiteral("a.txt")});
        QVERIFY(!AtomareDatei::schreiben(datei, "neu", {haltbarkeit, std::nullopt}));
        QCOMPARE(lesen(datei), QByteArray("neu"));
    }

    void anhaengenScheitertBeimSchliessen()
    {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("a.log"));
        QVERIFY(anlegen(datei, "1\n", 0600));
        std::optional<AtomareDatei::Fehler> fehler;
        {
            const Stoerung platte(Aufruf::close, datei);
            fehler = AtomareDatei::anhaengen(datei, "2\n");
        }
        QVERIFY(fehler);
        QCOMPARE(fehler->schritt, AtomareDatei::Fehler::Schritt::sichern);
        QCOMPARE(fehler->fehlernummer, EIO);
        QCOMPARE(lesen(datei), QByteArray("1\n"));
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

    // Another user's link at the target (a folder others can write to, such as the one an error
    // report is saved in) is not followed: what it points to stays as it is, and the file takes the
    // link's place.
    void fremdeVerweiseWerdenNichtGefolgt()
    {
        if (::geteuid() != 0)
            QSKIP("another user's link can only be made as root");
        QTemporaryDir ordner;
        const QString opfer = ordner.filePath(QStringLiteral("opfer"));
        const QString verweis = ordner.filePath(QStringLiteral("bericht.txt"));
        QVERIFY(anlegen(opfer, "alt", 0600));
        QVERIFY(QFile::link(opfer, verweis));
        QCOMPARE(::lchown(QFile::encodeName(verweis).constData(), 65534, 65534), 0);
        QVERIFY(!AtomareDatei::schreiben(verweis, "neu", {AtomareDatei::Haltbarkeit::fluechtig, 0600}));
        QVERIFY(!QFileInfo(verweis).isSymLink());
        QCOMPARE(lesen(verweis), QByteArray("neu"));
        QCOMPARE(lesen(opfer), QByteArray("alt"));
    }

    // A new file is made only where nothing stands, not even a dangling link; whatever stands there
    // stays as it was.
    void neuNurWoNichtsSteht_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::addRow("nichts") << QString();
        QTest::addRow("Datei") << QStringLiteral("datei");
        QTest::addRow("Verknüpfung") << QStringLiteral("verknuepfung");
        QTest::addRow("baumelnde Verknüpfung") << QStringLiteral("baumelnd");
    }

    void neuNurWoNichtsSteht()
    {
        QFETCH(QString, vorher);
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(QStringLiteral("tag.md"));
        const QString ziel = ordner.filePath(QStringLiteral("ziel"));
        if (vorher == u"datei")
            QVERIFY(anlegen(datei, "alt", 0600));
        if (vorher == u"verknuepfung") {
            QVERIFY(anlegen(ziel, "alt", 0600));
            QVERIFY(QFile::link(ziel, datei));
        }
        if (vorher == u"baumelnd")
            QVERIFY(QFile::link(ziel, datei));

        const auto fehler = AtomareDatei::neuAnlegen(datei, "neu", {AtomareDatei::Haltbarkeit::dauerhaft, 0600});
        if (vorher.isEmpty()) {
            QVERIFY(!fehler);
            QCOMPARE(lesen(datei), QByteArray("neu"));
            QCOMPARE(modus(datei), 0600);
            QCOMPARE(eintraege(ordner.path()), QStringList{QStringLiteral("tag.md")});
            return;
        }
        QVERIFY(fehler);
        QCOMPARE(fehler->schritt, AtomareDatei::Fehler::Schritt::ersetzen);
        QCOMPARE(fehler->fehlernummer, EEXIST);
        QCOMPARE(QFileInfo(datei).isSymLink(), vorher != u"datei");
        QCOMPARE(lesen(datei), vorher == u"baumelnd" ? QByteArray("<fehlt>") : QByteArray("alt"));
        QVERIFY(vorher != u"baumelnd" || !QFileInfo::exists(ziel));
        QCOMPARE(eintraege(ordner.path()).size(), vorher == u"verknuepfung" ? 2 : 1);
    }

    // An append goes only to the user's own regular file, never through a link.
    void anhaengenNichtDurchEineVerknuepfung()
    {
        QTemporaryDir ordner;
        const QString ziel = ordner.filePath(QStringLiteral(".bashrc"));
        const QString verweis = ordner.filePath(QStringLiteral("tag.md"));
        QVERIFY(anlegen(ziel, "alt\n", 0600));
        QVERIFY(QFile::link(ziel, verweis));
        const auto fehler = AtomareDatei::anhaengen(verweis, "rm -rf ~\n");
        QVERIFY(fehler);
        QCOMPARE(fehler->schritt, AtomareDatei::Fehler::Schritt::pruefen);
        QCOMPARE(fehler->fremdes, std::optional(EigeneDatei::Fremdes::verknuepfung));
        QCOMPARE(fehler->ursache(), QStringLiteral("an ihrer Stelle steht eine Verknüpfung"));
        QCOMPARE(lesen(ziel), QByteArray("alt\n"));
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
