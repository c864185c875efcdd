// Opening a file at a name others may hold: for each thing that can stand there (the user's own
// file, a link of the user's or of another user, a dangling link, a FIFO, a directory, another
// user's file, a file with a second name), what a read that follows no link, a read that follows
// the user's own links, and an append get, and that none of them waits on what it meets.
#include "TestMain.h"

#include "grund/EigeneDatei.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using Fremdes = EigeneDatei::Fremdes;
using Verknuepfung = EigeneDatei::Verknuepfung;

namespace {

// A user other than the one running the test ("nobody").
constexpr uid_t andererBenutzer = 65534;

bool anlegen(const QString& pfad, const QByteArray& inhalt)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(inhalt) == inhalt.size();
}

QByteArray lesen(const QString& pfad)
{
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<fehlt>");
}

QByteArray name(const QString& pfad)
{
    return QFile::encodeName(pfad);
}

// What an outcome says, in one word: the content read, "offen" for a descriptor, or the refusal.
QString ergebnis(const tl::expected<QByteArray, EigeneDatei::Fehler>& e)
{
    if (e)
        return QString::fromUtf8(*e);
    switch (e.error().art) {
    case EigeneDatei::Fehler::Art::fehlt:
        return u"fehlt"_s;
    case EigeneDatei::Fehler::Art::zuGross:
        return u"zu groß"_s;
    case EigeneDatei::Fehler::Art::system:
        return u"Systemfehler"_s;
    case EigeneDatei::Fehler::Art::fremd:
        break;
    }
    const char* namen[] = {"Verknüpfung", "keine Datei", "fremder Besitzer", "mehrfach verlinkt"};
    return QString::fromUtf8(namen[int(e.error().fremdes)]);
}

QString ergebnis(const tl::expected<int, EigeneDatei::Fehler>& e)
{
    if (e) {
        ::close(*e);
        return u"offen"_s;
    }
    return ergebnis(tl::expected<QByteArray, EigeneDatei::Fehler>(tl::unexpected(e.error())));
}

