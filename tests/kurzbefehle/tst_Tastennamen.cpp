#include "TestMain.h"

#include "kurzbefehle/Kurzbefehle.h"
#include "kurzbefehle/Tastennamen.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

// Shortcuts and Qt's own texts in German whatever the locale: the program is German, so the
// file dialog, the standard buttons and the key names in shortcuts must not be English beside it.
class TestTastennamen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        // Without the translators Qt writes English: what is tested below is their work.
        QCOMPARE(Kurzbefehle::beschreibung(QKeyCombination(Qt::ControlModifier, Qt::Key_V)), QStringLiteral("Ctrl+V"));
        Tastennamen::installieren();
        Tastennamen::installieren();
    }

    void deutscheTastennamen_data()
    {
        QTest::addColumn<QKeyCombination>("kombination");
        QTest::addColumn<QString>("text");
        const auto zeile = [](const char* name, Qt::KeyboardModifiers mods, Qt::Key taste, const char* text) {
            QTest::addRow("%s", name) << QKeyCombination(mods, taste) << QString::fromUtf8(text);
        };
        zeile("Diktat ab Werk", Qt::AltModifier, Qt::Key_Space, "Alt+Leertaste");
        zeile("Bearbeiten ab Werk", Qt::ControlModifier | Qt::AltModifier, Qt::Key_Space, "Strg+Alt+Leertaste");
        // The paste hints of the dictation write this text themselves.
        zeile("Einfügen", Qt::ControlModifier, Qt::Key_V, "Strg+V");
        zeile("Letztes einfügen", Qt::MetaModifier | Qt::ControlModifier, Qt::Key_V, "Super+Strg+V");
        zeile("Umschalt", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_D, "Strg+Umschalt+D");
        zeile("Super allein", Qt::MetaModifier, Qt::Key_F8, "Super+F8");
        zeile("alle vier", Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_K,
              "Super+Strg+Alt+Umschalt+K");
        zeile("Rücktaste", Qt::ControlModifier, Qt::Key_Backspace, "Strg+Rücktaste");
        zeile("Entf", Qt::ControlModifier, Qt::Key_Delete, "Strg+Entf");
        zeile("Ziffernblock fällt weg", Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5, "Strg+5");
        zeile("Umlaut", Qt::AltModifier, Qt::Key_Adiaeresis, "Alt+Ä");
        // The two Enter keys, each as a user finds it: the main key, and the keypad's as stored.
        zeile("Eingabetaste", Qt::ControlModifier | Qt::AltModifier, Qt::Key_Return, "Strg+Alt+Eingabetaste");
        zeile("Enter des Ziffernblocks", Qt::ControlModifier | Qt::AltModifier, Qt::Key_Enter,
              "Strg+Alt+Ziffernblock-Enter");
        zeile("Enter des Ziffernblocks wie gedrückt", Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier,
              Qt::Key_Enter, "Strg+Alt+Ziffernblock-Enter");
    }
    void deutscheTastennamen()
    {
        QFETCH(QKeyCombination, kombination);
        QFETCH(QString, text);
        QCOMPARE(Kurzbefehle::beschreibung(kombination), text);
        // The tray menu and the recorder draw the same sequence through Qt, with the same words.
        if (!kombination.keyboardModifiers().testFlag(Qt::KeypadModifier))
            QCOMPARE(QKeySequence(kombination).toString(QKeySequence::NativeText), text);
    }

    void qtEigeneTexteDeutsch()
    {
        QDialogButtonBox knoepfe(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(knoepfe.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const QLabel* suchenIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        QVERIFY(suchenIn);
        QCOMPARE(suchenIn->text(), QStringLiteral("Suchen in:"));
    }
};

WORTFANG_TEST_WIDGET_MAIN(TestTastennamen)
#include "tst_Tastennamen.moc"
