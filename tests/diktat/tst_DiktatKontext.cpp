/*
 * Checks what DiktatKontext::erfassen() notes about a given program: its ID, its category, a hash
 * of its window title, the origin line and the automation switch. Test doubles stand in for the
 * platform; they are installed once, and init() puts their answers back before each row. A test
 * stores its switches, calls the local erfassen() and then compares the returned context, in some
 * tests also the list of title reads kept by the accessibility double, so that a title read
 * without need fails as well.
 */
#include "StandardLeeren.h"
#include "TestAblage.h"
#include "TestBedienungshilfen.h"
#include "TestMain.h"
#include "TestTastatur.h"
#include "TestUhr.h"
#include "TestVordergrund.h"

#include "diktat/DiktatKontext.h"
#include "diktat/Fenstertitel.h"
#include "diktat/Zustellplattform.h"
#include "grund/UserDefaults.h"

using Kategorie = ModusAutomatik::Kategorie;

// QTest carries the cells of a data table as QVariant, so the column types used below are declared
// as meta types.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(Kategorie)
Q_DECLARE_METATYPE(QList<bool>)

class TestDiktatKontext : public QObject {
    Q_OBJECT

    TestUhr m_uhr;
    TestAblage m_ablage;
    TestTastatur m_tastatur;
    TestVordergrund m_vorne;
    TestBedienungshilfen m_hilfen;
    // Empty until a capture has run to its end; erfassen() tells by this whether it finished.
    std::optional<DiktatKontext> m_kontext;

    QCoro::Task<> laufen(std::optional<MacZielApp> app) { m_kontext = co_await DiktatKontext::erfassen(app); }
    DiktatKontext erfassen(std::optional<MacZielApp> app)
    {
        // Without the reset, a capture that does not finish would return the context of the one
        // before. laufen() is not awaited, so the capture has to complete within the call.
        m_kontext.reset();
        laufen(std::move(app));
        // A failing QVERIFY returns without a value, which this function cannot do. Inside the
        // lambda it records the failure, and the empty context below lets the caller go on.
        [&] { QVERIFY(m_kontext); }();
        return m_kontext.value_or(DiktatKontext{});
    }
    static void setzen(const char* schluessel, bool wert)
    {
        UserDefaults::standard().set(QString::fromLatin1(schluessel), wert);
    }

private Q_SLOTS:
    // The platform gets pointers to the members, so these have to live as long as captures are
    // made.
    void initTestCase() { Zustellplattform::setzen({&m_ablage, &m_tastatur, &m_vorne, &m_hilfen, &m_uhr}); }

    void init()
    {
        standardLeeren();
        m_hilfen.recht = true;
        m_hilfen.passwortfeld = false;
        m_hilfen.titel = QStringLiteral("  Posteingang (3) – Thunderbird \n");
        m_hilfen.titelGelesen.clear();
    }

    void herkunftUndTitel_data()
    {
        QTest::addColumn<bool>("mitschrift");
        QTest::addColumn<bool>("herkunft");
        QTest::addColumn<bool>("browserTabs");
        QTest::addColumn<QString>("appID");
        QTest::addColumn<bool>("recht");
        QTest::addColumn<bool>("passwort");
        // One entry per title read, true for the short limit and false for the long one; an empty
        // list means the title must not be read at all.
        QTest::addColumn<QList<bool>>("gelesen");
        QTest::addColumn<std::optional<QString>>("erwarteteHerkunft");

        const auto keine = std::optional<QString>();
        // The program's name "  Thunderbird\n" and the title from init() both lose their outer
        // white space before they are joined; the counter "(3)" stays in the origin line.
        const auto mitTitel = std::optional<QString>(QStringLiteral("Thunderbird — Posteingang (3) – Thunderbird"));
        const auto nurName = std::optional<QString>(QStringLiteral("Thunderbird"));
        const QString mail = QStringLiteral("org.mozilla.Thunderbird");
        const QString browser = QStringLiteral("firefox");

        QTest::addRow("Herkunft an: langes Limit")
            << true << true << false << mail << true << false << QList<bool>{false} << mitTitel;
        QTest::addRow("Mitschrift aus") << false << true << false << mail << true << false << QList<bool>{} << keine;
        QTest::addRow("Herkunftszeile aus")
            << true << false << false << mail << true << false << QList<bool>{} << keine;
        QTest::addRow("kein Recht: nur der Name")
            << true << true << false << mail << false << false << QList<bool>{} << nurName;
        QTest::addRow("Passwortfeld: nur der Name")
            << true << true << false << mail << true << true << QList<bool>{} << nurName;
        QTest::addRow("Browser-Tab: kurzes Limit")
            << false << false << true << browser << true << false << QList<bool>{true} << keine;
        QTest::addRow("Tab-Erkennung, kein Browser")
            << false << false << true << mail << true << false << QList<bool>{} << keine;
    }

