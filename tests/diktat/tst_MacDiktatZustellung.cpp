/*
 * Sends hand-built packets through the controller's two delivery coroutines and checks what
 * reaches the clipboard, which keys go out, what the history holds and what state is left for the
 * next delivery. A test builds a packet with paket(), starts it with zustellen(), and
 * fertigLaufen() moves real and test time forward until the coroutine has stored its result. The
 * clipboard, keyboard and accessibility doubles in the shared fixture record or steer each step.
 * The text joining rules are also called directly, without a controller. Because the history is
 * shared by the whole process, and later deliveries depend on earlier ones, each row starts from a
 * fresh fixture and an empty history.
 */
#include "AblageInhalte.h"
#include "DiktatPruefstand.h"
#include "TestMain.h"
#include "ZustellDiktat.h"

#include "diktat/Anschlussregel.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zwischenablage.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/Mitschrift.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

using Ziel = MacDiktatController::Ziel;
using Paket = MacDiktatController::Zustellpaket;
using Rolle = MailStuecke::Rolle;

namespace {

// A readable field of process 100 in window `fenster`.
Ziel feld(const QString& fenster = QStringLiteral("/fenster"))
{
    // Selection and text before the caret stay unset. Joining to an earlier text then has to rest
    // on the last paste and its window, which is what most delivery tests here start from.
    Ziel z;
    z.pid = 100;
    z.fokus = MacAXIdentitaet{QStringLiteral(":1.7"), QStringLiteral("/feld")};
    z.fenster = MacAXIdentitaet{QStringLiteral(":1.7"), fenster};
    z.fokusLesbar = true;
    z.fokusPID = 100;
    return z;
}

} // namespace

Q_DECLARE_METATYPE(std::optional<Rolle>)

// The bodies of the two delivery callbacks on the real text insertion with the platform doubles;
// and the leading-blank rule on its own.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMacDiktatZustellung : public QObject {
    Q_OBJECT

    DiktatPruefstand p;
    // Empty while a delivery is under way, then the value its coroutine returned. A delivery that
    // does not finish in time leaves it empty, so a comparison with true or false fails instead of
    // passing on an old result.
    std::optional<bool> m_ergebnis;
    QTemporaryDir m_mitschriften;

    // The packet is taken by value so that the coroutine frame owns it across suspensions. Callers
    // drop the returned task: a QCoro task starts at once and runs on without its handle, and its
    // end shows in m_ergebnis.
    QCoro::Task<> laufen(Paket paket) { m_ergebnis = co_await p.c->zustellen(std::move(paket)); }
    QCoro::Task<> bearbeitenLaufen(MacDiktatController::Bearbeitungspaket paket)
    {
        m_ergebnis = co_await p.c->bearbeitungZustellen(std::move(paket));
    }
    // Runs one delivery to its end: real time for the clipboard worker, test time for the pauses.
    std::optional<bool> zustellen(const Paket& paket)
    {
        // Both resets come before the start, because the coroutine begins running inside the call.
        // A later reset could wipe its result or its first clipboard write.
        m_ergebnis.reset();
        p.ablage.protokollLeeren();
        laufen(paket);
        fertigLaufen();
        return m_ergebnis;
    }
    void fertigLaufen() { fertigLaufenMit(m_ergebnis); }
    void fertigLaufenMit(const std::optional<bool>& ergebnis)
    {
        // Each turn gives 1 ms of real time to the event loop and worker, and 10 ms to the test
        // clock, so 500 turns cover 5 s of test time. The result is passed by reference so that
        // the loop sees the coroutine's write. On a timeout it simply returns with the result
        // still empty.
        for (int i = 0; i < 500 && !ergebnis; ++i) {
            QTest::qWait(1);
            p.uhr.vorspulen(10ms);
        }
    }
    QString eingefuegt() const
    {
        // The first write since the log was cleared is the delivered text. Later ones may put the
        // user's former content back. With nothing written the result is a null string.
        const QList<AblageElement> geschrieben = p.ablage.geschrieben();
        return geschrieben.isEmpty() ? QString() : text(geschrieben.first());
    }
    static Paket paket(const QString& poliert, DictationMode modus = DictationMode::message,
                       std::optional<Rolle> rolle = std::nullopt, const QString& roh = QString())
    {
        // An empty roh stands for "same as the polished text". A test that needs a blank raw text
        // must therefore pass whitespace, as the row " \n " does. The title hash 7 and the target
        // are the same in each packet, so two packets in a row count as the same window unless a
        // test changes them.
        Paket p;
        p.roh = roh.isEmpty() ? poliert : roh;
        p.poliert = poliert;
        p.motorLabel = QStringLiteral("Apple");
        p.modus = modus;
        p.endzeit = QDateTime::currentDateTime();
        p.kontext = DiktatKontext{QStringLiteral("org.mozilla.thunderbird"), ModusAutomatik::Kategorie::mail, 7,
                                  QStringLiteral("Thunderbird — Entwurf"), true};
        p.herkunft = QStringLiteral("Thunderbird — Entwurf");
        p.rolle = rolle;
        p.ziel = feld();
        p.sprache = QStringLiteral("de-DE");
        return p;
    }
    // Hands on a reference, not a copy: take entries from it after the delivery under test, and do
    // not hold them across another one.
    static const QList<MacVerlaufEintrag>& verlauf() { return MacVerlaufStore::shared().eintraege(); }

