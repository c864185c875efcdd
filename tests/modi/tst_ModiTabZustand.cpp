/*
 * Exercises ModiTabZustand, the state object behind the modes tab, with doubles for the polish
 * routes, the secret store and the clock. Settings, stored secrets and route readiness are
 * prepared first, then a fresh state object is built and, where the route matters from the start,
 * erscheinen() makes it look at them. The object and the assertions share the process-wide
 * UserDefaults::standard(), so a test can write a setting before the object reads it and read back
 * what the object saved. Probe runs are held in the route double and released step by step, which
 * makes their progress observable.
 */
#include "TestMain.h"
#include "TestPoliturWege.h"
#include "ZustellDiktat.h"
#include <QGuiApplication>

#include "erscheinung/Farbpalette.h"
#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/SchluesselNachricht.h"
#include "modi/ModiTabZustand.h"

#include <memory>

using namespace std::chrono_literals;

namespace {

// The name is the upper-cased id, so modes with the ids "a" and "b" are called "A" and "B".
EigenerModus eigener(const QString& id, const QString& satz, const QString& grundlage = QStringLiteral("message"))
{
    return {id, id.toUpper(), satz, grundlage};
}

} // namespace

// The rules of the modes tab without its widgets: the route check over the real readiness of the
// routes (secret store double), what columns and cards show, the take-over of the last dictation
// from a real delivery, and the two-click delete.
class TestModiTabZustand : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();
    DiktatPruefstand m_p;
    TestPoliturWege m_wege;

    std::unique_ptr<ModiTabZustand> zustand(MacDiktatController* controller = nullptr)
    {
        // The state object gets plain pointers to m_wege and the clock. Both are members of this
        // fixture and so outlive the object, which is local to a test function.
        return std::make_unique<ModiTabZustand>(ModiMusterplatte::Dienste{&m_wege, &m_p.uhr}, controller);
    }