    void herkunftUndTitel()
    {
        QFETCH(bool, mitschrift);
        QFETCH(bool, herkunft);
        QFETCH(bool, browserTabs);
        QFETCH(QString, appID);
        QFETCH(bool, recht);
        QFETCH(bool, passwort);
        // The transcript switches are "...Aus" keys: on only when stored as false.
        if (mitschrift)
            setzen("mitschriftAus", false);
        if (herkunft)
            setzen("mitschriftHerkunftAus", false);
        setzen("modusAutomatikBrowser", browserTabs);
        m_hilfen.recht = recht;
        m_hilfen.passwortfeld = passwort;

        const DiktatKontext k = erfassen(MacZielApp::aus(100, appID, QStringLiteral("  Thunderbird\n")));
        QTEST(m_hilfen.titelGelesen, "gelesen");
        QTEST(k.herkunft, "erwarteteHerkunft");
        QCOMPARE(k.bundleID, std::optional<QString>(appID));
        QVERIFY(k.automatikAn);
        // A hash belongs to a title that was read, whichever of the two limits applied; without a
        // read there is none.
        QCOMPARE(k.titelHash.has_value(), !m_hilfen.titelGelesen.isEmpty());
    }

    void titelHashUeberstehtZaehler()
    {
        setzen("modusAutomatikBrowser", true);
        const MacZielApp browser =
            MacZielApp::aus(100, QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"));
        m_hilfen.titel = QStringLiteral("Posteingang (3) – Mail");
        const DiktatKontext a = erfassen(browser);
        // Another count, a plus sign and a second blank: none of them may change the hash, or a
        // new mail would look like another tab.
        m_hilfen.titel = QStringLiteral("Posteingang  (12+) – Mail");
        const DiktatKontext b = erfassen(browser);
        m_hilfen.titel = QStringLiteral("Entwürfe – Mail");
        const DiktatKontext c = erfassen(browser);
        QVERIFY(a.titelHash);
        QCOMPARE(a.titelHash, b.titelHash);
        QVERIFY(a.titelHash != c.titelHash);
        // The whole contexts are equal although the titles differ, as no origin line is built
        // while the transcript switches are off.
        QCOMPARE(a, b);
    }

    void ohneProgramm()
    {
        // Both switches are on, so it is the missing program alone that leaves the origin line
        // empty.
        setzen("mitschriftAus", false);
        setzen("mitschriftHerkunftAus", false);
        const DiktatKontext k = erfassen(std::nullopt);
        QCOMPARE(k, (DiktatKontext{std::nullopt, Kategorie::sonst, std::nullopt, std::nullopt, true}));
        QVERIFY(m_hilfen.titelGelesen.isEmpty());
    }

    void kategorieUndAutomatik_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<bool>("automatikAus");
        QTest::addColumn<Kategorie>("kategorie");
        QTest::addRow("Mailprogramm") << QStringLiteral("org.mozilla.Thunderbird") << false << Kategorie::mail;
        QTest::addRow("Editor") << QStringLiteral("org.example.editor") << false << Kategorie::sonst;
        // The switch turns off the automation, not the sorting: the category is still found.
        QTest::addRow("Automatik aus") << QStringLiteral("org.mozilla.Thunderbird") << true << Kategorie::mail;
    }

    void kategorieUndAutomatik()
    {
        QFETCH(QString, appID);
        QFETCH(bool, automatikAus);
        setzen("modusAutomatikAus", automatikAus);
        const DiktatKontext k = erfassen(MacZielApp::aus(7, appID, std::nullopt));
        QTEST(k.kategorie, "kategorie");
        QCOMPARE(k.automatikAn, !automatikAus);
        QVERIFY(!k.herkunft);
    }
};

WORTFANG_TEST_MAIN(TestDiktatKontext)
#include "tst_DiktatKontext.moc"