private Q_SLOTS:
    void initTestCase() { p.plattformSetzen(); }
    void init()
    {
        p.neu();
        // The clipboard double acts as a target that fetches at once, so a delivery can finish
        // without abholen(). Tests about a waiting paste switch this off again.
        p.ablage.setSofortAbgeholt(true);
        p.hilfen.ziel = feld();
        p.tastatur.gelingt = true;
        // The store outlives the controller, so entries of an earlier row would otherwise count in
        // the size checks.
        MacVerlaufStore::shared().setEintraege({});
    }
    void cleanup()
    {
        // Pauses still pending on the test clock get to run out while the controller exists.
        p.uhr.vorspulen(5s);
        p.c.reset();
    }

    // ---- Leading blank ----

    void anschliessen_data()
    {
        // A blank is added when the text before ends in a word, a closing quote or an emoji, and
        // the new text starts like a word. An opening sign or whitespace before, or punctuation at
        // the front of the new text, suppresses it.
        QTest::addColumn<QString>("vorher");
        QTest::addColumn<QString>("neu");
        QTest::addColumn<QString>("ergebnis");
        QTest::addRow("nichts davor") << ""
                                      << "Hallo"
                                      << "Hallo";
        QTest::addRow("nach einem Wort") << "Wort"
                                         << "Hallo"
                                         << " Hallo";
        QTest::addRow("nach einem Blank") << "Wort "
                                          << "Hallo"
                                          << "Hallo";
        QTest::addRow("nach einem Zeilenumbruch") << "Wort\n"
                                                  << "Hallo"
                                                  << "Hallo";
        // The no-break space counts as whitespace too, so a test for the plain blank alone would
        // not be enough.
        QTest::addRow("nach geschütztem Leerzeichen") << "Wort\u00a0"
                                                      << "Hallo"
                                                      << "Hallo";
        QTest::addRow("nach Klammer auf") << "("
                                          << "Hallo"
                                          << "Hallo";
        QTest::addRow("nach Anführung unten") << "„"
                                              << "Hallo"
                                              << "Hallo";
        QTest::addRow("nach @") << "mail@"
                                << "Hallo"
                                << "Hallo";
        QTest::addRow("Komma vorn") << "Wort"
                                    << ", und"
                                    << ", und";
        QTest::addRow("Punkt vorn") << "Wort"
                                    << ". Ende"
                                    << ". Ende";
        QTest::addRow("Klammer zu vorn") << "Wort"
                                         << ")"
                                         << ")";
        QTest::addRow("Text mit Blank vorn") << "Wort"
                                             << " Hallo"
                                             << " Hallo";
        // An empty text must stay empty. Otherwise a dictation of nothing would put a lone blank
        // into the field.
        QTest::addRow("leerer Text") << "Wort"
                                     << ""
                                     << "";
        QTest::addRow("schließendes Anführungszeichen") << "sagte „ja“"
                                                        << "Dann"
                                                        << " Dann";
        // The straight quote looks the same on both sides, so the character before it decides:
        // after a blank it opens, and the new text follows directly.
        QTest::addRow("öffnendes Anführungszeichen nach Blank") << "sagte \""
                                                                << "Ja"
                                                                << "Ja";
        // The same character U+201C closes the quotation in „ja“ above, where a blank follows, but
        // opens one here, where nothing stands before it. The sign alone does not settle the case.
        QTest::addRow("Anführungszeichen am Anfang") << "\u201C"
                                                     << "Ja"
                                                     << "Ja";
        // Thumb and skin tone are two code points and four UTF-16 units, yet one character to the
        // reader. Judging the last unit alone would look at half a surrogate pair.
        QTest::addRow("Emoji als ein Zeichen") << "gut \U0001F44D\U0001F3FD"
                                               << "Ja"
                                               << " Ja";
    }

    void anschliessen()
    {
        QFETCH(QString, vorher);
        QFETCH(QString, neu);
        QFETCH(QString, ergebnis);
        // The new text comes first and the text before it second, the reverse of the column order.
        QCOMPARE(Anschlussregel::anschliessen(neu, vorher), ergebnis);
    }

    void anschlussText_data()
    {
        // The rows show the order of precedence: no target or a real selection leaves the text as
        // it is, then readable text before the caret decides, and failing that the age and window
        // of the last paste.
        QTest::addColumn<bool>("mitZiel");
        QTest::addColumn<int>("auswahl"); // -1: none
        QTest::addColumn<std::optional<QString>>("vorCursor");
        QTest::addColumn<int>("sekundenSeitLetztem"); // -1: no last paste
        QTest::addColumn<QString>("fenster");
        QTest::addColumn<QString>("ergebnis");
        using O = std::optional<QString>;
        // The context is set on a target only, so "Wort" does not reach the rule in this row.
        QTest::addRow("ohne Ziel") << false << 0 << O(QStringLiteral("Wort")) << -1 << "/fenster"
                                   << "Text";
        // Five selected characters are about to be replaced, so neither "Wort" nor the paste 10 s
        // ago calls for a blank.
        QTest::addRow("Auswahl wird ersetzt") << true << 5 << O(QStringLiteral("Wort")) << 10 << "/fenster"
                                              << "Text";
        QTest::addRow("lesbar nach Wort") << true << 0 << O(QStringLiteral("Wort")) << -1 << "/fenster"
                                          << " Text";
        // An empty string is a readable answer: the caret stands at the start. It overrides the
        // paste 10 s ago, which would have added a blank had the optional been unset, as in the
        // next row.
        QTest::addRow("Caret am Anfang") << true << 0 << O(QString()) << 10 << "/fenster"
                                         << "Text";
        QTest::addRow("unlesbar, letzte Einfügung 30 s") << true << -1 << O() << 30 << "/fenster"
                                                         << " Text";
        // 30 s still joins and 61 s no longer does, so the limit for continuing a sentence lies
        // between the two. It is shorter than the 90 s for mail pieces.
        QTest::addRow("unlesbar, 61 s") << true << -1 << O() << 61 << "/fenster"
                                        << "Text";
        QTest::addRow("unlesbar, anderes Fenster") << true << -1 << O() << 30 << "/anderes"
                                                   << "Text";
        // A known caret position without the text before it is no evidence, so the last paste
        // decides as it does for an unreadable field.
        QTest::addRow("Caret ohne Kontext") << true << 0 << O() << 30 << "/fenster"
                                            << " Text";
    }

    void anschlussText()
    {
        QFETCH(bool, mitZiel);
        QFETCH(int, auswahl);
        QFETCH(std::optional<QString>, vorCursor);
        QFETCH(int, sekundenSeitLetztem);
        QFETCH(QString, fenster);
        QFETCH(QString, ergebnis);
        // One timestamp serves both the last paste and the call, which makes the age exactly 30 or
        // 61 s however slowly the test runs.
        const QDateTime jetzt = QDateTime::currentDateTime();
        MacSatzanschluss<MacAXIdentitaet> satz;
        if (sekundenSeitLetztem >= 0)
            satz.letzte = {feld(), QStringLiteral("Erster Satz."), jetzt.addSecs(-sekundenSeitLetztem)};
        std::optional<Ziel> ziel;
        if (mitZiel) {
            // The last paste was made into feld() with its default window, so "/anderes" differs
            // from it in the window alone.
            ziel = feld(fenster);
            // The second number is the length: 0 is a bare caret, 5 a selection. With -1 the range
            // stays unset, as for a field that cannot tell.
            if (auswahl >= 0)
                ziel->auswahl = TextBereich{4, auswahl};
            ziel->kontextVorCursor = vorCursor;
        }
        QCOMPARE(Anschlussregel::anschlussText(satz, QStringLiteral("Text"), ziel, jetzt), ergebnis);
    }

    // ---- Delivery body ----

    void verlaufEintrag_data()
    {
        QTest::addColumn<QString>("roh");
        QTest::addColumn<QString>("poliert");
        QTest::addColumn<bool>("eintrag");
        QTest::addColumn<std::optional<QString>>("gespeichertPoliert");
        using O = std::optional<QString>;
        // Equal texts are stored once: the entry has no polished text, which tells a reader of the
        // history that nothing was changed.
        QTest::addRow("poliert gleich roh") << "hallo welt"
                                            << "hallo welt" << true << O();
        QTest::addRow("poliert anders") << "hallo welt"
                                        << "Hallo Welt." << true << O(QStringLiteral("Hallo Welt."));
        // The comparison uses the untrimmed raw text. " hallo " differs from "hallo", so the
        // polished text is stored, although the entry's trimmed raw text ends up being the same
        // word.
        QTest::addRow("roh mit Rand, poliert getrimmt") << " hallo "
                                                        << "hallo" << true << O(QStringLiteral("hallo"));
        // The raw text decides whether there is an entry. With only whitespace there is none, even
        // though the polished text "x" is not empty.
        QTest::addRow("roh nur Leerraum") << " \n "
                                          << "x" << false << O();
    }

    void verlaufEintrag()
    {
        QFETCH(QString, roh);
        QFETCH(QString, poliert);
        QFETCH(bool, eintrag);
        QFETCH(std::optional<QString>, gespeichertPoliert);
        // The paste fails (no keystroke can be made); the history is written anyway, and first.
        p.tastatur.gelingt = false;
        Paket geliefert = paket(poliert, DictationMode::note, std::nullopt, roh);
        // Set in each row, so that the check below can show the entry dropping it when no polished
        // text is stored.
        geliefert.politur = MacVerlaufEintrag::Politur::regeln;
        QCOMPARE(zustellen(geliefert), std::optional(false));
        QCOMPARE(verlauf().size(), eintrag ? 1 : 0);
        // The delivery state keeps both texts untrimmed, and keeps them even when the history
        // takes no entry.
        QCOMPARE(p.c->zustellung().stand().letztesRoh, std::optional(roh));
        QCOMPARE(p.c->zustellung().stand().letztesPoliert, std::optional(poliert));
        if (!eintrag)
            return;
        const MacVerlaufEintrag& e = verlauf().first();
        QCOMPARE(e.roh, roh.trimmed());
        QCOMPARE(e.poliert, gespeichertPoliert);
        // What the polished text came from is kept with it, and only with it.
        QCOMPARE(e.politur, gespeichertPoliert ? std::optional(MacVerlaufEintrag::Politur::regeln) : std::nullopt);
        QCOMPARE(e.modus, QStringLiteral("note"));
        QCOMPARE(e.motorLabel, QStringLiteral("Apple"));
        QCOMPARE(e.sprache, std::optional(QStringLiteral("de-DE")));
        // The file is written apart from this thread, so it may be read only after the store has
        // finished its pending write.
        MacVerlaufStore::shared().abwarten();
        QFile datei(MacVerlaufStore::shared().datei());
        QVERIFY(datei.open(QIODevice::ReadOnly));
        // A missing polished text leaves the key out of the JSON altogether. The quotes in the
        // search keep it from matching "politur".
        QCOMPARE(datei.readAll().contains("\"poliert\""), gespeichertPoliert.has_value());
    }

    void verlaufVorDemEinfuegen_data()
    {
        QTest::addColumn<bool>("onboarding");
        QTest::addRow("eingefügt") << false;
        QTest::addRow("Einrichtungsfenster vorn") << true;
    }
    void verlaufVorDemEinfuegen()
    {
        // A paste that fails or hangs loses nothing: the history holds the text before the key
        // goes out, and also when the onboarding window takes the dictation without a paste.
        QFETCH(bool, onboarding);
        p.onboardingVorn = onboarding;
        std::optional<qsizetype> beimTastendruck;
        // The size is taken inside the key press, the one moment that shows the order. Checked
        // after the delivery, it would be 1 whichever came first.
        p.tastatur.beimDruck = [&](Tastatur::Taste taste) {
            if (taste == Tastatur::Taste::einfuegen)
                beimTastendruck = verlauf().size();
        };
        QCOMPARE(zustellen(paket(QStringLiteral("Notiz an mich"), DictationMode::note)), std::optional(true));
        // The callback refers to a local variable while the keyboard double lives on in the
        // fixture, so it must be gone before this function returns.
        p.tastatur.beimDruck = nullptr;
        // With the onboarding window in front no paste key goes out and the value stays unset, yet
        // the delivery still counts as successful.
        QCOMPARE(beimTastendruck, onboarding ? std::nullopt : std::optional<qsizetype>(1));
        QCOMPARE(p.tastatur.drucke.isEmpty(), onboarding);
        QCOMPARE(verlauf().size(), 1);
        QCOMPARE(verlauf().first().roh, QStringLiteral("Notiz an mich"));
    }

    void neuesterZuerst()
    {
        QCOMPARE(zustellen(paket(QStringLiteral("erstes"))), std::optional(true));
        p.uhr.vorspulen(5s);
        QCOMPARE(zustellen(paket(QStringLiteral("zweites"))), std::optional(true));
        p.uhr.vorspulen(5s);
        QCOMPARE(zustellen(paket(QStringLiteral("drittes"))), std::optional(true));
        QStringList reihe;
        for (const MacVerlaufEintrag& e : verlauf())
            reihe.append(e.roh);
        QCOMPARE(reihe, (QStringList{QStringLiteral("drittes"), QStringLiteral("zweites"), QStringLiteral("erstes")}));
        QVERIFY(verlauf().at(0).datum > verlauf().at(2).datum);
    }

    void verlaufBleibtBei500()
    {
        QList<MacVerlaufEintrag> alt;
        for (int i = 0; i < 500; ++i)
            alt.append(MacVerlaufEintrag{QUuid::createUuid(), QDateTime::currentDateTime(), QString::number(i),
                                         std::nullopt, QStringLiteral("Apple"), QStringLiteral("message"),
                                         std::nullopt});
        MacVerlaufStore::shared().setEintraege(alt);
        QCOMPARE(zustellen(paket(QStringLiteral("neu"))), std::optional(true));
        QCOMPARE(verlauf().size(), 500);
        QCOMPARE(verlauf().first().roh, QStringLiteral("neu"));
        // The old entries run from "0" at the front to "499" at the back. The new one goes in
        // front and pushes "499" out, which leaves "498" last.
        QCOMPARE(verlauf().last().roh, QStringLiteral("498"));
    }

    void einfuegenMitSatzanschluss()
    {
        // The field cannot be read: the second dictation continues the first one's sentence.
        QCOMPARE(zustellen(paket(QStringLiteral("Erster Satz."))), std::optional(true));
        QCOMPARE(eingefuegt(), QStringLiteral("Erster Satz."));
        // Within the limit for one sentence, so the text gets a leading blank. The 61 s further
        // down go past it and the third text starts bare.
        p.uhr.vorspulen(30s);
        QCOMPARE(zustellen(paket(QStringLiteral("Zweiter"))), std::optional(true));
        QCOMPARE(eingefuegt(), QStringLiteral(" Zweiter"));
        p.uhr.vorspulen(61s);
        QCOMPARE(zustellen(paket(QStringLiteral("Dritter"))), std::optional(true));
        QCOMPARE(eingefuegt(), QStringLiteral("Dritter"));
        // Text before the caret decides when it can be read.
        p.hilfen.ziel.auswahl = TextBereich{3, 0};
        // The readable text ends in a blank, so none is added, although "Dritter" went into this
        // window moments ago and would have asked for one.
        p.hilfen.ziel.kontextVorCursor = QStringLiteral("ab ");
        Paket lesbar = paket(QStringLiteral("Vierter"));
        lesbar.ziel = p.hilfen.ziel;
        QCOMPARE(zustellen(lesbar), std::optional(true));
        QCOMPARE(eingefuegt(), QStringLiteral("Vierter"));
    }

    // A piece joins the one pasted before into the same window within 90 s; where the field can be
    // read, only while it still ends with that piece (it may show only the piece's end).
    void mailStuecke_data()
    {
        const QString kurz = QStringLiteral("Ich komme morgen.");
        const QString lang = QStringLiteral("Ich komme morgen gegen zehn Uhr ins Büro und bringe die Unterlagen für "
                                            "das Treffen mit.");
        const QString gruss = QStringLiteral("Viele Grüße\nTom");
        const QString rumpf = QStringLiteral("Am 3. Oktober ist frei.");
        // An unset optional means the field cannot be read. The rows for an emptied field pass an
        // empty string instead, which is a definite answer with a different outcome.
        const std::optional<QString> unlesbar;
        QTest::addColumn<QString>("erstes");
        QTest::addColumn<int>("sekunden");
        QTest::addColumn<bool>("gleicherTitel");
        QTest::addColumn<std::optional<QString>>("vorCursor");
        QTest::addColumn<QString>("zweites");
        QTest::addColumn<std::optional<Rolle>>("rolle");
        QTest::addColumn<QString>("eingefuegt");
        // A closing after a body starts a new paragraph, so two line breaks lead it.
        QTest::addRow("20 s später") << kurz << 20 << true << unlesbar << gruss << std::optional(Rolle::gruss)
                                     << "\n\nViele Grüße\nTom";
        // One second past the 90 s the pieces no longer belong together. The shorter sentence
        // limit has passed as well, so not even a blank is added.
        QTest::addRow("91 s später") << kurz << 91 << true << unlesbar << gruss << std::optional(Rolle::gruss)
                                     << "Viele Grüße\nTom";
        // Only the title hash differs, which ends the mail chain. The window identity is the same
        // and 20 s are within the sentence limit, so the ordinary rule still adds its blank.
        QTest::addRow("anderes Fenster") << kurz << 20 << false << unlesbar << gruss << std::optional(Rolle::gruss)
                                         << " Viele Grüße\nTom";
        QTest::addRow("Rumpf nach Rumpf")
            << kurz << 20 << true << unlesbar << rumpf << std::optional(Rolle::rumpf) << " Am 3. Oktober ist frei.";
        QTest::addRow("Feld endet mit dem Stück")
            << kurz << 20 << true << std::optional(QStringLiteral("Hallo Tom,\n\nIch komme morgen.")) << gruss
            << std::optional(Rolle::gruss) << "\n\nViele Grüße\nTom";
        // The piece has 87 characters and the field shows the last 64, from "zehn Uhr" on. Asking
        // for the whole piece at the field's end would wrongly break the chain.
        QTest::addRow("Feld zeigt das Ende des Stücks") << lang << 20 << true << std::optional(lang.right(64)) << gruss
                                                        << std::optional(Rolle::gruss) << "\n\nViele Grüße\nTom";
        QTest::addRow("Feld geleert") << kurz << 20 << true << std::optional(QString()) << rumpf
                                      << std::optional(Rolle::rumpf) << "Am 3. Oktober ist frei.";
        QTest::addRow("Feld geleert, Gruß") << kurz << 20 << true << std::optional(QString()) << gruss
                                            << std::optional(Rolle::gruss) << "Viele Grüße\nTom";
        // The text ends differently from the first piece, so the chain is broken, and its final
        // line break makes a blank needless too.
        QTest::addRow("anderer Text im Feld") << kurz << 20 << true << std::optional(QStringLiteral("Erledigt.\n"))
                                              << gruss << std::optional(Rolle::gruss) << "Viele Grüße\nTom";
    }

    void mailStuecke()
    {
        QFETCH(QString, erstes);
        QFETCH(int, sekunden);
        QFETCH(bool, gleicherTitel);
        QFETCH(std::optional<QString>, vorCursor);
        QFETCH(QString, zweites);
        QFETCH(std::optional<Rolle>, rolle);
        QFETCH(QString, eingefuegt);
        QCOMPARE(zustellen(paket(erstes, DictationMode::email, Rolle::rumpf)), std::optional(true));
        // The fetched column hides the method of the same name in this function, hence the
        // explicit this.
        QCOMPARE(this->eingefuegt(), erstes);
        QVERIFY(p.c->zustellung().stand().letztesMailStueck);
        QCOMPARE(p.c->zustellung().stand().letztesMailStueck->rolle, Rolle::rumpf);
        QCOMPARE(p.c->zustellung().stand().letztesMailStueck->modus, QStringLiteral("email"));
        QCOMPARE(p.c->zustellung().stand().letztesMailStueck->titelHash, std::optional<qint64>(7));
        p.uhr.vorspulen(std::chrono::seconds(sekunden));
        // The field as the next dictation starts.
        if (vorCursor) {
            // The caret sits at the end of the given text with nothing selected. Rows without a
            // text leave the field as unreadable as init() set it.
            p.hilfen.ziel.auswahl = TextBereich{vorCursor->size(), 0};
            p.hilfen.ziel.kontextVorCursor = vorCursor;
        }
        Paket zweitesStueck = paket(zweites, DictationMode::email, rolle);
        // The packet carries the field as it was when its dictation started, so it has to be
        // copied after the double was changed.
        zweitesStueck.ziel = p.hilfen.ziel;
        if (!gleicherTitel)
            zweitesStueck.kontext->titelHash = 8;
        QCOMPARE(zustellen(zweitesStueck), std::optional(true));
        QCOMPARE(this->eingefuegt(), eingefuegt);
    }

    void andererModusBeendetDieMailKette()
    {
        QCOMPARE(zustellen(paket(QStringLiteral("Hallo Anna,"), DictationMode::email, Rolle::anrede)),
                 std::optional(true));
        QCOMPARE(zustellen(paket(QStringLiteral("Notiz."), DictationMode::note)), std::optional(true));
        // A note is remembered as well, with the body role although its packet has none. It
        // replaces the salutation, so the mail text that follows gets a blank from the sentence
        // rule and no paragraph.
        QCOMPARE(p.c->zustellung().stand().letztesMailStueck->modus, QStringLiteral("note"));
        QCOMPARE(p.c->zustellung().stand().letztesMailStueck->rolle, Rolle::rumpf);
        QCOMPARE(zustellen(paket(QStringLiteral("ich komme."), DictationMode::email, Rolle::rumpf)),
                 std::optional(true));
        QCOMPARE(eingefuegt(), QStringLiteral(" ich komme."));
    }

    void nurZwischenablageMerktKeinMailStueck()
    {
        UserDefaults::standard().set(QStringLiteral("nurZwischenablage"), true);
        QCOMPARE(zustellen(paket(QStringLiteral("Hallo Anna,"), DictationMode::email, Rolle::anrede)),
                 std::optional(true));
        // With the text only on the clipboard it is unknown whether it will ever reach the window,
        // so there is no piece to continue. The delivery still reports success.
        QVERIFY(!p.c->zustellung().stand().letztesMailStueck);
        QVERIFY(p.tastatur.drucke.isEmpty());
    }

    void autoSenden_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("einstellung");
        QTest::addColumn<bool>("erlaubt");
        QTest::addColumn<bool>("returnTaste");
        // Return needs all three: the prompt mode, the setting and the permission of the run. Each
        // row below takes away exactly one of them.
        QTest::addRow("KI-Prompt") << int(DictationMode::aiPrompt) << true << true << true;
        QTest::addRow("Automatik verbietet") << int(DictationMode::aiPrompt) << true << false << false;
        QTest::addRow("Einstellung aus") << int(DictationMode::aiPrompt) << false << true << false;
        QTest::addRow("Nachricht") << int(DictationMode::message) << true << true << false;
    }

    void autoSenden()
    {
        QFETCH(int, modus);
        QFETCH(bool, einstellung);
        QFETCH(bool, erlaubt);
        QFETCH(bool, returnTaste);
        UserDefaults::standard().set(QStringLiteral("autoSendPrompt"), einstellung);
        MacDiktatController::LaufModus lauf(DictationMode(DictationMode::Fall(modus)), ModusWahl::Quelle::automatik,
                                            erlaubt);
        // The permission belongs to the controller's current run and not to the packet, so it must
        // be set before the delivery starts.
        p.c->setLaufModus(lauf);
        QCOMPARE(zustellen(paket(QStringLiteral("Frage?"), DictationMode(DictationMode::Fall(modus)))),
                 std::optional(true));
        // Return follows the paste after a pause on the test clock. Without this step the rows
        // that expect no Return could pass just because it was still to come.
        p.uhr.vorspulen(700ms);
        p.abarbeiten();
        bool gedrueckt = false;
        for (const TestTastatur::Druck& d : p.tastatur.drucke)
            gedrueckt |= d.taste == Tastatur::Taste::eingabe;
        QCOMPARE(gedrueckt, returnTaste);
    }

    // A dictation that waits its turn behind a paste sent automatically joins it only after that
    // paste's Return: a sent message is not continued, so no blank leads the second text.
    void wartenderTextNachDemReturn()
    {
        UserDefaults::standard().set(QStringLiteral("autoSendPrompt"), true);
        // The first paste now stays open after its keystroke until abholen() is called, which
        // leaves time to queue the second.
        p.ablage.setSofortAbgeholt(false);
        std::optional<bool> erstes;
        std::optional<bool> zweites;
        // The captured this lives in the closure, not in the coroutine frame, so the lambda must
        // outlive both deliveries. As a local of this function it does. Each delivery writes to
        // its own result, since m_ergebnis could hold only one.
        const auto lauf = [this](Paket paket, std::optional<bool>* ergebnis) -> QCoro::Task<> {
            *ergebnis = co_await p.c->zustellen(std::move(paket));
        };
        lauf(paket(QStringLiteral("Erster Satz A."), DictationMode::aiPrompt), &erstes);
        // Stops at the paste key and not at a result, which cannot come while nobody fetches the
        // text.
        for (int i = 0; i < 500 && p.tastatur.drucke.isEmpty(); ++i) {
            QTest::qWait(1);
            p.uhr.vorspulen(10ms);
        }
        QCOMPARE(p.tastatur.drucke.size(), 1);
        lauf(paket(QStringLiteral("Zweiter Satz B.")), &zweites);
        QTRY_COMPARE(p.letzterHinweis(), QStringLiteral("Wartet auf das vorige Einfügen — dieser Text folgt danach."));
        // From here on the first write in the log belongs to the second delivery.
        p.ablage.protokollLeeren();
        p.uhr.vorspulen(1s);
        p.ablage.abholen();
        QTRY_COMPARE(erstes, std::optional<bool>(true));
        // The second is written once the first's Return has gone out, and joins no sentence.
        for (int i = 0; i < 500 && p.ablage.geschrieben().isEmpty(); ++i) {
            QTest::qWait(1);
            p.uhr.vorspulen(10ms);
        }
        // Key 0 was the first paste, so Return at position 1 proves that it went out before the
        // second text's own paste key.
        QCOMPARE(p.tastatur.drucke.at(1).taste, Tastatur::Taste::eingabe);
        QVERIFY(!p.ablage.geschrieben().isEmpty());
        // Same window and about a second later, the sentence rule alone would have given " Zweiter
        // Satz B.".
        QCOMPARE(text(p.ablage.geschrieben().first()), QStringLiteral("Zweiter Satz B."));
        p.uhr.vorspulen(60ms);
        p.ablage.abholen();
        fertigLaufenMit(zweites);
        QCOMPARE(zweites, std::optional<bool>(true));
    }

    // A dictation whose target does not fetch its paste yet: the run waits in processing, and its
    // paste is its own. The dictation key starts a new recording at once (the paste goes on and
    // tells its end); a discard by the cancel key (asked, then confirmed) or the overlay's button
    // reaches the paste: no Return, nothing for a late fetch, the user's content after the bound.
    void einfuegungWartetAufDasZiel_data()
    {
        QTest::addColumn<QString>("was");
        QTest::addRow("neues Diktat") << QStringLiteral("diktat");
        QTest::addRow("Abbrechen-Taste zweimal") << QStringLiteral("taste");
        QTest::addRow("Verwerfen-Knopf") << QStringLiteral("knopf");
    }

    void einfuegungWartetAufDasZiel()
    {
        QFETCH(QString, was);
        UserDefaults::standard().set(QStringLiteral("autoSendPrompt"), true);
        // Without the catcher the finished dictation goes through the controller's real delivery,
        // the one that can wait for a target.
        p.c->zustellwegSetzen(nullptr);
        p.ablage.setSofortAbgeholt(false);
        // Stands in for what the user had copied before. It has to be on the clipboard before the
        // paste so that there is something to bring back.
        p.ablage.fremdSchreiben(textInhalt(QStringLiteral("Nutzertext")));
        QVERIFY(p.starten());
        p.c->setLaufModus(MacDiktatController::LaufModus(DictationMode::aiPrompt, ModusWahl::Quelle::manuell, true));
        p.liefern();
        p.uhr.vorspulen(2s);
        p.c->stoppen();
        for (int i = 0; i < 2000 && !p.c->nurEinfuegungOffen(); ++i) {
            QTest::qWait(1);
            p.uhr.vorspulen(10ms);
        }
        QVERIFY(p.c->nurEinfuegungOffen());
        QVERIFY(p.ist(DiktatPruefstand::Fall::verarbeitet));
        QCOMPARE(p.tastatur.drucke.size(), 1);
        // Kept to show later that merely asking about the discard leaves the paste alone.
        const QString gepastet = text(p.ablage.inhalt());
        QVERIFY(!gepastet.isEmpty());

        if (was == QStringLiteral("diktat")) {
            p.c->diktatStarten();
            QVERIFY(DiktatPruefstand::warten([&] { return p.ist(DiktatPruefstand::Fall::nimmtAuf); }));
            // The target fetches late: told, sent, and the new recording goes on.
            p.uhr.vorspulen(2s);
            p.ablage.abholen();
            QTRY_COMPARE(p.letzterHinweis(), QStringLiteral("Eingefügt — das Ziel hat den Text abgeholt."));
            // The Return of the first dictation is still sent after the late fetch, even though
            // another recording is already running.
            p.uhr.vorspulen(700ms);
            p.abarbeiten();
            QCOMPARE(p.tastatur.drucke.last().taste, Tastatur::Taste::eingabe);
            QVERIFY(p.ist(DiktatPruefstand::Fall::nimmtAuf));
            p.c->verwerfen(false);
            return;
        }
        // True is the overlay's button and discards at once. False is the key, whose first press
        // only raises the question.
        p.c->abbrechen(was == QStringLiteral("knopf"));
        if (was == QStringLiteral("taste")) {
            QVERIFY(p.c->abbruchRueckfrage());
            QCOMPARE(text(p.ablage.inhalt()), gepastet);
            p.c->abbrechen(false);
        }
        // Idle comes at once, before the clipboard is restored. The run does not wait for the
        // bound on the fetch.
        QVERIFY(p.ist(DiktatPruefstand::Fall::bereit));
        p.abarbeiten();
        // The text is taken off the clipboard first, so a target that fetches late gets nothing to
        // paste. The user's content returns only after the bound, checked below.
        QCOMPARE(p.ablage.inhalt(), Zwischenablage::nichtsEinfuegbar());
        // A fetch now finds nothing to paste and counts for nothing.
        p.ablage.abholen();
        p.uhr.vorspulen(TextEinfueger::abholFrist);
        p.abarbeiten();
        // Still just the paste key: the discard also cancelled the Return that the prompt mode
        // would have sent.
        QCOMPARE(p.tastatur.drucke.size(), 1);
        QCOMPARE(p.ablage.inhalt(), textInhalt(QStringLiteral("Nutzertext")));
        QVERIFY(!p.c->zustellung().stand().einfuegungWartet());
    }

    void mitschrift_data()
    {
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("einfuegenGelingt");
        QTest::addColumn<QString>("kopf"); // empty: no entry
        QTest::addRow("Notiz") << int(DictationMode::note) << true << " · Notiz · in Thunderbird — Entwurf";
        // The journal entry does not depend on the paste: it is written even when no keystroke can
        // be made.
        QTest::addRow("Rohtext, Einfügen scheitert") << int(DictationMode::raw) << false
                                                     << " · Nur Transkript · in "
                                                        "Thunderbird — Entwurf";
        QTest::addRow("Nachricht") << int(DictationMode::message) << true << QString();
    }

    void mitschrift()
    {
        QFETCH(int, modus);
        QFETCH(bool, einfuegenGelingt);
        QFETCH(QString, kopf);
        UserDefaults::standard().set(QStringLiteral("mitschriftAus"), false);
        // A folder per mode keeps the file of an earlier row out of this row's count.
        const QString ordner = m_mitschriften.filePath(QString::number(modus));
        UserDefaults::standard().set(QStringLiteral("mitschriftOrdner"), ordner);
        p.tastatur.gelingt = einfuegenGelingt;
        Paket pk = paket(QStringLiteral("Eintrag im Buch"), DictationMode(DictationMode::Fall(modus)));
        QCOMPARE(zustellen(pk), std::optional(einfuegenGelingt));
        // Entries are written in the background. Without draining that queue first, an empty
        // folder would prove nothing.
        QVERIFY(Mitschrift::schreibwegLeeren(5));
        const QStringList dateien = QDir(ordner).entryList(QDir::Files);
        if (kopf.isEmpty()) {
            QVERIFY(dateien.isEmpty());
            return;
        }
        QCOMPARE(dateien.size(), 1);
        QFile f(QDir(ordner).filePath(dateien.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString inhalt = QString::fromUtf8(f.readAll());
        // The column holds only the end of the heading line, hence contains(). The text follows
        // after one empty line and is closed by another.
        QVERIFY2(inhalt.contains(kopf + QStringLiteral("\n\nEintrag im Buch\n\n")), qPrintable(inhalt));
    }

    // ---- Edit body ----

    void bearbeitungZustellen()
    {
        // Both memories are filled beforehand, the sentence one with a paste made just now into
        // the same field, so that the edit has something to ignore and to clear.
        p.c->zustellung().stand().letztesMailStueck = MailStuecke::Einfuegung{};
        p.c->zustellung().stand().satzanschluss.letzte = {feld(), QStringLiteral("x"), QDateTime::currentDateTime()};
        m_ergebnis.reset();
        // The blanks around " Hallo " tell the two stores apart: the history entry is trimmed,
        // while the delivery state keeps the text as it came.
        bearbeitenLaufen({QStringLiteral("Hallo"), QStringLiteral(" Hallo "), QStringLiteral("nichts ändern"),
                          QStringLiteral("Apple"), feld()});
        fertigLaufen();
        QCOMPARE(m_ergebnis, std::optional(true));
        QCOMPARE(verlauf().size(), 1);
        const MacVerlaufEintrag& e = verlauf().first();
        QCOMPARE(e.roh, QStringLiteral("Hallo"));
        QCOMPARE(e.poliert, std::optional(QStringLiteral("Hallo")));
        QCOMPARE(e.modus, QStringLiteral("Bearbeiten"));
        QCOMPARE(e.politur, std::optional(MacVerlaufEintrag::Politur::ki));
        QCOMPARE(e.sprache, std::nullopt);
        // After an edit the last paste no longer describes what stands before the caret, so the
        // next dictation must not join it.
        QVERIFY(!p.c->zustellung().stand().letztesMailStueck);
        QVERIFY(!p.c->zustellung().stand().satzanschluss.letzte);
        QCOMPARE(p.c->zustellung().stand().letztesRoh, std::optional(QStringLiteral(" Hallo ")));
        QCOMPARE(p.c->zustellung().stand().letztesPoliert, std::optional(QStringLiteral("Hallo")));
        // No leading blank, although the remembered paste would have given a dictation " Hallo".
        QCOMPARE(eingefuegt(), QStringLiteral("Hallo"));
    }

    // Without the test's catcher a finished dictation goes through the controller's own delivery.
    void eigeneZustellung()
    {
        p.c->zustellwegSetzen(nullptr);
        QVERIFY(mitZustellungDiktieren(p));
        QVERIFY(p.ist(DiktatPruefstand::Fall::fertig));
        // The catcher's list stays empty, which shows that the result came by the controller's own
        // road.
        QVERIFY(p.zustellungen.isEmpty());
        QVERIFY(p.c->zustellung().stand().letztesRoh);
        QCOMPARE(verlauf().first().roh, *p.c->zustellung().stand().letztesRoh);
    }
};

WORTFANG_TEST_GUI_MAIN(TestMacDiktatZustellung)
#include "tst_MacDiktatZustellung.moc"
