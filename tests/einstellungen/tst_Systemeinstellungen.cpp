// What the delivery uses of the settings: the automatic send of the dictation tab, and switching the
// session's accessibility bus on for the "Recht öffnen" button.
#include "StandardLeeren.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "einstellungen/DiktatTab.h"
#include "einstellungen/Systemeinstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "overlay/OverlayFenster.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

// Checks when a dictation is sent automatically and what the buttons for missing rights set off.
// The accessibility test reads the bus state back over D-Bus with busEingeschaltet, independently
// of the code that switches it, and needs a session bus for that; an empty result means no usable
// answer, which is not the same as off. The sound test swaps PATH for a folder of its own and
// looks at what was started. Both clear the overlay's history first, so a hint found afterwards
// comes from the call being tested.
std::optional<bool> busEingeschaltet()
{
    QDBusMessage frage =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    frage << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled");
    const QDBusMessage antwort = QDBusConnection::sessionBus().call(frage);
    if (antwort.type() != QDBusMessage::ReplyMessage || antwort.arguments().isEmpty())
        return std::nullopt;
    // Properties.Get wraps its value in a D-Bus variant, which has to be unpacked before the bool
    // can be read.
    return antwort.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

Q_DECLARE_METATYPE(DictationMode)

class TestSystemeinstellungen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { standardLeeren(); }

    void autoSendAktiv_data()
    {
        QTest::addColumn<DictationMode>("modus");
        QTest::addColumn<QVariant>("einstellung");
        QTest::addColumn<bool>("aktiv");
        QTest::addRow("KI-Prompt, an") << DictationMode(DictationMode::aiPrompt) << QVariant(true) << true;
        QTest::addRow("KI-Prompt, aus") << DictationMode(DictationMode::aiPrompt) << QVariant(false) << false;
        // An invalid QVariant stands for a setting that was never stored; missing counts as off.
        QTest::addRow("KI-Prompt, fehlt") << DictationMode(DictationMode::aiPrompt) << QVariant() << false;
        // The stored switch is on here and in the next row, yet the answer is false: the setting
        // counts for the AI prompt mode alone.
        QTest::addRow("Nachricht, an") << DictationMode(DictationMode::message) << QVariant(true) << false;
        QTest::addRow("E-Mail, an") << DictationMode(DictationMode::email) << QVariant(true) << false;
    }

    void autoSendAktiv()
    {
        QFETCH(DictationMode, modus);
        QFETCH(QVariant, einstellung);
        UserDefaults::standard().set(Einstellung::autoSendPrompt.name(), einstellung);
        QTEST(DiktatTab::autoSendAktiv(modus), "aktiv");
    }

    void bedienungshilfenEinschalten()
    {
        // Switched off and confirmed first, so the true further down can only come from opening
        // the page.
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        QCOMPARE(busEingeschaltet(), std::optional<bool>(false));
        OverlayFenster::shared().verlaufLeeren();
        Systemeinstellungen::datenschutzOeffnen(Systemeinstellungen::Bereich::bedienungshilfen);
        QCOMPARE(busEingeschaltet(), std::optional<bool>(true));
        // Programs started before read nothing until they are restarted: the user is told so.
        QVERIFY(OverlayFenster::shared().aktuellerHinweis());
        QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->text, Systemeinstellungen::neustartHinweis());
    }

    // "Rechte öffnen" for the microphone starts the desktop's sound settings; where none of the
    // programs it knows is installed, the overlay says so instead of nothing happening.
    void klangEinstellungen_data()
    {
        QTest::addColumn<bool>("pavucontrol");
        QTest::addRow("keins installiert") << false;
        QTest::addRow("pavucontrol installiert") << true;
    }
    void klangEinstellungen()
    {
        QFETCH(bool, pavucontrol);
        QTemporaryDir ordner;
        QVERIFY(ordner.isValid());
        const QString gerufen = ordner.filePath(QStringLiteral("gerufen"));
        if (pavucontrol) {
            QFile programm(ordner.filePath(QStringLiteral("pavucontrol")));
            QVERIFY(programm.open(QIODevice::WriteOnly));
            programm.write("#!/bin/sh\necho \"$@\" > '" + QFile::encodeName(gerufen) + "'\n");
            // Must be closed before the start: Linux refuses to execute a file that is still open
            // for writing.
            programm.close();
            QVERIFY(programm.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray pfad = qgetenv("PATH");
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        // A failing QVERIFY or QCOMPARE returns from the function at once; the guard restores the
        // environment on that path too.
        const auto zurueck = qScopeGuard([&] {
            qputenv("PATH", pfad);
            qputenv("XDG_CURRENT_DESKTOP", desktop);
        });
        // The folder becomes the whole search path, so sound programs installed on the machine
        // cannot be found and the empty folder really means that none is there.
        qputenv("PATH", QFile::encodeName(ordner.path()));
        qunsetenv("XDG_CURRENT_DESKTOP");
        OverlayFenster::shared().verlaufLeeren();

        Systemeinstellungen::datenschutzOeffnen(Systemeinstellungen::Bereich::mikrofon);
        if (pavucontrol) {
            // Gives an empty array as long as the file does not exist, which lets the comparison
            // below be repeated.
            const auto argumente = [&] {
                QFile f(gerufen);
                return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
            };
            // The program runs as a process of its own and may finish later than the call, hence
            // the polling. The history must stay empty then: a successful start shows no hint.
            QTRY_COMPARE(argumente(), QByteArray("--tab=4"));
            QVERIFY(OverlayFenster::shared().verlauf().isEmpty());
        } else {
            QVERIFY(OverlayFenster::shared().aktuellerHinweis());
            QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->text,
                     Systemeinstellungen::keineKlangEinstellungenText());
            QCOMPARE(OverlayFenster::shared().aktuellerHinweis()->art, HinweisArt::warnung);
        }
    }
};

WORTFANG_TEST_MAIN(TestSystemeinstellungen)
#include "tst_Systemeinstellungen.moc"
