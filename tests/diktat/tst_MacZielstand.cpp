/*
 * Data-driven Qt tests for comparing an earlier snapshot of the focused field with a later one
 * that may be absent, first without and then with the text selection, and for the title
 * normalisation that hides unread counters. Qt Test runs each function ending in _data first and
 * then the slot of the same name once per row, which fetches its columns by name. Rows start from
 * a shared baseline and change a few members, so the row name tells which difference decides. A
 * row copies its values when it is added, which lets a block go on changing the same variable for
 * its next row.
 */
#include "TestMain.h"

#include "diktat/Fenstertitel.h"
#include "diktat/MacZielstand.h"

// Snapshots with plain numbers as element identities.
using Z = MacZielstand<int>;

namespace {

// The same readable field in window 10 of process 1.
Z feld()
{
    // The focus process equals the program's own here, so rows about a foreign panel only have to
    // change fokusPID. The active window stays unset; rows that need it set it themselves.
    Z z;
    z.pid = 1;
    z.fokus = 5;
    z.fenster = 10;
    z.fokusLesbar = true;
    z.fokusPID = 1;
    return z;
}

// Process 1 as the window system alone knows it (the accessibility bus off): the program and its
// active window.
Z nurProgramm(std::optional<quint32> fenster)
{
    // Focus, window and readability keep their defaults, so in rows built only from this helper
    // the active window is the one thing that can tell two snapshots apart.
    Z z;
    z.pid = 1;
    z.aktivesFenster = fenster;
    return z;
}

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, and the macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Z)
Q_DECLARE_METATYPE(std::optional<Z>)

