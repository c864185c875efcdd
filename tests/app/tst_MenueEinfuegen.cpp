// "Letztes einfügen" of the menu and of the windows in its place, on the delivery's doubles and a
// window order the test sets: where the last text goes, when it goes, and what the user is told when
// it cannot go anywhere.
#include "AblageInhalte.h"
#include "DiktatPruefstand.h"
#include "TestMain.h"

#include "app/Fensterfolge.h"
#include "app/MenueEinfuegen.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The window order as the test sets it. A window asked to the front comes there at once, unless
// `folgt` is off (a window manager that ignores the request).
class TestFensterfolge final : public Fensterfolge {
public:
    std::optional<quint32> aktiv;
    bool eigenes = false;
    std::optional<quint32> vorher;
    QSet<quint32> stehend;
    bool folgt = true;
    QList<quint32> aktiviert;

    std::optional<quint32> aktives() override { return aktiv; }
    bool eigenesVorn() override { return eigenes; }
    std::optional<quint32> vorheriges() const override { return vorher; }
    bool steht(quint32 fenster) override { return stehend.contains(fenster); }
    void aktivieren(quint32 fenster) override
    {
        aktiviert.append(fenster);
        if (!folgt)
            return;
        aktiv = fenster;
        eigenes = false;
        Q_EMIT aktivGeaendert();
    }
};

const QString nichtMehrDa =
    u"Kein Fenster zum Einfügen — das Fenster davor ist geschlossen oder minimiert. Der Text bleibt im Verlauf."_s;
const QString keinesDavor = u"Kein Fenster zum Einfügen — vor diesem war keines aktiv. Der Text bleibt im Verlauf."_s;
const QString kamNicht = u"Nicht eingefügt — das Fenster davor kam nicht nach vorn. Der Text bleibt im Verlauf."_s;

} // namespace

class TestMenueEinfuegen : public QObject {
    Q_OBJECT

    DiktatPruefstand p;

    // Whether the paste-last went ahead: its text was put on the clipboard for Ctrl+V.
    bool eingefuegt() const
    {
        for (const AblageElement& e : p.ablage.geschrieben()) {
            if (text(e) == u"Zuletzt"_s)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init() { p.neu(); }
    void cleanup()
    {
        // A row's pastes run out (fetched, restored, the clipboard released) before the next row
        // counts what is written to the clipboard.
        p.uhr.vorspulen(100s);
        p.c.reset();
    }

    void wohinUndWann_data()
    {
        QTest::addColumn<bool>("letzter"); // a last text is there
        QTest::addColumn<bool>("eigenes"); // a window of this program is in front (clicked there)
        QTest::addColumn<bool>("vorher");  // a window was active before ours
        QTest::addColumn<bool>("steht");   // and still stands on the screen
        QTest::addColumn<bool>("folgt");   // and comes to the front when asked
        QTest::addColumn<bool>("aktiviert");
        QTest::addColumn<bool>("einfuegen");
        QTest::addColumn<QString>("hinweis");
        QTest::addRow("Infobereich: das Fenster des Nutzers ist vorn")
            << true << false << true << true << true << false << true << QString();
        QTest::addRow("eigenes Fenster vorn, das davor kommt zurück")
            << true << true << true << true << true << true << true << QString();
        QTest::addRow("das davor ist geschlossen")
            << true << true << true << false << true << false << false << nichtMehrDa;
        QTest::addRow("davor war kein Fenster")
            << true << true << false << false << true << false << false << keinesDavor;
        QTest::addRow("das davor kommt nicht nach vorn")
            << true << true << true << true << false << true << false << kamNicht;
        QTest::addRow("nichts zum Einfügen")
            << false << true << true << true << true << false << false << u"Noch kein Diktat vorhanden"_s;
    }
    void wohinUndWann()
    {
        QFETCH(bool, letzter);
        QFETCH(bool, eigenes);
        QFETCH(bool, vorher);
        QFETCH(bool, steht);
        QFETCH(bool, folgt);
        QFETCH(bool, aktiviert);
        QFETCH(bool, einfuegen);
        QFETCH(QString, hinweis);
        if (letzter)
            p.c->zustellung().stand().letztesPoliert = u"Zuletzt"_s;
        TestFensterfolge fenster;
        constexpr quint32 eigenesFenster = 7;
        constexpr quint32 davor = 11;
        fenster.eigenes = eigenes;
        fenster.aktiv = eigenes ? eigenesFenster : davor;
        if (vorher)
            fenster.vorher = davor;
        if (steht)
            fenster.stehend.insert(davor);
        fenster.folgt = folgt;
        MenueEinfuegen menue(p.c->zustellung(), fenster, p.uhr);

        menue.ausfuehren();
        // A second click while the window before is on its way asks for nothing more.
        menue.ausfuehren();
        QCOMPARE(fenster.aktiviert, aktiviert ? QList<quint32>{davor} : QList<quint32>{});
        if (!folgt) {
            QVERIFY(menue.wartet());
            p.uhr.vorspulen(MenueEinfuegen::aktivierFrist - 1ms);
            QVERIFY(menue.wartet());
            p.uhr.vorspulen(1ms);
        }
        // The field of a window brought back is looked at until it holds still (here at the second look).
        for (int blick = 0; blick < 10 && menue.wartet(); ++blick) {
            p.abarbeiten();
            p.uhr.vorspulen(MenueEinfuegen::ruhePause);
        }
        QVERIFY(!menue.wartet());
        p.abarbeiten();
        QTRY_COMPARE(eingefuegt(), einfuegen);
        if (hinweis.isEmpty())
            return;
        const auto gezeigt = OverlayFenster::shared().aktuellerHinweis();
        QVERIFY(gezeigt);
        QCOMPARE(gezeigt->text, hinweis);
        if (!letzter)
            return;
        // Nothing is lost: the text goes onto the clipboard for the user to paste himself.
        QVERIFY(gezeigt->aktion);
        QCOMPARE(gezeigt->aktion->titel, u"Text kopieren"_s);
        gezeigt->aktion->ausfuehren();
        QCOMPARE(text(p.ablage.inhalt()), u"Zuletzt"_s);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMenueEinfuegen)
#include "tst_MenueEinfuegen.moc"
