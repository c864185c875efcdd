// Which programs the app-id lists take for a terminal or a panel: a listed id matches as a whole
// or up to a separator, so a short Linux id catches no program whose name merely begins with it.
#include "TestMain.h"

#include "diktat/Ziellisten.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

class TestZiellisten : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aufListe_data()
    {
        QTest::addColumn<std::optional<QString>>("appID");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("panel");
        const auto id = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
        // Whole ids, in any letter case.
        QTest::addRow("foot") << id("foot") << true << false;
        QTest::addRow("footclient") << id("footclient") << true << false;
        QTest::addRow("kitty") << id("kitty") << true << false;
        QTest::addRow("Konsole groß") << id("Konsole") << true << false;
        QTest::addRow("st-256color") << id("st-256color") << true << false;
        QTest::addRow("rofi") << id("rofi") << false << true;
        // Up to a separator: the same program.
        QTest::addRow("xterm-256color") << id("xterm-256color") << true << false;
        QTest::addRow("gnome-terminal-server") << id("gnome-terminal-server") << true << false;
        QTest::addRow("Desktop-Datei") << id("org.gnome.Terminal.desktop") << true << false;
        QTest::addRow("Umgekehrte Domain mit Unter-ID") << id("com.googlecode.iterm2.beta") << true << false;
        QTest::addRow("1Password unter macOS") << id("com.1password.1password") << false << true;
        QTest::addRow("1Password 7 unter macOS") << id("com.agilebits.onepassword7") << false << true;
        // Names that merely begin with a listed id: other programs.
        QTest::addRow("football") << id("football") << false << false;
        QTest::addRow("kittyboard") << id("kittyboard") << false << false;
        QTest::addRow("steam") << id("steam") << false << false;
        QTest::addRow("stellarium") << id("stellarium") << false << false;
        QTest::addRow("xtermcontrol") << id("xtermcontrol") << false << false;
        QTest::addRow("albertine") << id("albertine") << false << false;
        QTest::addRow("rofix") << id("rofix") << false << false;
        QTest::addRow("iterm2 ähnlich") << id("com.googlecode.iterm2x") << false << false;
        QTest::addRow("Texteditor") << id("org.gnome.TextEditor") << false << false;
        // Nothing to match.
        QTest::addRow("leer") << id("") << false << false;
        QTest::addRow("keine") << std::optional<QString>() << false << false;
    }

    void aufListe()
    {
        QFETCH(std::optional<QString>, appID);
        QTEST(Ziellisten::aufListe(appID, Ziellisten::terminals()), "terminal");
        QTEST(Ziellisten::aufListe(appID, Ziellisten::panels()), "panel");
    }
};

WORTFANG_TEST_MAIN(TestZiellisten)
#include "tst_Ziellisten.moc"