class TestMacZielstand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The values of a row must follow the order of the columns: earlier snapshot, later snapshot,
    // expected answer.
    void passt_data()
    {
        QTest::addColumn<Z>("frueher");
        QTest::addColumn<std::optional<Z>>("jetzt");
        QTest::addColumn<bool>("erwartet");

        const Z f = feld();
        QTest::addRow("gleiches Feld") << f << std::optional<Z>(f) << true;
        // A missing later snapshot is no evidence of a change, so it passes. The exclusion of the
        // earlier one still wins over that, as the row with "jetzt nichts" shows.
        QTest::addRow("kein aktueller Stand") << f << std::optional<Z>() << true;
        {
            Z e = f;
            e.ausgeschlossen = true;
            QTest::addRow("frueher die eigene App") << e << std::optional<Z>(f) << false;
            QTest::addRow("frueher die eigene App, jetzt nichts") << e << std::optional<Z>() << false;
        }
        {
            Z c = f;
            c.ausgeschlossen = true;
            QTest::addRow("jetzt die eigene App") << f << std::optional<Z>(c) << false;
        }
        {
            Z c = f;
            // The focus process moves along with the program, so the focus stays inside the
            // program and this is not the panel case below.
            c.pid = 2;
            c.fokusPID = 2;
            QTest::addRow("anderer Prozess") << f << std::optional<Z>(c) << false;
        }
        {
            // A launcher held the focus at the start; now the session reports no focus at all.
            Z e = f;
            // Focus in process 77 while the program is 1, against a snapshot without system focus:
            // elements 900 and 6 and windows 901 and 11 differ, yet the two match. The following
            // row swaps the sides, so the rule must hold in both directions.
            e.fokusPID = 77;
            e.fokus = 900;
            e.fenster = 901;
            Z c = f;
            c.systemFokusFehlt = true;
            c.fokus = 6;
            c.fenster = 11;
            QTest::addRow("Panel frueher, jetzt kein Systemfokus") << e << std::optional<Z>(c) << true;
            QTest::addRow("Panel jetzt, frueher kein Systemfokus") << Z(c) << std::optional<Z>(e) << true;
            Z d = f;
            // Neither side lacks the system focus here, so the leniency above does not apply, and
            // the differing processes, elements and windows count.
            d.fokusPID = 78;
            QTest::addRow("zwei verschiedene Fokusprozesse") << e << std::optional<Z>(d) << false;
        }
        {
            Z c = f;
            c.fokus = 6;
            QTest::addRow("anderes lesbares Element") << f << std::optional<Z>(c) << false;
            // Element 6 against 5 counts only while both are readable. With one unreadable the
            // window decides: 10 against 10 passes, 11 in the next row does not.
            c.fokusLesbar = false;
            QTest::addRow("anderes Element, eines nicht lesbar") << f << std::optional<Z>(c) << true;
            c.fenster = 11;
            QTest::addRow("nicht lesbar, anderes Fenster") << f << std::optional<Z>(c) << false;
        }
        {
            Z c = f;
            // A window known on one side only is no contradiction.
            c.fenster.reset();
            QTest::addRow("Fenster fehlt jetzt") << f << std::optional<Z>(c) << true;
        }
        {
            // The window system's active window, also where the accessibility tree says nothing
            // (its bus off) or sees the same field (its cache behind).
            Z e = f;
            e.aktivesFenster = 0x1400007;
            Z c = e;
            QTest::addRow("gleiches aktives Fenster") << e << std::optional<Z>(c) << true;
            // The focused element and its window are still equal; the active window alone must
            // turn the answer to false.
            c.aktivesFenster = 0x1400012;
            QTest::addRow("anderes aktives Fenster desselben Programms") << e << std::optional<Z>(c) << false;
            QTest::addRow("ohne Bedienungshilfen: anderes Fenster")
                << nurProgramm(0x1400007) << std::optional<Z>(nurProgramm(0x1400012)) << false;
            QTest::addRow("aktives Fenster unbekannt")
                << nurProgramm(0x1400007) << std::optional<Z>(nurProgramm(std::nullopt)) << true;
            // Foreign focus on one side and no system focus on the other would match by the panel
            // rule, but two known, different active windows outweigh it.
            Z panel = e;
            panel.fokusPID = 77;
            Z ohneFokus = e;
            ohneFokus.aktivesFenster = 0x1400012;
            ohneFokus.systemFokusFehlt = true;
            QTest::addRow("anderes Fenster trotz Panel-Abkürzung") << panel << std::optional<Z>(ohneFokus) << false;
        }
        {
            Z e = f;
            e.browser = true;
            e.titel = QStringLiteral("Posteingang (3) – Mail");
            Z c = e;
            c.titel = QStringLiteral("Posteingang (12+) – Mail");
            QTest::addRow("Zaehler im Tab-Titel") << e << std::optional<Z>(c) << true;
            c.titel = QStringLiteral("  Posteingang   (99+)\t– Mail ");
            QTest::addRow("Leerraum im Tab-Titel") << e << std::optional<Z>(c) << true;
            // U+0663 is the Arabic-Indic digit three, so counters are not limited to ASCII digits.
            c.titel = QStringLiteral("Posteingang (\u0663) – Mail");
            QTest::addRow("Zaehler in anderer Schrift") << e << std::optional<Z>(c) << true;
            c.titel = QStringLiteral("Entwürfe – Mail");
            QTest::addRow("anderer Tab") << e << std::optional<Z>(c) << false;
            c.titel = QStringLiteral("posteingang (3) – mail");
            QTest::addRow("Gross- und Kleinschreibung zaehlt") << e << std::optional<Z>(c) << false;
            // Only the later snapshot loses the browser flag; one side without it is enough for
            // the titles to be ignored.
            c.browser = false;
            c.titel = QStringLiteral("Entwürfe – Mail");
            QTest::addRow("kein Browser: Titel egal") << e << std::optional<Z>(c) << true;
        }
    }

    void passt()
    {
        QFETCH(Z, frueher);
        QFETCH(std::optional<Z>, jetzt);
        QFETCH(bool, erwartet);
        QCOMPARE(frueher.passt(jetzt), erwartet);
    }

    // The selection only narrows the plain match: no row expects mitAuswahl without passt.
    void passtMitAuswahl_data()
    {
        QTest::addColumn<Z>("frueher");
        QTest::addColumn<std::optional<Z>>("jetzt");
        QTest::addColumn<bool>("passt");
        QTest::addColumn<bool>("mitAuswahl");

        Z f = feld();
        // Start 10 and length 5, fitting the five letters of the text.
        f.auswahl = TextBereich{10, 5};
        f.auswahlText = QStringLiteral("Hallo");
        QTest::addRow("unveraendert") << f << std::optional<Z>(f) << true << true;
        QTest::addRow("kein aktueller Stand") << f << std::optional<Z>() << true << true;
        {
            Z c = f;
            c.auswahl = TextBereich{11, 5};
            QTest::addRow("Auswahl verschoben") << f << std::optional<Z>(c) << true << false;
            // The text stays "Hallo" although the length is now 4, so the range has to be compared
            // by itself.
            c.auswahl = TextBereich{10, 4};
            QTest::addRow("Auswahl kuerzer") << f << std::optional<Z>(c) << true << false;
        }
        {
            Z c = f;
            c.auswahlText = QStringLiteral("Hallx");
            QTest::addRow("anderer Text") << f << std::optional<Z>(c) << true << false;
            // A part that was not read on one side is left out of the comparison: first the text,
            // then the range as well.
            c.auswahlText.reset();
            QTest::addRow("Text jetzt ungelesen") << f << std::optional<Z>(c) << true << true;
            c.auswahl.reset();
            QTest::addRow("Bereich jetzt ungelesen") << f << std::optional<Z>(c) << true << true;
        }
        {
            Z e = f;
            e.fokusPID = 77;
            Z c = f;
            c.systemFokusFehlt = true;
            // Range and text both differ, but they belong to whatever had the focus then, so under
            // the panel rule they must not count.
            c.auswahl = TextBereich{0, 0};
            c.auswahlText = QStringLiteral("anders");
            QTest::addRow("Panel-Abkuerzung") << e << std::optional<Z>(c) << true << true;
        }
        {
            Z c = f;
            // The selection is identical, yet another field fails both checks.
            c.fokus = 6;
            QTest::addRow("anderes Feld") << f << std::optional<Z>(c) << false << false;
        }
    }

    void passtMitAuswahl()
    {
        QFETCH(Z, frueher);
        QFETCH(std::optional<Z>, jetzt);
        QFETCH(bool, passt);
        QFETCH(bool, mitAuswahl);
        QCOMPARE(frueher.passt(jetzt), passt);
        QCOMPARE(frueher.passtMitAuswahl(jetzt), mitAuswahl);
    }

    void titelNormalisierung_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("gleichFuerHash");
        QTest::addColumn<bool>("gleichFuerVergleich");

        QTest::addRow("Zaehler") << QStringLiteral("Posteingang (3) – Mail")
                                 << QStringLiteral("Posteingang (12+) – Mail") << true << true;
        QTest::addRow("Leerraum") << QStringLiteral("A  B\n C") << QStringLiteral("A B C") << true << true;
        // The counter acts as a blank, not as nothing; otherwise the left title would read
        // "ChatGruppe".
        QTest::addRow("Zaehler mitten im Wort")
            << QStringLiteral("Chat(2)Gruppe") << QStringLiteral("Chat Gruppe") << true << true;
        QTest::addRow("kein Zaehler: Buchstaben")
            << QStringLiteral("Liste (a)") << QStringLiteral("Liste") << false << false;
        // A plus sign alone is no counter; at least one digit is needed.
        QTest::addRow("Zaehler ohne Ziffer")
            << QStringLiteral("Liste (+)") << QStringLiteral("Liste") << false << false;
        // A fraction such as "½" is a number character but no decimal digit.
        QTest::addRow("Bruch") << QStringLiteral("Rezept (\u00bd)") << QStringLiteral("Rezept") << false << true;
    }

    void titelNormalisierung()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, gleichFuerHash);
        QFETCH(bool, gleichFuerVergleich);
        // Only equality is checked, not a concrete hash or normalised text, so the normal form may
        // change as long as the same titles fall together.
        QCOMPARE(Fenstertitel::hash(a) == Fenstertitel::hash(b), gleichFuerHash);
        QCOMPARE(Fenstertitel::fuerVergleich(a) == Fenstertitel::fuerVergleich(b), gleichFuerVergleich);
    }
};

WORTFANG_TEST_MAIN(TestMacZielstand)
#include "tst_MacZielstand.moc"
