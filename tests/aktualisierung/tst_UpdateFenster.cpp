/*
 * Runs the updater against a local feed server and looks for the message box that UpdateFenster
 * opens when the controller signals a find or a failure. Closing the box reports back to the
 * controller, which only then lets a scheduled check reach the feed again. Boxes are found through
 * the application's list of top-level widgets, so each test closes its own before it ends;
 * otherwise the next test could pick up the wrong one.
 */
#include "FakeHttpServer.h"
#include "TestMain.h"
#include "TestUhr.h"

#include "aktualisierung/WortfangUpdater.h"
#include "aktualisierung/ansicht/UpdateFenster.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// The update window of the controller: what it shows and that closing it ends the session.
class TestUpdateFenster : public QObject {
    Q_OBJECT

    static QMessageBox* fenster()
    {
        // The test holds no pointer to the box, so it searches the whole application. The
        // visibility check matters because a closed box can stay in this list until it is deleted.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                return box;
        }
        return nullptr;
    }

private Q_SLOTS:
    void fundZeigenUndSchliessen()
    {
        TestUhr uhr;
        FakeHttpServer server;
        server.antworten(FakeHttpServer::Antwort::json(
            200, QByteArrayLiteral(
                     "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">"
                     "<channel><item><enclosure url=\"https://example.org/x\" sparkle:version=\"200\" "
                     "sparkle:shortVersionString=\"2.0\"/></item></channel></rss>")));
        WortfangUpdater updater;
        updater.starten({server.adresse(QStringLiteral("/appcast.xml")), QStringLiteral("1.0"), true}, uhr);
        UpdateSteuerung* steuerung = updater.steuerung();
        UpdateFenster::anbinden(*steuerung);
        // Binding the same controller a second time must not add a second window; the count of
        // visible boxes further down has to stay at 1.
        UpdateFenster::anbinden(*steuerung);

        // Found by a scheduled check: only a gentle reminder, no window yet.
        steuerung->geplantPruefen();
        QTRY_COMPARE(updater.wartendeVersion(), std::optional<QString>(QStringLiteral("2.0")));
        QVERIFY(!fenster());

        updater.nachUpdatesSuchen();
        // No waiting is needed here: the find is already held, so the box is open when
        // nachUpdatesSuchen returns.
        QMessageBox* box = fenster();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Wortfang 2.0 ist verfügbar."));
        // Two buttons, because this feed offers an https download; a find without one leaves a
        // single button, as ohneDownloadNurSpaeter checks.
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(!updater.wartendeVersion());
        // Asked again while it is open: the same window, not a second one.
        updater.nachUpdatesSuchen();
        int offen = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            offen += qobject_cast<QMessageBox*>(w) && w->isVisible();
        QCOMPARE(offen, 1);
        QCOMPARE(server.anfrageZeilen().size(), 1);

        // Closing it ends the session: the next scheduled check asks the feed again.
        box->close();
        QTRY_VERIFY(!fenster());
        steuerung->geplantPruefen();
        QTRY_COMPARE(server.anfrageZeilen().size(), 2);
    }

    // A failed check the user asked for says why, in a sentence of its own.
    void fehlschlagMitUrsache()
    {
        TestUhr uhr;
        QUrl adresse;
        {
            // The server lives only in this block. It supplies a real local address and is gone
            // before the check starts, so nothing listens there any more.
            FakeHttpServer server;
            adresse = server.adresse(QStringLiteral("/appcast.xml"));
        }
        WortfangUpdater updater;
        updater.starten({adresse, QStringLiteral("1.0"), true}, uhr);
        UpdateFenster::anbinden(*updater.steuerung());
        updater.nachUpdatesSuchen();
        QTRY_VERIFY(fenster());
        QMessageBox* box = fenster();
        QCOMPARE(box->text(), QStringLiteral("Die Suche nach Updates ist fehlgeschlagen."));
        QCOMPARE(box->informativeText(),
                 QStringLiteral("Keine Verbindung zum Update-Server. Bitte später noch einmal versuchen."));
        box->close();
        QTRY_VERIFY(!fenster());
    }

    void ohneDownloadNurSpaeter()
    {
        TestUhr uhr;
        WortfangUpdater updater;
        updater.starten({QUrl(QStringLiteral("https://example.invalid/appcast.xml")), QStringLiteral("1.0"), false},
                        uhr);
        UpdateFenster::anbinden(*updater.steuerung());
        // Emitting the signal by hand skips the feed check. The find carries display version 2.0
        // and version 200, but no addresses, so there is nothing to download.
        Q_EMIT updater.steuerung()->updateAnzeigen(UpdateFund{QStringLiteral("2.0"), QStringLiteral("200"), {}, {}});
        QMessageBox* box = fenster();
        QVERIFY(box);
        QCOMPARE(box->buttons().size(), 1);
        box->close();
        QTRY_VERIFY(!fenster());
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestUpdateFenster)
#include "tst_UpdateFenster.moc"
