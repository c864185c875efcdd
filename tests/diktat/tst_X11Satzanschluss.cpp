// Two dictations into one field on a real X server: the second continues the sentence of the
// first with a blank, as a user who speaks on would write it. The controller runs on its doubles of
// the microphone and the recogniser; target capture, clipboard, keystrokes and the frontmost window
// are the real ones, and the field is a real Qt program's. The clock is the test's, so the 60 s of
// the join rule pass when the test says.
#include "DiktatPruefstand.h"
#include "TestMain.h"
#include "X11Hilfen.h"

#include "diktat/Zwischenablage.h"

#include <QGuiApplication>
#include <QJsonObject>

#include <memory>

#include <csignal>

using namespace std::chrono_literals;
using Fall = MacDiktatPhase::Fall;

namespace {

const QString erstes = QStringLiteral("Hallo Welt?");
const QString zweites = QStringLiteral("Bitte ruf mich morgen an.");

SkriptErkenner::Skript gesagt(const QString& text)
{
    return DiktatPruefstand::standardSkript(text, text);
}

} // namespace

class TestX11Satzanschluss : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    std::unique_ptr<Fensterverwalter> m_wm;
    std::unique_ptr<Zielprozess> m_qt;

    void befehl(const QString& was, const QJsonObject& mehr = {})
    {
        QJsonObject b = mehr;
        b.insert(QStringLiteral("befehl"), was);
        m_qt->befehl(b);
        m_qt->zustand();
    }
    QString feldText(const QString& feld) { return m_qt->zustand().value(feld).toString(); }
    // The field holds `text` now (an event of an earlier case may have said so before).
    bool feldZeigt(const QString& feld, const QString& text)
    {
        return QTest::qWaitFor([&] { return feldText(feld) == text; }, 5000);
    }

    // One dictation by the controller into whatever has the focus, up to the text on the
    // clipboard: the recording on the test's clock. True when the text is there.
    bool bisInDieAblage(const QString& text)
    {
        p.erkenner->setSkript(gesagt(text));
        if (!p.starten())
            return false;
        p.liefern();
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        return QTest::qWaitFor(
            [&] {
                return !p.ist(Fall::verarbeitet) ||
                       X11Hilfen::ablageDaten(Zwischenablage::quelleTyp) == std::optional<QByteArray>("Wortfang");
            },
            10000);
    }
    // A whole dictation: the paste's 0.06 s pause on the test's clock too; the target fetches the
    // text in real time. True when the text went out.
    bool diktieren(const QString& text)
    {
        const bool geschrieben = bisInDieAblage(text);
        p.uhr.vorspulen(TextEinfueger::schreibPause);
        const bool fertig = QTest::qWaitFor([&] { return !p.ist(Fall::verarbeitet); }, 10000);
        // The end phase's hold, then the clipboard comes back.
        p.uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        return geschrieben && fertig && p.ist(Fall::bereit);
    }
    // A dictation whose target is too busy to take Ctrl+V within the restore's wait (the program is
    // stopped meanwhile) and fetches the text while the paste still waits for it. The clipboard was
    // empty. True when the text arrived and the paste counted.
    bool spaetAbgeholtDiktieren(const QString& text)
    {
        {
            StummerBesitzer leeren;
        }
        const bool geschrieben = bisInDieAblage(text);
        ::kill(m_qt->pid(), SIGSTOP);
        p.uhr.vorspulen(TextEinfueger::schreibPause);
        // The keystroke waits in the target's queue; the paste waits for the fetch past its first
        // wait, and says so.
        QTest::qWait(500);
        p.uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        const bool gesagt = QTest::qWaitFor(
            [&] { return p.letzterHinweis().startsWith(QStringLiteral("Noch nicht abgeholt")); }, 10000);
        ::kill(m_qt->pid(), SIGCONT);
        const bool beendet = QTest::qWaitFor([&] { return !p.ist(Fall::verarbeitet); }, 10000);
        const bool angekommen = feldZeigt(QStringLiteral("zeile"), text);
        p.uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        return geschrieben && gesagt && beendet && angekommen && p.ist(Fall::bereit);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        // The real platform but the clock.
        Zustellplattform::setzen({nullptr, nullptr, nullptr, nullptr, &p.uhr});
        m_wm = std::make_unique<Fensterverwalter>();
        QVERIFY(m_wm->laeuft());
        m_qt = std::make_unique<Zielprozess>(QStringList{QStringLiteral("--titel"), QStringLiteral("Notizen")});
        QVERIFY(m_qt->bereit());
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid()));
        QVERIFY(QTest::qWaitFor([&] { return X11Hilfen::fokusText(m_qt->pid()).has_value(); }, 15000));
    }

    void init()
    {
        p.neu(gesagt(erstes));
        // The controller's own delivery, not the test bench's catcher.
        p.c->zustellwegSetzen(nullptr);
        befehl(QStringLiteral("text"),
               {{QStringLiteral("feld"), QStringLiteral("zeile")}, {QStringLiteral("text"), {}}});
        befehl(QStringLiteral("text"),
               {{QStringLiteral("feld"), QStringLiteral("zweite")}, {QStringLiteral("text"), {}}});
        QVERIFY(X11Hilfen::aktivieren(m_qt->pid(), 10000, QStringLiteral("Notizen")));
        befehl(QStringLiteral("fokus"), {{QStringLiteral("feld"), QStringLiteral("zeile")}});
    }

    void cleanup()
    {
        p.uhr.vorspulen(100s);
        QTest::qWait(50);
        p.c.reset();
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(true));
        befehl(QStringLiteral("zweitesFenster"), {{QStringLiteral("an"), false}});
    }

    void cleanupTestCase()
    {
        m_qt.reset();
        m_wm.reset();
    }

    void zweiDiktateNacheinander_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::addColumn<int>("abstand");         // seconds from the first paste to the second dictation
        QTest::addColumn<bool>("anderesFenster"); // the second dictation goes to the program's other window
        QTest::addColumn<bool>("caretVorn");      // the user put the caret back to the field's start
        QTest::addColumn<bool>("spaet");          // the first paste's target fetched after the paste stopped waiting
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("zweite");
        const QString verbunden = erstes + u' ' + zweites;
        QTest::addRow("ohne Bedienungshilfen") << false << 30 << false << false << false << verbunden << QString();
        QTest::addRow("ohne Bedienungshilfen, erster Text spät abgeholt")
            << false << 30 << false << false << true << verbunden << QString();
        QTest::addRow("ohne Bedienungshilfen, nach 60 s")
            << false << 60 << false << false << false << verbunden << QString();
        QTest::addRow("ohne Bedienungshilfen, nach 61 s")
            << false << 61 << false << false << false << erstes + zweites << QString();
        QTest::addRow("ohne Bedienungshilfen, anderes Fenster")
            << false << 30 << true << false << false << erstes << zweites;
        QTest::addRow("mit Bedienungshilfen") << true << 30 << false << false << false << verbunden << QString();
        QTest::addRow("mit Bedienungshilfen, erster Text spät abgeholt")
            << true << 30 << false << false << true << verbunden << QString();
        QTest::addRow("mit Bedienungshilfen, Caret am Anfang")
            << true << 30 << false << true << false << zweites + erstes << QString();
    }

    void zweiDiktateNacheinander()
    {
        QFETCH(bool, bus);
        QFETCH(int, abstand);
        QFETCH(bool, anderesFenster);
        QFETCH(bool, caretVorn);
        QFETCH(bool, spaet);
        if (!bus)
            QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("raw"));

        if (spaet) {
            QVERIFY2(spaetAbgeholtDiktieren(erstes), qPrintable(p.letzterHinweis()));
        } else {
            QVERIFY2(diktieren(erstes), qPrintable(p.letzterHinweis()));
            QVERIFY(feldZeigt(QStringLiteral("zeile"), erstes));
        }

        if (anderesFenster) {
            befehl(QStringLiteral("zweitesFenster"), {{QStringLiteral("an"), true}});
            QVERIFY(X11Hilfen::aktivieren(m_qt->pid(), 10000, QStringLiteral("Zweites Fenster")));
        }
        if (caretVorn)
            befehl(QStringLiteral("cursor"),
                   {{QStringLiteral("feld"), QStringLiteral("zeile")}, {QStringLiteral("pos"), 0}});
        // The time since the first paste: the restore's wait that `diktieren` let pass (a little
        // more after a late fetch), this, and the second recording's 2 s.
        p.uhr.vorspulen(std::chrono::seconds(abstand) - TextEinfueger::rueckgabeVerzug - 2s);

        QVERIFY2(diktieren(zweites), qPrintable(p.letzterHinweis()));
        QFETCH(QString, zeile);
        QFETCH(QString, zweite);
        feldZeigt(anderesFenster ? QStringLiteral("zweite") : QStringLiteral("zeile"), anderesFenster ? zweite : zeile);
        QCOMPARE(feldText(QStringLiteral("zeile")), zeile);
        QCOMPARE(feldText(QStringLiteral("zweite")), zweite);
    }

    // The dictation key starts the second dictation while the first paste still waits for its busy
    // target (the program stopped): the second's text waits on the clipboard's turn and is joined to
    // the first, which the target fetched meanwhile.
    void zweitesDiktatWaehrendDasErsteWartet()
    {
        QVERIFY(X11Hilfen::bedienungshilfenSchalten(false));
        UserDefaults::standard().set(QStringLiteral("dictation_mode"), QStringLiteral("raw"));
        {
            StummerBesitzer leeren;
        }
        QVERIFY(bisInDieAblage(erstes));
        ::kill(m_qt->pid(), SIGSTOP);
        p.uhr.vorspulen(TextEinfueger::schreibPause);
        QTest::qWait(500);
        p.uhr.vorspulen(TextEinfueger::rueckgabeVerzug);
        const bool wartet = QTest::qWaitFor([&] { return p.c->nurEinfuegungOffen(); }, 10000);

        p.erkenner->setSkript(gesagt(zweites));
        p.c->diktatStarten();
        const bool nimmtAuf = QTest::qWaitFor([&] { return p.ist(Fall::nimmtAuf); }, 10000);
        p.liefern();
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        const bool gemeldet = QTest::qWaitFor(
            [&] {
                return p.letzterHinweis() ==
                       QStringLiteral("Wartet auf das vorige Einfügen — dieser Text folgt danach.");
            },
            10000);
        ::kill(m_qt->pid(), SIGCONT);
        QVERIFY(wartet);
        QVERIFY(nimmtAuf);
        QVERIFY2(gemeldet, qPrintable(p.letzterHinweis()));
        QVERIFY(feldZeigt(QStringLiteral("zeile"), erstes));
        // The second's pause, then its keystroke.
        QVERIFY(QTest::qWaitFor(
            [&] {
                p.uhr.vorspulen(10ms);
                return feldText(QStringLiteral("zeile")) == erstes + u' ' + zweites;
            },
            10000));
        QVERIFY(QTest::qWaitFor([&] { return !p.ist(Fall::verarbeitet); }, 10000));
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestOrdner ordner;
    QGuiApplication app(argc, argv);
    TestX11Satzanschluss test;
    QTEST_SET_MAIN_SOURCE_PATH
    return testLaufen(test, argc, argv);
}

#include "tst_X11Satzanschluss.moc"
