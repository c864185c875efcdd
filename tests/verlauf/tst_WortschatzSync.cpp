#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "grund/UserDefaults.h"
#include "verlauf/WortschatzSync.h"

#include <QGuiApplication>

using namespace std::chrono_literals;

namespace {

int zeilen()
{
    return int(LogLeser::meldungen().count(QStringLiteral("Wortschatz-Sync: in dieser Ausgabe nicht verfügbar")));
}

} // namespace

// The stand-in of the sync: the triggers of the real one, a log line instead of a sync.
class TestWortschatzSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        standardLeeren();
        LogLeser::leeren();
    }

    void ausgeschaltetGeschiehtNichts()
    {
        TestUhr uhr;
        WortschatzSync sync(UserDefaults::standard(), uhr);
        sync.starten();
        uhr.vorspulen(1800s);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(zeilen(), 0);
    }

    void eingeschaltetBeiJedemAnlassEineZeile()
    {
        UserDefaults::standard().set(QStringLiteral("wortschatzSync"), true);
        TestUhr uhr;
        WortschatzSync sync(UserDefaults::standard(), uhr);
        sync.starten();
        QCOMPARE(zeilen(), 1);
        sync.starten(); // once: no second set of triggers, no second sync
        QCOMPARE(zeilen(), 1);
        uhr.vorspulen(1799s);
        QCOMPARE(zeilen(), 1);
        uhr.vorspulen(1s);
        QCOMPARE(zeilen(), 2);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(zeilen(), 3);
        // Switched off, the next trigger does nothing.
        UserDefaults::standard().set(QStringLiteral("wortschatzSync"), false);
        uhr.vorspulen(1800s);
        QCOMPARE(zeilen(), 3);
    }
};

WORTFANG_TEST_GUI_MAIN(TestWortschatzSync)
#include "tst_WortschatzSync.moc"
