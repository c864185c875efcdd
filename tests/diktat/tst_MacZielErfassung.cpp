/*
 * Checks how a snapshot of the focused element, its window, title, selection and nearby text is
 * assembled from an accessibility source. Most tests start from the field built by
 * einfachesFeld(), change a few answers of the scripted source, capture once with a stated
 * purpose, and compare the snapshot. The source also logs what it was asked, because several rules
 * are about not reading: no permission, secure input or our own program in front must end the
 * capture before any element is queried. The purpose then decides how much of the selection and
 * text is fetched.
 */
#include "TestMain.h"

#include "diktat/MacZielstand.h"

#include <QHash>
#include <QSet>

using Z = MacZielstand<int>;

namespace {

// A scripted accessibility tree: elements are numbers, each with its process, window, readability
// and text. Counts every read, so a test can tell that nothing was asked.
class SkriptQuelle final : public MacZielQuelle<int> {
public:
    // The target's process and our own differ by default. Making them equal puts our own program
    // in front.
    qint32 ziel = 100;
    qint32 eigene = 1;
    std::optional<QString> kennung;
    bool istBrowser = false;
    bool recht = true;
    bool sicher = false;
    // An empty optional means that the source has no answer, which is different from any element
    // number.
    std::optional<int> system;
    std::optional<int> appFokusElement;
    std::optional<int> appFensterElement;
    // A missing key is a scripted failure: the lookup answers nullopt. Leaving element 50 out of
    // this table, for example, gives a focused element whose process is unknown.
    QHash<int, qint32> prozesse;
    QHash<int, int> fensterDerElemente;
    QSet<int> lesbare;
    QHash<int, QString> titelDerFenster;
    QHash<int, TextBereich> auswahlen;
    QHash<int, QString> texte;
    // Holds process ids, not element numbers.
    QSet<qint32> panels;
    // Returns more than asked for, as a faulty program might.
    bool zuLangeTexte = false;

    // Counts questions about elements, windows and panels. The plain facts about the target, the
    // permission and secure input are left out, because a capture has to ask for those before it
    // can decide to stop.
    int lesungen = 0;
    QList<TextBereich> textFragen;

    qint32 pid() const override { return ziel; }
    std::optional<QString> bundleID() const override { return kennung; }
    bool browser() const override { return istBrowser; }
    qint32 eigenePid() const override { return eigene; }
    bool vertraut() override { return recht; }
    bool sichereEingabe() override { return sicher; }

    std::optional<int> systemFokus() override { return zaehlen(system); }
    std::optional<qint32> prozessVon(const int& e) override
    {
        ++lesungen;
        // value() alone would return 0 for an unknown element, which would look like a real
        // process id.
        if (!prozesse.contains(e))
            return std::nullopt;
        return prozesse.value(e);
    }
    std::optional<int> appFokus() override { return zaehlen(appFokusElement); }
    std::optional<int> appFenster() override { return zaehlen(appFensterElement); }
    std::optional<int> fensterVon(const int& e) override
    {
        ++lesungen;
        if (!fensterDerElemente.contains(e))
            return std::nullopt;
        return fensterDerElemente.value(e);
    }
    bool lesbar(const int& e) override
    {
        ++lesungen;
        return lesbare.contains(e);
    }
    std::optional<QString> titel(const int& f) override
    {
        ++lesungen;
        if (!titelDerFenster.contains(f))
            return std::nullopt;
        return titelDerFenster.value(f);
    }
    std::optional<TextBereich> auswahl(const int& e) override
    {
        ++lesungen;
        if (!auswahlen.contains(e))
            return std::nullopt;
        return auswahlen.value(e);
    }
    std::optional<QString> text(const int& e, TextBereich b) override
    {
        ++lesungen;
        // Logged before the lookup, so even a request that gets no answer shows that text was
        // asked for.
        textFragen.append(b);
        if (!texte.contains(e))
            return std::nullopt;
        // Positions and lengths are UTF-16 units, as in QString. mid() shortens a range that runs
        // past the end of the text.
        const QString t = texte.value(e).mid(b.ort, b.laenge);
        return zuLangeTexte ? t + QStringLiteral("x") : t;
    }
    bool istPanel(qint32 p) override
    {
        ++lesungen;
        return panels.contains(p);
    }

private:
    // Counts the question even when the answer is empty, since asking is what the tests want to
    // rule out.
    std::optional<int> zaehlen(std::optional<int> wert)
    {
        ++lesungen;
        return wert;
    }
};

// Element 5, a readable field of the target in window 10; the session focus lies on it.
SkriptQuelle einfachesFeld()
{
    SkriptQuelle q;
    // The session focus and the program's own focus name the same element, so a test can remove or
    // redirect one and see whether the other takes over.
    q.system = 5;
    q.appFokusElement = 5;
    q.appFensterElement = 10;
    q.prozesse = {{5, 100}};
    q.fensterDerElemente = {{5, 10}};
    q.lesbare = {5};
    q.texte = {{5, QStringLiteral("Hallo Welt")}};
    // Length 0 means a caret, here behind the tenth and last unit of "Hallo Welt".
    q.auswahlen = {{5, TextBereich{10, 0}}};
    return q;
}

} // namespace

