#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/Tastennamen.h"
#include "kurzbefehle/ansicht/KurzbefehlRekorder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

class TestKurzbefehlRekorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void zeigtAufnimmtUndEntfernt()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Alt+Space")));
        QSignalSpy geaendert(&rekorder, &KurzbefehlRekorder::kuerzelGeaendert);

        rekorder.show();
        QTest::keyClick(&rekorder, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // The recorder finishes a second after the last key.
        QTRY_COMPARE_WITH_TIMEOUT(geaendert.size(), 1, 3000);
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 QStringLiteral("Ctrl+Shift+D"));

        rekorder.clear();
        QTRY_COMPARE(geaendert.size(), 2);
        QVERIFY(!k.kuerzel(QStringLiteral("diktat")));

        // A change made elsewhere shows up.
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::MetaModifier, Qt::Key_F8));
        QCOMPARE(rekorder.keySequence(), QKeySequence(QStringLiteral("Meta+F8")));
        QCOMPARE(geaendert.size(), 2);
    }

    void laesstDieTastenWaehrendDerAufnahmeLos()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        k.beiTasteGedrueckt(QStringLiteral("diktat"), this, [] {});
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        QCOMPARE(greifer.gehalten.size(), 1);
        QFocusEvent hinein(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(&rekorder, &hinein);
        // Otherwise the recorder could never see Alt+Space.
        QVERIFY(greifer.gehalten.isEmpty());
        QFocusEvent hinaus(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&rekorder, &hinaus);
        QCOMPARE(greifer.gehalten.size(), 1);
    }

    // Tab and Shift+Tab leave the recorder as any field; with Ctrl the combination is recorded.
    void tabVerlaesstDenRekorder_data()
    {
        QTest::addColumn<int>("taste");
        QTest::addColumn<int>("modifikatoren");
        QTest::addColumn<QString>("fokusDanach");
        QTest::addColumn<QString>("gespeichert");
        QTest::addRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << QStringLiteral("danach") << QString();
        QTest::addRow("Umschalt+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << QStringLiteral("davor")
                                      << QString();
        QTest::addRow("Strg+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << QStringLiteral("diktat")
                                  << QStringLiteral("Ctrl+Tab");
    }
    void tabVerlaesstDenRekorder()
    {
        QFETCH(int, taste);
        QFETCH(int, modifikatoren);
        QFETCH(QString, fokusDanach);
        QFETCH(QString, gespeichert);
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        QWidget fenster;
        auto* stapel = new QVBoxLayout(&fenster);
        auto* davor = new QLineEdit;
        davor->setObjectName(QStringLiteral("davor"));
        auto* rekorder = new KurzbefehlRekorder(QStringLiteral("diktat"), k);
        rekorder->setObjectName(QStringLiteral("diktat"));
        auto* danach = new QLineEdit;
        danach->setObjectName(QStringLiteral("danach"));
        stapel->addWidget(davor);
        stapel->addWidget(rekorder);
        stapel->addWidget(danach);
        fenster.show();
        QApplication::setActiveWindow(&fenster);
        QVERIFY(QTest::qWaitForWindowActive(&fenster));
        rekorder->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rekorder->hasFocus());
        QTest::keyClick(rekorder, Qt::Key(taste), Qt::KeyboardModifiers(modifikatoren));
        QWidget* fokus = QApplication::focusWidget();
        while (fokus && fokus->objectName().isEmpty())
            fokus = fokus->parentWidget();
        QVERIFY(fokus);
        QCOMPARE(fokus->objectName(), fokusDanach);
        // Leaving the recorder gives the global shortcuts back.
        QCOMPARE(k.istPausiert(), fokusDanach == QStringLiteral("diktat"));
        if (gespeichert.isEmpty()) {
            QCOMPARE(k.kuerzel(QStringLiteral("diktat")),
                     std::optional(QKeyCombination(Qt::AltModifier, Qt::Key_Space)));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(
            UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))), gespeichert,
            3000);
    }

    // With the application's key names the Meta key reads "Super", as Linux desktops write it, and the
    // others German; what is stored keeps Qt's portable English.
    void superStattMeta()
    {
        Tastennamen::installieren();
        const QKeySequence folge(QKeyCombination(Qt::MetaModifier | Qt::ControlModifier, Qt::Key_V));
        QCOMPARE(folge.toString(QKeySequence::NativeText), QStringLiteral("Super+Strg+V"));
        QCOMPARE(folge.toString(QKeySequence::PortableText), QStringLiteral("Meta+Ctrl+V"));
        QCOMPARE(Kurzbefehle::beschreibung(QKeyCombination(Qt::MetaModifier, Qt::Key_F8)), QStringLiteral("Super+F8"));
        QCOMPARE(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_Space)).toString(QKeySequence::NativeText),
                 QStringLiteral("Alt+Leertaste"));

        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        k.setzen(QStringLiteral("diktat"), QKeyCombination(Qt::MetaModifier, Qt::Key_F8));
        KurzbefehlRekorder rekorder(QStringLiteral("diktat"), k);
        rekorder.show();
        const QLineEdit* feld = rekorder.findChild<QLineEdit*>();
        QVERIFY(feld);
        QCOMPARE(feld->text(), QStringLiteral("Super+F8"));
        QCOMPARE(UserDefaults::standard().string(Kurzbefehle::speicherSchluessel(QStringLiteral("diktat"))),
                 QStringLiteral("Meta+F8"));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestKurzbefehlRekorder)
#include "tst_KurzbefehlRekorder.moc"
