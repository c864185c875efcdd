/*
 * Checks that DBusArbeitsplatz signals a watched bus name's coming and going once each, while
 * laufendeKennungen also lists names nobody watches.
 */
#include "TestMain.h"

#include "kurzbefehle/linux/DBusArbeitsplatz.h"

#include <QDBusConnection>
#include <QSignalSpy>

// On a private session bus: a second connection of this process plays the launcher.
class TestDBusArbeitsplatz : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void folgtDenBeobachtetenNamen()
    {
        const QString krunner = QStringLiteral("org.kde.krunner");
        DBusArbeitsplatz arbeitsplatz({krunner});
        QSignalSpy gestartet(&arbeitsplatz, &Arbeitsplatz::programmGestartet);
        QSignalSpy beendet(&arbeitsplatz, &Arbeitsplatz::programmBeendet);
        QVERIFY(!arbeitsplatz.laufendeKennungen().contains(krunner));

        QDBusConnection launcher =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("launcher"));
        QVERIFY(launcher.registerService(krunner));
        // Not among the watched names, so it may appear in the list but must raise no signal.
        // QTRY_COMPARE stops at the first signal; the second count of gestartet further down
        // catches a late one.
        QVERIFY(launcher.registerService(QStringLiteral("org.example.Editor")));
        QTRY_COMPARE(gestartet.size(), 1);
        QCOMPARE(gestartet.at(0).at(0).toString(), krunner);
        const QStringList laufend = arbeitsplatz.laufendeKennungen();
        QVERIFY(laufend.contains(krunner));
        QVERIFY(laufend.contains(QStringLiteral("org.example.Editor")));
        // The bus also gives each connection a unique name such as ":1.5". Those name no program
        // and must be left out.
        for (const QString& name : laufend)
            QVERIFY2(!name.startsWith(u':'), qPrintable(name));

        QVERIFY(launcher.unregisterService(krunner));
        QTRY_COMPARE(beendet.size(), 1);
        QCOMPARE(gestartet.size(), 1);
        QVERIFY(!arbeitsplatz.laufendeKennungen().contains(krunner));
        QDBusConnection::disconnectFromBus(QStringLiteral("launcher"));
    }
};

WORTFANG_TEST_MAIN(TestDBusArbeitsplatz)
#include "tst_DBusArbeitsplatz.moc"
