/*
 * Checks the shortcut recorder widget together with Kurzbefehle, which stores the shortcuts and
 * holds the keys through a grabber, here a test double. A recorded or cleared shortcut goes from
 * the widget into the store, and a change in the store comes back to the widget. While the widget
 * has focus the grabbed keys are released.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"

#include "app/Kurzbefehle.h"
#include "app/ansicht/KurzbefehlRekorder.h"
#include "grund/UserDefaults.h"

#include <QApplication>
#include <QFocusEvent>
#include <QSignalSpy>

class TestKurzbefehlRekorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void zeigtAufnimmtUndEntfernt()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        // The settings were just emptied, so this is the default shortcut.
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Alt+Space")));
        QSignalSpy geaendert(&rekorder, &KurzbefehlRekorder::kuerzelGeaendert);

        rekorder.show();
        QTest::keyClick(&rekorder, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // The recorder finishes a second after the last key.
        QTRY_COMPARE_WITH_TIMEOUT(geaendert.size(), 1, 3000);
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 QStringLiteral("Ctrl+Shift+D"));

        rekorder.clear();
        // Clearing counts as a change by the user: it is signalled and leaves no shortcut at all,
        // not the default.
        QTRY_COMPARE(geaendert.size(), 2);
        QVERIFY(!k.kuerzel(QStringLiteral("diktat")));

        // A change made elsewhere shows up.
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::MetaModifier, Qt::Key_F8));
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Meta+F8")));
        // The count stays at 2, since a change from outside updates the display without being
        // signalled as the user's own.
        QCOMPARE(geaendert.size(), 2);
    }

    void laesstDieTastenWaehrendDerAufnahmeLos()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        // An action has to be registered first, so that there is a held key to release.
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        QCOMPARE(greifer.gehalten.size(), 1);
        // Sent by hand, so the test does not depend on the window system granting focus.
        QFocusEvent hinein(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&rekorder, &hinein);
        // Otherwise the recorder could never see Alt+Space.
        QVERIFY(greifer.gehalten.isEmpty());
        QFocusEvent hinaus(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&rekorder, &hinaus);
        QCOMPARE(greifer.gehalten.size(), 1);
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestKurzbefehlRekorder)
#include "tst_KurzbefehlRekorder.moc"