private Q_SLOTS:
    void initTestCase() { m_p.plattformSetzen(); }

    void init()
    {
        m_p.neu();
        // Assigning a fresh value keeps the address but drops the readiness entries and the hold
        // flag of the previous row, such as the ready byoKey that geraeteHinweise() leaves behind.
        m_wege = TestPoliturWege();
    }

    // At most one of "gross" and "geraet" is expected per row. Rows that mark the device as
    // available while the chosen route is "chatgpt" or "key" still expect geraet() to be false:
    // the device counts only when the route is "fm".
    void wegPruefung_data()
    {
        QTest::addColumn<QString>("weg");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("wert");
        QTest::addColumn<QString>("flagge"); // "labs.chatgptConnect": empty = absent
        QTest::addColumn<bool>("geraetVerfuegbar");
        QTest::addColumn<bool>("gross");
        QTest::addColumn<bool>("geraet");
        // A null string serves as "nothing to set": wegPruefung() then inserts no secret and
        // leaves the flag unwritten.
        const QString kein;
        QTest::addRow("Gerät ohne Modell") << QStringLiteral("fm") << kein << kein << kein << false << false << false;
        QTest::addRow("Gerät mit Modell") << QStringLiteral("fm") << kein << kein << kein << true << false << true;
        QTest::addRow("ChatGPT ohne Anmeldung")
            << QStringLiteral("chatgpt") << kein << kein << kein << true << false << false;
        // The refresh token is present here, yet the route is not ready because the flag is stored
        // as false. The next row has the same token and no flag and expects a ready route, so an
        // absent flag must count as allowed.
        QTest::addRow("ChatGPT, Flagge aus")
            << QStringLiteral("chatgpt") << Keychain::chatgptErneuerungKonto() << QStringLiteral("rt")
            << QStringLiteral("false") << false << false << false;
        QTest::addRow("ChatGPT angemeldet") << QStringLiteral("chatgpt") << Keychain::chatgptErneuerungKonto()
                                            << QStringLiteral("rt") << kein << false << true << false;
        QTest::addRow("Schlüssel fehlt") << QStringLiteral("key") << kein << kein << kein << true << false << false;
        // This row and the next use the same account and differ only in the stored value, so the
        // check has to look at the key itself and not just at whether an entry exists.
        QTest::addRow("ElevenLabs-Schlüssel poliert nicht")
            << QStringLiteral("key") << Keychain::cloudKonto() << QStringLiteral("sk_elevenlabs") << kein << false
            << false << false;
        QTest::addRow("OpenAI-Schlüssel") << QStringLiteral("key") << Keychain::cloudKonto()
                                          << QStringLiteral("sk-test1234") << kein << false << true << false;
    }
    void wegPruefung()
    {
        QFETCH(QString, weg);
        QFETCH(QString, konto);
        QFETCH(QString, wert);
        QFETCH(QString, flagge);
        QFETCH(bool, geraetVerfuegbar);
        QFETCH(bool, gross);
        QFETCH(bool, geraet);
        // Everything the check depends on is written before erscheinen(), because that call is
        // what takes the route's state in.
        s.set(Einstellung::macPolitur.name(), weg);
        if (!konto.isEmpty())
            m_p.tresor.eintraege.insert(konto, wert.toUtf8());
        if (!flagge.isEmpty())
            s.set(Einstellung::labsChatgptConnect.name(), flagge == QStringLiteral("true"));
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, geraetVerfuegbar);
        s.set(QStringLiteral("styleAddon.message"), QStringLiteral("wie ein Pirat"));
        const auto z = zustand();
        z->erscheinen();
        QCOMPARE(z->grossesModell(), gross);
        QCOMPARE(z->geraet(), geraet);
        // A sentence the device cannot carry takes effect only on a ready cloud route.
        QCOMPARE(z->wirkt(DictationMode::message), gross);
        // Email has no sentence of its own, so nothing takes effect there even in the rows with a
        // ready cloud route.
        QVERIFY(!z->wirkt(DictationMode::email));
        const QString fuss = z->ergebnisFusstext();
        if (gross)
            QCOMPARE(fuss, QStringLiteral("Ein Satz je Modus, höchstens 60 Zeichen — er wirkt bei jedem Diktat auf "
                                          "diesem Rechner."));
        else if (geraet)
            QVERIFY(fuss.startsWith(QStringLiteral("Ein Satz je Modus, höchstens 60 Zeichen. Lokales Sprachmodell")));
        else
            QCOMPARE(fuss, ModiMusterplatte::keinWegText());
    }

    void schluesselNachrichtPrueftNeu()
    {
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        const auto z = zustand();
        z->erscheinen();
        QVERIFY(!z->grossesModell());
        // The spy is attached after erscheinen(), so the single signal counted below belongs to
        // the notice and not to the first check.
        QSignalSpy weg(z.get(), &ModiTabZustand::wegGeaendert);
        m_p.tresor.eintraege.insert(Keychain::cleanupKonto(), "sk-neu");
        // Nothing reads the store while drawing; the notice makes the tab look again.
        QVERIFY(!z->grossesModell());
        SchluesselNachricht::shared().senden();
        // Asked straight after sending, without a turn of the event loop: the notice has to be
        // handled before senden() returns.
        QVERIFY(z->grossesModell());
        QCOMPARE(weg.count(), 1);
    }

    // The sentence is judged piece by piece, split at the comma. "wirkt" is true as soon as one
    // piece can be carried, while the hint lists the pieces that cannot: "keine Emojis, wie ein
    // Pirat" takes effect and still names "wie ein Pirat". The mode matters too, since "locker" is
    // carried for message but not for email. A blank sentence has neither effect nor hint.
    void geraeteHinweise_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<int>("modus");
        QTest::addColumn<bool>("wirkt");
        QTest::addColumn<QString>("hinweis");
        QTest::addRow("alles umgesetzt") << QStringLiteral("locker") << int(DictationMode::message) << true
                                         << QString();
        QTest::addRow("nichts umgesetzt")
            << QStringLiteral("locker, per du") << int(DictationMode::email) << false
            << QStringLiteral("Auf diesem Rechner nicht umgesetzt: „locker“ · „per du“ — wirkt mit ChatGPT oder "
                              "Schlüssel.");
        QTest::addRow("unbekanntes Stück")
            << QStringLiteral("keine Emojis, wie ein Pirat") << int(DictationMode::note) << true
            << QStringLiteral(
                   "Auf diesem Rechner nicht umgesetzt: „wie ein Pirat“ — wirkt mit ChatGPT oder Schlüssel.");
        QTest::addRow("nur Leerzeichen") << QStringLiteral("    ") << int(DictationMode::note) << false << QString();
    }
    void geraeteHinweise()
    {
        QFETCH(QString, satz);
        QFETCH(int, modus);
        QFETCH(bool, wirkt);
        QFETCH(QString, hinweis);
        m_wege.bereitschaft.insert(MacPolitur::fmLokal, true);
        // The mode travels through the data table as the integer of its enumerator and is turned
        // back here.
        const DictationMode m = DictationMode::Fall(modus);
        const auto z = zustand();
        z->erscheinen();
        z->platte().satzSetzen(satz, m);
        QCOMPARE(z->wirkt(m), wirkt);
        QCOMPARE(z->hinweis(m).value_or(QString()), hinweis);
        QCOMPARE(ModiTabZustand::zeichen(z->platte().satz(m)), ModiTabZustand::zeichen(satz));
        // The same custom mode on its base: the same answers.
        z->platte().eigenenAnlegen();
        const QString id = z->platte().eigene().first().id;
        z->platte().eigenenSatzSetzen(satz, id);
        // A copy, taken after the sentence was set so that it contains it. Only the copy gets the
        // other base and it is not written back, so the two calls below must judge the mode they
        // are handed.
        EigenerModus karte = z->platte().eigene().first();
        karte.grundlage = m.kennung();
        QCOMPARE(z->eigenerSatzWirkt(karte), wirkt);
        QCOMPARE(z->eigenerHinweis(karte).value_or(QString()), hinweis);
        // On a ready cloud route every sentence takes effect and nothing is hinted.
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        m_wege.bereitschaft.insert(MacPolitur::byoKey, true);
        // Route and readiness changed after erscheinen(), so the object is told to check again
        // before its answers are compared.
        z->politurWegPruefen();
        // Four blanks trim to nothing, so that row stays without effect even on the cloud route.
        QCOMPARE(z->wirkt(m), !satz.trimmed().isEmpty());
        QVERIFY(!z->hinweis(m));
        QVERIFY(!z->eigenerHinweis(karte));
    }

    void zaehler()
    {
        // The counter changes colour at 50, ten characters before the limit of 60; 49 still has
        // the label colour.
        QCOMPARE(ModiTabZustand::zaehlerFarbe(49), Farbpalette::etikett());
        QCOMPARE(ModiTabZustand::zaehlerFarbe(50), Farbpalette::signal());
        QCOMPARE(ModiTabZustand::zaehlerText(49), QStringLiteral("49/60"));
        QCOMPARE(ModiTabZustand::zaehlerAnsage(7), QStringLiteral("7 von 60 Zeichen"));
        // Counting goes by what a reader sees as one character. The thumb with its skin tone alone
        // takes four UTF-16 units but counts as one, and the accented letter makes two.
        QCOMPARE(ModiTabZustand::zeichen(QStringLiteral("👍🏽é")), 2);
        const auto z = zustand();
        QCOMPARE(z->zaehlerFarbe(QStringLiteral("note")), Farbpalette::etikett());
        QVERIFY(!ModiTabZustand::geraeteHinweis({}));
    }

    void ergebnisAblesung()
    {
        // Stored before the object is built, as this test never calls erscheinen(). The two custom
        // modes join the four built-in ones, which gives the 6 in the readings below.
        s.set(EigenerModus::schluessel, EigenerModus::alsJson({eigener(QStringLiteral("a"), QStringLiteral("s")),
                                                               eigener(QStringLiteral("b"), QStringLiteral("t"))}));
        s.set(Einstellung::macPolitur.name(), QStringLiteral("key"));
        m_wege.bereitschaft.insert(MacPolitur::byoKey, true);
        const auto z = zustand();
        QCOMPARE(z->ergebnisAblesung(), QStringLiteral("PROBE"));
        QCOMPARE(z->beispiel(QStringLiteral("message")), QStringLiteral("Noch keine Probe gerechnet."));
        QVERIFY(z->grau(QStringLiteral("message")));
        // Must be set before probe() so that the route calls wait for freigeben() and the readings
        // in between can be seen.
        m_wege.anhalten = true;
        z->probe();
        QStringList ablesungen{z->ergebnisAblesung()};
        // Each turn releases held calls and lets the event loop deliver their results. A reading
        // is added only when it differs from the last one, so a turn without progress leaves no
        // duplicate. The list starts with "0/6", read right after probe(), and the end of the run
        // shows as "AKTUELL" instead of "6/6".
        while (z->platte().laeuft()) {
            m_wege.freigeben();
            QCoreApplication::processEvents();
            if (ablesungen.last() != z->ergebnisAblesung())
                ablesungen.append(z->ergebnisAblesung());
        }
        QCOMPARE(ablesungen, (QStringList{QStringLiteral("0/6"), QStringLiteral("1/6"), QStringLiteral("2/6"),
                                          QStringLiteral("3/6"), QStringLiteral("4/6"), QStringLiteral("5/6"),
                                          QStringLiteral("AKTUELL")}));
        // The finished results belong to the old test sentence, so changing it marks them as
        // outdated.
        z->platte().pruefsatzAendern(QStringLiteral("neu"));
        QCOMPARE(z->ergebnisAblesung(), QStringLiteral("VERALTET"));
    }

    // A real delivery sets the last raw text; the phase change lets the tab see it at once.
    void letztesDiktat()
    {
        m_p.c->zustellwegSetzen(nullptr);
        const auto z = zustand(m_p.c.get());
        z->erscheinen();
        QVERIFY(!z->letztesDiktat());
        QVERIFY(!z->uebernehmenMoeglich());
        QVERIFY(mitZustellungDiktieren(m_p));
        QVERIFY(m_p.ist(DiktatPruefstand::Fall::fertig));
        // Makes sure there is a text before the lines below dereference it; a failed QVERIFY
        // leaves the test function.
        QVERIFY(m_p.c->zustellung().stand().letztesRoh);
        QCOMPARE(z->letztesDiktat(), m_p.c->zustellung().stand().letztesRoh);
        QVERIFY(z->uebernehmenMoeglich());
        z->letztesDiktatUebernehmen();
        QCOMPARE(z->platte().pruefsatz(), *m_p.c->zustellung().stand().letztesRoh);
        QCOMPARE(s.string(Einstellung::modusPruefsatz.name()), m_p.c->zustellung().stand().letztesRoh);
        // The test sentence now equals the last dictation, so there is nothing left to take over.
        QVERIFY(!z->uebernehmenMoeglich());
        // Surrounding blanks make a different text.
        z->platte().pruefsatzAendern(u' ' + *m_p.c->zustellung().stand().letztesRoh + u' ');
        QVERIFY(z->uebernehmenMoeglich());
        QCOMPARE(z->pruefsatzAblesung(), QStringLiteral("DEIN PRÜFSATZ"));
        z->pruefsatzLeeren();
        // Clearing stores an empty string and does not remove the key. The comparison with a
        // filled optional tells the two apart.
        QCOMPARE(s.string(Einstellung::modusPruefsatz.name()), std::optional<QString>(QString()));
        QCOMPARE(z->pruefsatzAblesung(), QStringLiteral("WERKSEINSTELLUNG"));
        z->platte().pruefsatzAendern(QStringLiteral("   "));
        QCOMPARE(z->pruefsatzAblesung(), QStringLiteral("WERKSEINSTELLUNG"));
    }

    void anlegenUndLoeschen()
    {
        const auto z = zustand();
        QCOMPARE(z->eigeneAblesung(), QStringLiteral("0 VON 3"));
        // The button names the slot it would fill, so with no custom modes it says 1 and not 0.
        QCOMPARE(z->anlegenText(), QStringLiteral("+ Eigener Modus · 1 von 3"));
        QVERIFY(z->eigeneFussnote().startsWith(QStringLiteral("Name und Satz")));
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            const auto id = z->eigenenAnlegen();
            QVERIFY(id);
            z->platte().eigenenNamenSetzen(QStringLiteral("m%1").arg(i), *id);
            ids.append(*id);
        }
        QCOMPARE(z->eigeneAblesung(), QStringLiteral("3 VON 3"));
        QCOMPARE(z->eigeneFussnote(), QStringLiteral("Alle 3 eigenen Modi sind vergeben."));
        // With all three slots taken, creating returns no id.
        QVERIFY(!z->eigenenAnlegen());

        // The first click only marks a mode. Clicking ids[1] moves the mark there and deletes
        // nothing, so three modes remain; the second click on ids[1] removes it, clears the mark
        // and leaves two, in the settings as well.
        z->loeschenKlicken(ids[0]);
        QCOMPARE(z->loeschbereit(), std::optional<QString>(ids[0]));
        z->loeschenKlicken(ids[1]);
        QCOMPARE(z->loeschbereit(), std::optional<QString>(ids[1]));
        QCOMPARE(z->platte().eigene().size(), 3);
        z->loeschenKlicken(ids[1]);
        QVERIFY(!z->loeschbereit());
        QCOMPARE(z->platte().eigene().size(), 2);
        QCOMPARE(EigenerModus::alle(&s).size(), 2);
        QVERIFY(z->eigeneFussnote().startsWith(QStringLiteral("Name und Satz")));

        // Marks ids[0] again. Creating a mode, possible because a slot is free, must drop that
        // mark.
        z->loeschenKlicken(ids[0]);
        QVERIFY(z->eigenenAnlegen());
        QVERIFY(!z->loeschbereit());
    }

    void verschwindenBrichtAbUndSpeichert()
    {
        // The held route keeps the probe from finishing, so it is certain to be running when the
        // tab disappears.
        m_wege.anhalten = true;
        const auto z = zustand();
        z->erscheinen();
        const auto id = z->eigenenAnlegen();
        z->probe();
        QVERIFY(z->platte().laeuft());
        z->platte().eigenenSatzSetzen(QStringLiteral("förmlich"), *id);
        z->verschwinden();
        QVERIFY(!z->platte().laeuft());
        // A cancelled run leaves no result, and the reading returns to its initial text.
        QCOMPARE(z->ergebnisAblesung(), QStringLiteral("PROBE"));
        // The held calls drain through the event loop, so this polls until none is waiting instead
        // of comparing once.
        QTRY_COMPARE(m_wege.wartend(), 0);
        QCOMPARE(EigenerModus::alle(&s).size(), 1);
        // The mirror of the custom modes' sentences is written by the full save.
        QCOMPARE(s.string(QStringLiteral("styleAddon.") + *id), std::optional<QString>(QStringLiteral("förmlich")));
    }
};

WORTFANG_TEST_GUI_MAIN(TestModiTabZustand)
#include "tst_ModiTabZustand.moc"