// Needed for the data columns below. qint32 is int in Qt, so the declaration for
// std::optional<int> also serves the process id column.
Q_DECLARE_METATYPE(MacZielLesezweck)
Q_DECLARE_METATYPE(TextBereich)
Q_DECLARE_METATYPE(std::optional<TextBereich>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestMacZielErfassung : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ohneRechtOderMitSichererEingabeWirdNichtsGefragt_data()
    {
        QTest::addColumn<bool>("recht");
        QTest::addColumn<bool>("sicher");
        QTest::addColumn<qint32>("eigene");
        QTest::addColumn<bool>("ausgeschlossen");
        QTest::addRow("kein Recht") << false << false << qint32(1) << false;
        QTest::addRow("sichere Eingabe") << true << true << qint32(1) << false;
        // Exclusion follows from comparing the two process ids, so it is reported even when the
        // permission is missing.
        QTest::addRow("kein Recht, eigene App vorne") << false << false << qint32(100) << true;
    }

    void ohneRechtOderMitSichererEingabeWirdNichtsGefragt()
    {
        QFETCH(bool, recht);
        QFETCH(bool, sicher);
        QFETCH(qint32, eigene);
        QFETCH(bool, ausgeschlossen);
        SkriptQuelle q = einfachesFeld();
        q.recht = recht;
        q.sicher = sicher;
        q.eigene = eigene;
        // The browser flag comes from the target description and must reach the snapshot without a
        // counted read.
        q.istBrowser = true;
        // Editing is the purpose that fetches selected text, so the early stop is tested where
        // there would be something to read.
        const Z s = Z::erfassen(q, MacZielLesezweck::bearbeitung);
        QCOMPARE(q.lesungen, 0);
        // Comparing the whole snapshot makes the test fail if any field beyond these three is
        // filled.
        Z minimal;
        minimal.pid = 100;
        minimal.browser = true;
        minimal.ausgeschlossen = ausgeschlossen;
        QCOMPARE(s, minimal);
    }

    void eigeneAppWirdAusgeschlossen()
    {
        SkriptQuelle q = einfachesFeld();
        // Same process id as the target, so the capture ends without a single read.
        q.eigene = 100;
        Z s = Z::erfassen(q, MacZielLesezweck::diktatStart);
        QVERIFY(s.ausgeschlossen);
        QCOMPARE(q.lesungen, 0);

        // The focus lies in one of our own windows while another program is in front.
        SkriptQuelle r = einfachesFeld();
        // Process 1 is our own, while the target stays 100. This only shows after the focused
        // element's process has been read, so the test does not demand zero reads but that no text
        // was requested and no focus kept.
        r.prozesse = {{5, 1}};
        s = Z::erfassen(r, MacZielLesezweck::diktatStart);
        QVERIFY(s.ausgeschlossen);
        QVERIFY(!s.fokus);
        QVERIFY(!s.kontextVorCursor);
        QVERIFY(r.textFragen.isEmpty());
    }

    void fokusWahl_data()
    {
        // The number selects the case in fokusWahl(), so rows and cases must be changed together.
        // 0 has no case and leaves the prepared source as it is.
        QTest::addColumn<int>("fall");
        QTest::addColumn<std::optional<int>>("fokus");
        QTest::addColumn<std::optional<int>>("fenster");
        QTest::addColumn<std::optional<qint32>>("fokusPID");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("systemFokusFehlt");
        QTest::addColumn<std::optional<QString>>("titel");

        const auto titel = std::optional<QString>(QStringLiteral("Posteingang"));
        QTest::addRow("Fokus im Ziel") << 0 << std::optional<int>(5) << std::optional<int>(10)
                                       << std::optional<qint32>(100) << true << false << titel;
        // A panel of another process takes over focus, window and process id. The browser flag and
        // the title describe the target, so they are dropped, although window 60 has the title
        // "Suche".
        QTest::addRow("Panel hat den Fokus") << 1 << std::optional<int>(50) << std::optional<int>(60)
                                             << std::optional<qint32>(77) << false << false << std::optional<QString>();
        // The same foreign focus, but process 77 is not a panel: the capture falls back to the
        // target's own focused element.
        QTest::addRow("fremder Fokus ohne Panel") << 2 << std::optional<int>(5) << std::optional<int>(10)
                                                  << std::optional<qint32>(100) << true << false << titel;
        QTest::addRow("kein Systemfokus") << 3 << std::optional<int>(5) << std::optional<int>(10)
                                          << std::optional<qint32>(100) << true << true << titel;
        // With an unknown process the element is kept and attributed to the target, 100. The
        // window is then the target's window 10, not the element's own window 60.
        QTest::addRow("Systemfokus ohne Prozess") << 4 << std::optional<int>(50) << std::optional<int>(10)
                                                  << std::optional<qint32>(100) << true << false << titel;
        // The program's window has priority. The element's own window is used only when the
        // program reports none.
        QTest::addRow("kein Fenster der App: Fenster des Elements")
            << 5 << std::optional<int>(5) << std::optional<int>(11) << std::optional<qint32>(100) << true << false
            << std::optional<QString>(QStringLiteral("Entwurf"));
        // Window and title are still captured without a focus, but there is no process id to
        // report.
        QTest::addRow("gar kein Fokus") << 6 << std::optional<int>() << std::optional<int>(10)
                                        << std::optional<qint32>() << true << true << titel;
        // A title of nothing but whitespace counts as no title.
        QTest::addRow("Titel nur Leerraum") << 7 << std::optional<int>(5) << std::optional<int>(10)
                                            << std::optional<qint32>(100) << true << false << std::optional<QString>();
    }

    void fokusWahl()
    {
        QFETCH(int, fall);
        SkriptQuelle q = einfachesFeld();
        q.istBrowser = true;
        // Each window has its own title, so picking the wrong window also shows up in the title.
        q.titelDerFenster = {
            {10, QStringLiteral("Posteingang")}, {11, QStringLiteral("Entwurf")}, {60, QStringLiteral("Suche")}};
        // Element 50 is fully described in each case except for its process, which is what the
        // cases vary.
        q.fensterDerElemente.insert(50, 60);
        q.lesbare.insert(50);
        switch (fall) {
        case 1:
            q.system = 50;
            q.prozesse.insert(50, 77);
            q.panels = {77};
            break;
        case 2:
            q.system = 50;
            q.prozesse.insert(50, 77);
            break;
        case 3:
            q.system.reset();
            break;
        case 4:
            q.system = 50;
            break;
        case 5:
            q.appFensterElement.reset();
            // Replaces the entry for window 10, so the result 11 can only come from the element.
            q.fensterDerElemente.insert(5, 11);
            break;
        case 6:
            q.system.reset();
            q.appFokusElement.reset();
            break;
        case 7:
            q.titelDerFenster.insert(10, QStringLiteral("  \t "));
            break;
        }
        const Z s = Z::erfassen(q, MacZielLesezweck::identitaet);
        QTEST(s.fokus, "fokus");
        QTEST(s.fenster, "fenster");
        QTEST(s.fokusPID, "fokusPID");
        QTEST(s.browser, "browser");
        QTEST(s.systemFokusFehlt, "systemFokusFehlt");
        QTEST(s.titel, "titel");
        // Both candidates, 5 and 50, are readable here, so the flag must be set exactly when a
        // focus was found.
        QCOMPARE(s.fokusLesbar, s.fokus.has_value());
        // The source does offer text and a selection for element 5. A capture for identity alone
        // must leave both untouched.
        QVERIFY(q.textFragen.isEmpty());
        QVERIFY(!s.auswahl);
    }

    void textLesen_data()
    {
        QTest::addColumn<MacZielLesezweck>("zweck");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TextBereich>("auswahl");
        QTest::addColumn<std::optional<QString>>("kennung");
        QTest::addColumn<bool>("lesbar");
        QTest::addColumn<std::optional<TextBereich>>("erwarteteAuswahl");
        QTest::addColumn<std::optional<QString>>("kontext");
        QTest::addColumn<std::optional<QString>>("auswahlText");

        // 75 units long. With the caret at 75 and a limit of 64, the context starts at 75 - 64 =
        // 11 and holds 59 times "a" followed by "bcdef".
        const QString lang = QString(70, u'a') + QStringLiteral("bcdef");
        const auto keins = std::optional<QString>();
        const auto b = [](qint64 o, qint64 l) { return TextBereich{o, l}; };
        const auto ob = [](qint64 o, qint64 l) { return std::optional<TextBereich>(TextBereich{o, l}); };
        const auto t = [](const QString& s) { return std::optional<QString>(s); };

        // The context is present but empty: nothing stands before the caret. That differs from no
        // context at all, which means that none was captured.
        QTest::addRow("Caret am Anfang") << MacZielLesezweck::diktatStart << QStringLiteral("Hallo") << b(0, 0) << keins
                                         << true << ob(0, 0) << t(QString()) << keins;
        QTest::addRow("Caret nach kurzem Text")
            << MacZielLesezweck::diktatStart << QStringLiteral("Hallo Welt") << b(5, 0) << keins << true << ob(5, 0)
            << t(QStringLiteral("Hallo")) << keins;
        QTest::addRow("hoechstens 64 Einheiten") << MacZielLesezweck::diktatStart << lang << b(75, 0) << keins << true
                                                 << ob(75, 0) << t(lang.mid(11, 64)) << keins;
        // An emoji is two UTF-16 units; the caret stands behind it.
        QTest::addRow("Emoji vor dem Caret")
            << MacZielLesezweck::diktatStart << QStringLiteral("ja \U0001F600") << b(5, 0) << keins << true << ob(5, 0)
            << t(QStringLiteral("ja \U0001F600")) << keins;
        // A real selection is no caret, so there is no context before it. Its range is kept, but
        // its text is fetched only for editing.
        QTest::addRow("Auswahl beim Diktatstart") << MacZielLesezweck::diktatStart << QStringLiteral("Hallo Welt")
                                                  << b(0, 5) << keins << true << ob(0, 5) << keins << keins;
        // The longer identifier, with a suffix after the one used for editing below, is treated as
        // a terminal too. At dictation start neither range nor context is taken from a terminal.
        QTest::addRow("Terminal beim Diktatstart") << MacZielLesezweck::diktatStart << QStringLiteral("$ ls") << b(4, 0)
                                                   << t(QStringLiteral("com.googlecode.iterm2.nightly")) << true
                                                   << std::optional<TextBereich>() << keins << keins;
        QTest::addRow("Linux-Terminal beim Diktatstart")
            << MacZielLesezweck::diktatStart << QStringLiteral("$ ls") << b(4, 0)
            << t(QStringLiteral("org.gnome.Terminal")) << true << std::optional<TextBereich>() << keins << keins;
        // Editing does read a terminal: two units from position 2 of "$ ls -la" give "ls".
        QTest::addRow("Terminal beim Bearbeiten")
            << MacZielLesezweck::bearbeitung << QStringLiteral("$ ls -la") << b(2, 2)
            << t(QStringLiteral("com.googlecode.iterm2")) << true << ob(2, 2) << keins << t(QStringLiteral("ls"));
        // Modelled as an element that is not readable. The source would hand out a range and text,
        // but the snapshot must contain neither.
        QTest::addRow("Passwortfeld") << MacZielLesezweck::bearbeitung << QStringLiteral("geheim") << b(0, 6) << keins
                                      << false << std::optional<TextBereich>() << keins << keins;
        QTest::addRow("Auswahl von 8000") << MacZielLesezweck::bearbeitung << QString(8000, u'x') << b(0, 8000) << keins
                                          << true << ob(0, 8000) << keins << t(QString(8000, u'x'));
        // 8000 units is the longest selection whose text is taken. One more and the text is left
        // out entirely rather than cut, while the range is still reported.
        QTest::addRow("Auswahl von 8001") << MacZielLesezweck::bearbeitung << QString(8001, u'x') << b(0, 8001) << keins
                                          << true << ob(0, 8001) << keins << keins;
        // An empty selection yields no selected text, and context before the caret belongs to
        // dictation start only.
        QTest::addRow("Caret beim Bearbeiten") << MacZielLesezweck::bearbeitung << QStringLiteral("Hallo") << b(3, 0)
                                               << keins << true << ob(3, 0) << keins << keins;
        QTest::addRow("nur Identitaet") << MacZielLesezweck::identitaet << QStringLiteral("Hallo") << b(3, 0) << keins
                                        << true << std::optional<TextBereich>() << keins << keins;
        // A negative start makes the range invalid, so it is discarded and no context can be
        // derived from it.
        QTest::addRow("ungueltiger Bereich") << MacZielLesezweck::diktatStart << QStringLiteral("Hallo") << b(-1, 0)
                                             << keins << true << std::optional<TextBereich>() << keins << keins;
    }

    void textLesen()
    {
        QFETCH(MacZielLesezweck, zweck);
        QFETCH(QString, text);
        QFETCH(TextBereich, auswahl);
        QFETCH(std::optional<QString>, kennung);
        QFETCH(bool, lesbar);
        SkriptQuelle q = einfachesFeld();
        q.kennung = kennung;
        // Both tables are replaced rather than extended, so nothing of the prepared text or caret
        // remains.
        q.texte = {{5, text}};
        q.auswahlen = {{5, auswahl}};
        if (!lesbar)
            q.lesbare.clear();
        const Z s = Z::erfassen(q, zweck);
        QCOMPARE(s.fokusLesbar, lesbar);
        QTEST(s.auswahl, "erwarteteAuswahl");
        QTEST(s.kontextVorCursor, "kontext");
        QTEST(s.auswahlText, "auswahlText");
    }

    void zuLangerTextZaehltNicht()
    {
        SkriptQuelle q = einfachesFeld();
        // The caret is at 10, so ten units are wanted and eleven come back. Such an answer is
        // dropped, not shortened. The selection comes from a separate question and stays valid.
        q.zuLangeTexte = true;
        Z s = Z::erfassen(q, MacZielLesezweck::diktatStart);
        QCOMPARE(s.auswahl, std::optional<TextBereich>(TextBereich{10, 0}));
        QVERIFY(!s.kontextVorCursor);
    }

    void panelFokusLiestAuchImTerminal()
    {
        // A launcher over a terminal: its field is read even at dictation start.
        SkriptQuelle q = einfachesFeld();
        // The terminal identifier belongs to the target, process 100, while the focus lies in
        // panel process 77. The restriction for terminals must therefore not apply to the panel's
        // field.
        q.kennung = QStringLiteral("org.kde.konsole");
        q.system = 50;
        q.prozesse.insert(50, 77);
        q.panels = {77};
        q.lesbare.insert(50);
        q.texte.insert(50, QStringLiteral("firef"));
        q.auswahlen.insert(50, TextBereich{5, 0});
        const Z s = Z::erfassen(q, MacZielLesezweck::diktatStart);
        QCOMPARE(s.fokus, std::optional<int>(50));
        // The caret at 5 stands behind all five units, so the whole text is the context.
        QCOMPARE(s.kontextVorCursor, std::optional<QString>(QStringLiteral("firef")));
    }
};

WORTFANG_TEST_MAIN(TestMacZielErfassung)
#include "tst_MacZielErfassung.moc"