// Runs `arbeit`, which must not wait on the FIFO at `fifo`; after 5 s the FIFO is opened from the
// other end, so that a regression ends the test instead of hanging it. False when it had to be.
template <typename F>
bool ohneWarten(const QString& fifo, F arbeit, QString& ausgang)
{
    auto lauf = std::async(std::launch::async, [&] { ausgang = arbeit(); });
    if (lauf.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return true;
    const int andereSeite = ::open(name(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    lauf.wait();
    if (andereSeite >= 0)
        ::close(andereSeite);
    return false;
}

} // namespace

class TestEigeneDatei : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wasAnDemNamenSteht_data()
    {
        QTest::addColumn<QString>("art");
        QTest::addColumn<QString>("ohneFolgen");   // lesen, following no link
        QTest::addColumn<QString>("eigeneFolgen"); // lesen, following the user's own links
        QTest::addColumn<QString>("anhaengen");
        QTest::addColumn<bool>("alsRoot"); // another user's file or link: made only by root

        QTest::addRow("eigene Datei") << u"datei"_s << u"inhalt"_s << u"inhalt"_s << u"offen"_s << false;
        QTest::addRow("eigene Verknüpfung")
            << u"verknuepfung"_s << u"Verknüpfung"_s << u"inhalt"_s << u"Verknüpfung"_s << false;
        QTest::addRow("baumelnde Verknüpfung")
            << u"baumelnd"_s << u"Verknüpfung"_s << u"fehlt"_s << u"Verknüpfung"_s << false;
        QTest::addRow("fremde Verknüpfung")
            << u"fremdeVerknuepfung"_s << u"Verknüpfung"_s << u"Verknüpfung"_s << u"Verknüpfung"_s << true;
        QTest::addRow("FIFO") << u"fifo"_s << u"keine Datei"_s << u"keine Datei"_s << u"keine Datei"_s << false;
        QTest::addRow("Verzeichnis") << u"ordner"_s << u"keine Datei"_s << u"keine Datei"_s << u"keine Datei"_s
                                     << false;
        QTest::addRow("fremde Datei") << u"fremd"_s << u"fremder Besitzer"_s << u"fremder Besitzer"_s
                                      << u"fremder Besitzer"_s << true;
        // Reading a second name is harmless; appending to it writes the first one too.
        QTest::addRow("zweiter Name") << u"hart"_s << u"inhalt"_s << u"inhalt"_s << u"mehrfach verlinkt"_s << false;
        QTest::addRow("nichts") << u"nichts"_s << u"fehlt"_s << u"fehlt"_s << u"fehlt"_s << false;
    }

    void wasAnDemNamenSteht()
    {
        QFETCH(QString, art);
        QFETCH(QString, ohneFolgen);
        QFETCH(QString, eigeneFolgen);
        QFETCH(QString, anhaengen);
        QFETCH(bool, alsRoot);
        if (alsRoot && ::geteuid() != 0)
            QSKIP("another user's file or link can only be made as root");
        QTemporaryDir ordner;
        const QString ziel = ordner.filePath(u"ziel"_s);
        const QString pfad = ordner.filePath(u"name"_s);
        QVERIFY(anlegen(ziel, "inhalt"));
        if (art == u"datei") {
            QVERIFY(anlegen(pfad, "inhalt"));
        } else if (art == u"verknuepfung" || art == u"fremdeVerknuepfung") {
            QVERIFY(QFile::link(ziel, pfad));
            if (art == u"fremdeVerknuepfung")
                QCOMPARE(::lchown(name(pfad).constData(), andererBenutzer, andererBenutzer), 0);
        } else if (art == u"baumelnd") {
            QVERIFY(QFile::link(ordner.filePath(u"gibt-es-nicht"_s), pfad));
        } else if (art == u"fifo") {
            QCOMPARE(::mkfifo(name(pfad).constData(), 0600), 0);
        } else if (art == u"ordner") {
            QVERIFY(QDir().mkdir(pfad));
        } else if (art == u"fremd") {
            QVERIFY(anlegen(pfad, "inhalt"));
            QCOMPARE(::chown(name(pfad).constData(), andererBenutzer, andererBenutzer), 0);
        } else if (art == u"hart") {
            QCOMPARE(::link(name(ziel).constData(), name(pfad).constData()), 0);
        }

        QString ausgang;
        QVERIFY2(ohneWarten(
                     pfad, [&] { return ergebnis(EigeneDatei::lesen(pfad, Verknuepfung::nieFolgen)); }, ausgang),
                 "lesen wartet");
        QCOMPARE(ausgang, ohneFolgen);
        QVERIFY2(ohneWarten(
                     pfad, [&] { return ergebnis(EigeneDatei::lesen(pfad, Verknuepfung::eigeneFolgen)); }, ausgang),
                 "lesen wartet");
        QCOMPARE(ausgang, eigeneFolgen);
        QVERIFY2(ohneWarten(
                     pfad, [&] { return ergebnis(EigeneDatei::zumAnhaengenOeffnen(pfad)); }, ausgang),
                 "anhaengen wartet");
        QCOMPARE(ausgang, anhaengen);
        // Whatever it was, the file it may have led to is as it was.
        QCOMPARE(lesen(ziel), QByteArray("inhalt"));
    }

    // A FIFO with a reader at its other end still is no file to append to.
    void fifoMitLeser()
    {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(u"fifo"_s);
        QCOMPARE(::mkfifo(name(pfad).constData(), 0600), 0);
        const int leser = ::open(name(pfad).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(leser >= 0);
        QCOMPARE(ergebnis(EigeneDatei::zumAnhaengenOeffnen(pfad)), u"keine Datei"_s);
        ::close(leser);
    }

    void grenzeBeimLesen()
    {
        QTemporaryDir ordner;
        const QString pfad = ordner.filePath(u"gross"_s);
        QVERIFY(anlegen(pfad, QByteArray(100, 'x')));
        QCOMPARE(ergebnis(EigeneDatei::lesen(pfad, Verknuepfung::nieFolgen, 100)), QString(100, u'x'));
        QCOMPARE(ergebnis(EigeneDatei::lesen(pfad, Verknuepfung::nieFolgen, 99)), u"zu groß"_s);
    }

    // A chain of the user's own links, relative and absolute, ends at the file; a loop and another
    // user's link end the chain where they stand.
    void verknuepfungenAufloesen()
    {
        QTemporaryDir ordner;
        const QString datei = ordner.filePath(u"datei"_s);
        QVERIFY(anlegen(datei, "x"));
        QVERIFY(QDir().mkdir(ordner.filePath(u"unter"_s)));
        QCOMPARE(::symlink("../datei", name(ordner.filePath(u"unter/relativ"_s)).constData()), 0);
        QVERIFY(QFile::link(ordner.filePath(u"unter/relativ"_s), ordner.filePath(u"absolut"_s)));
        QCOMPARE(EigeneDatei::eigeneVerknuepfungenAufloesen(ordner.filePath(u"absolut"_s)), datei);

        QCOMPARE(::symlink("b", name(ordner.filePath(u"a"_s)).constData()), 0);
        QCOMPARE(::symlink("a", name(ordner.filePath(u"b"_s)).constData()), 0);
        QCOMPARE(EigeneDatei::eigeneVerknuepfungenAufloesen(ordner.filePath(u"a"_s)), ordner.filePath(u"a"_s));

        if (::geteuid() != 0)
            QSKIP("another user's link can only be made as root");
        const QString fremd = ordner.filePath(u"fremd"_s);
        QVERIFY(QFile::link(datei, fremd));
        QCOMPARE(::lchown(name(fremd).constData(), andererBenutzer, andererBenutzer), 0);
        QVERIFY(QFile::link(fremd, ordner.filePath(u"eigen"_s)));
        QCOMPARE(EigeneDatei::eigeneVerknuepfungenAufloesen(ordner.filePath(u"eigen"_s)), fremd);
    }
};

WORTFANG_TEST_MAIN(TestEigeneDatei)
#include "tst_EigeneDatei.moc"
