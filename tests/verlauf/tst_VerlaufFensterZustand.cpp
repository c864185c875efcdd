/*
 * Runs the history window's state object over a real store that writes to a temporary folder.
 * Before each test the user defaults are cleared, the history file is removed and a new store is
 * opened on the same path. A test then fills the store with setEintraege(), drives a
 * VerlaufFensterZustand built on that store and compares what it shows: the filtered list, the
 * selection and the texts. The deleting tests also open the written file with a second store, and
 * for that the first one has to finish with abwarten(). Search matching and row names are checked
 * directly on VerlaufAnzeige, without a store.
 */
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/UserDefaults.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/VerlaufAnzeige.h"
#include "verlauf/VerlaufFensterZustand.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The file as the next start reads it.
QList<MacVerlaufEintrag> wiedergelesen(const QString& datei)
{
    // A second store on the same path sees just what was written to the file, so the caller must
    // let its own store finish first with abwarten().
    MacVerlaufStore store(datei);
    store.abwarten();
    return store.eintraege();
}

// Each call makes a new id, so two entries with equal texts still count as different. A real
// duplicate needs a copy of one returned value. The date is fixed to 1 March 2026, 12:30 UTC,
// which gives the search test a known year to look for.
MacVerlaufEintrag eintrag(const QString& roh, std::optional<QString> poliert = std::nullopt,
                          const QString& modus = u"message"_s, const QString& motor = u"Apple"_s)
{
    return MacVerlaufEintrag{
        QUuid::createUuid(), QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC), roh, poliert, motor, modus,
        u"de-DE"_s};
}

} // namespace

// The history window's state and rules without a display: the search, the arrow keys, deleting,
// the pane's entry and version, and the names in the rows.
class TestVerlaufFensterZustand : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    // Replaced in init(). A state object is a local of its test and is gone before the store it
    // was built on. The folder is declared first, so it outlives the last store.
    std::unique_ptr<MacVerlaufStore> m_store;

    // Reduces the filtered entries to their raw texts and keeps the order, so one comparison
    // checks both which rows are shown and how they are sorted.
    QList<QString> gefiltert(const VerlaufFensterZustand& z)
    {
        QList<QString> texte;
        for (const MacVerlaufEintrag& e : z.gefiltert())
            texte.append(e.roh);
        return texte;
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        // The folder is shared by all tests of this class, so the file must go before the new
        // store opens it, or a test would start with its predecessor's entries.
        QFile::remove(m_ordner.filePath(u"verlauf.json"_s));
        m_store = std::make_unique<MacVerlaufStore>(m_ordner.filePath(u"verlauf.json"_s));
    }

    void suche_data()
    {
        QTest::addColumn<QString>("roh");
        // A null string stands for an entry without a polished text; suche() turns it into
        // nullopt.
        QTest::addColumn<QString>("poliert");
        QTest::addColumn<QString>("suchtext");
        QTest::addColumn<bool>("gefunden");
        QTest::addRow("leer findet alles") << u"abc"_s << QString() << QString() << true;
        QTest::addRow("Großschreibung gleich") << u"Das Meeting am Montag"_s << QString() << u"MEETING"_s << true;
        // The entry has u followed by the combining U+0308, six code units, while the search text
        // has the single letter ü, five units. A plain unit by unit comparison would miss it, so
        // both sides need the same composition first.
        QTest::addRow("zusammengesetzt findet zerlegt") << u"Gru\u0308ße"_s << QString() << u"Grüße"_s << true;
        QTest::addRow("zerlegt findet zusammengesetzt") << u"Grüße"_s << QString() << u"Gru\u0308ße"_s << true;
        QTest::addRow("Umlaut und Grundbuchstabe verschieden") << u"Grüße"_s << QString() << u"Gruse"_s << false;
        // The counterpart to the two composition rows: treating both spellings of ü as equal must
        // not go as far as dropping the mark.
        QTest::addRow("ohne Umlaut nicht gefunden") << u"Bücher"_s << QString() << u"bucher"_s << false;
        QTest::addRow("Akzent zählt") << u"Café"_s << QString() << u"cafe"_s << false;
        QTest::addRow("Leerzeichen") << u"zwei Wörter"_s << QString() << u" "_s << true;
        // If the space were trimmed away, the search text would be empty and would match
        // everything, as in the first row.
        QTest::addRow("Leerzeichen ohne Treffer") << u"einwort"_s << QString() << u" "_s << false;
        QTest::addRow("nur im polierten Text") << u"roh"_s << u"Poliert mit Zusatz"_s << u"zusatz"_s << true;
        QTest::addRow("Suchtext wird nicht getrimmt") << u"ab"_s << QString() << u"ab "_s << false;
    }

    void suche()
    {
        QFETCH(QString, roh);
        QFETCH(QString, poliert);
        QFETCH(QString, suchtext);
        QFETCH(bool, gefunden);
        const MacVerlaufEintrag e = eintrag(roh, poliert.isNull() ? std::nullopt : std::optional<QString>(poliert));
        QCOMPARE(VerlaufAnzeige::trifft(e, suchtext), gefunden);
    }

    void sucheSiehtNichtInMotorModusDatum()
    {
        // All three search texts below do occur in the entry's fields: engine, mode and the year
        // of its date. A search that reached beyond the two texts would hit.
        const MacVerlaufEintrag e = eintrag(u"Hallo"_s, std::nullopt, u"note"_s, u"Whisper"_s);
        QVERIFY(!VerlaufAnzeige::trifft(e, u"Whisper"_s));
        QVERIFY(!VerlaufAnzeige::trifft(e, u"note"_s));
        QVERIFY(!VerlaufAnzeige::trifft(e, u"2026"_s));
    }

    void listeUndLeereAnzeige()
    {
        VerlaufFensterZustand z(*m_store);
        QCOMPARE(z.leer()->titel, u"Noch keine Diktate"_s);
        QCOMPARE(z.leer()->text, u"Fertige Diktate erscheinen hier — roh und poliert."_s);
        QVERIFY(!z.alleLoeschenMoeglich());

        QSignalSpy liste(&z, &VerlaufFensterZustand::listeGeaendert);
        // The state object already exists here and must follow the store. Three entries set in one
        // call give one signal, not one for each entry.
        m_store->setEintraege({eintrag(u"drei"_s), eintrag(u"zwei"_s), eintrag(u"eins"_s)});
        QCOMPARE(liste.count(), 1);
        QCOMPARE(gefiltert(z), (QList<QString>{u"drei"_s, u"zwei"_s, u"eins"_s}));
        QCOMPARE(z.leer(), std::nullopt);
        // Capital R hits just "drei", since neither "zwei" nor "eins" has an r. The next search,
        // "ei", is in all three and must give back the full list in its old order.
        z.setSuchtext(u"R"_s);
        QCOMPARE(gefiltert(z), (QList<QString>{u"drei"_s}));
        z.setSuchtext(u"ei"_s);
        QCOMPARE(gefiltert(z), (QList<QString>{u"drei"_s, u"zwei"_s, u"eins"_s}));
        z.setSuchtext(u"vier"_s);
        QCOMPARE(z.leer()->titel, u"Keine Treffer"_s);
        QCOMPARE(z.leer()->text, u"Kein Rohtext enthält „vier“."_s);
        // The confirmation counts all entries, not the shown ones.
        QCOMPARE(z.alleLoeschenText(), u"Alle 3 Einträge werden entfernt. Das lässt sich nicht rückgängig machen."_s);
    }

    void pfeiltasten()
    {
        VerlaufFensterZustand z(*m_store);
        z.runter(); // empty: nothing
        z.hoch();
        QCOMPARE(z.auswahlID(), std::nullopt);

        const QList<MacVerlaufEintrag> liste{eintrag(u"a"_s), eintrag(u"b"_s), eintrag(u"c"_s)};
        // The entries arrive after the key presses on the empty list, which must have left no
        // selection behind: the first press down then lands on row 0, not row 1.
        m_store->setEintraege(liste);
        z.runter();
        QCOMPARE(z.auswahlID(), liste[0].id);
        z.hoch(); // on the first row it stays
        QCOMPARE(z.auswahlID(), liste[0].id);
        z.runter();
        z.runter();
        QCOMPARE(z.auswahlID(), liste[2].id);
        z.runter(); // on the last row it stays
        QCOMPARE(z.auswahlID(), liste[2].id);
        z.hoch();
        QCOMPARE(z.auswahlID(), liste[1].id);

        // A selection the search hides counts as none.
        z.setSuchtext(u"c"_s);
        // With the search "c" only liste[2] is shown, so both keys must land there. The hidden
        // entry is selected again before the second key, because the first key has already moved
        // the selection.
        z.waehlen(liste[0].id);
        z.hoch();
        QCOMPARE(z.auswahlID(), liste[2].id);
        z.waehlen(liste[0].id);
        z.runter();
        QCOMPARE(z.auswahlID(), liste[2].id);
    }

    void paneUndLoeschen()
    {
        const QList<MacVerlaufEintrag> liste{eintrag(u"a"_s, u"A."_s), eintrag(u"b"_s), eintrag(u"c"_s)};
        m_store->setEintraege(liste);
        VerlaufFensterZustand z(*m_store);
        QCOMPARE(z.ausgewaehlt(), std::nullopt);
        z.waehlen(liste[0].id);
        QCOMPARE(z.gezeigterText(*z.ausgewaehlt()), u"A."_s);
        z.setZeigtPoliert(false);
        QCOMPARE(z.gezeigterText(*z.ausgewaehlt()), u"a"_s);

        // A search that hides the entry leaves it in the pane.
        z.setSuchtext(u"b"_s);
        // The pane's entry is therefore looked up among all entries, not among the filtered ones.
        QCOMPARE(z.ausgewaehlt(), liste[0]);

        // The version choice stays while the selection moves...
        z.waehlen(liste[1].id);
        QVERIFY(!z.zeigtPoliert());
        // ... and starts on the polished version after the pane showed nothing.
        z.loeschen(liste[1].id);
        // Deleting leaves the selected id as it was. It just finds no entry any more, so code that
        // reads auswahlID() can't take it as proof that the entry exists.
        QCOMPARE(z.auswahlID(), liste[1].id);
        QCOMPARE(z.ausgewaehlt(), std::nullopt);
        QTRY_COMPARE(m_store->eintraege().size(), 2);
        z.waehlen(liste[2].id);
        QVERIFY(z.zeigtPoliert());
        // An entry without a polished text shows its raw text either way.
        QCOMPARE(z.gezeigterText(*z.ausgewaehlt()), u"c"_s);

        z.alleLoeschen(z.alleKennungen());
        QVERIFY(m_store->eintraege().isEmpty());
        QCOMPARE(z.auswahlID(), liste[2].id);
        QCOMPARE(z.ausgewaehlt(), std::nullopt);
        // The store's list is empty at once, but the file may lag behind. Without this wait the
        // second store could still read the old entries.
        m_store->abwarten();
        QCOMPARE(wiedergelesen(m_store->datei()).size(), 0);
    }

    void loeschenEntferntJedeKopie()
    {
        // One value used twice below gives two entries with the same id. A delete that stopped at
        // the first match would leave one "x" behind, in the list and in the file.
        const MacVerlaufEintrag doppelt = eintrag(u"x"_s);
        m_store->setEintraege({doppelt, eintrag(u"y"_s), doppelt});
        VerlaufFensterZustand z(*m_store);
        z.loeschen(doppelt.id);
        QCOMPARE(gefiltert(z), QList<QString>{u"y"_s});
        m_store->abwarten();
        QCOMPARE(wiedergelesen(m_store->datei()).size(), 1);
    }

    void popoverAnfragen()
    {
        const MacVerlaufEintrag e = eintrag(u"a"_s);
        m_store->setEintraege({e});
        VerlaufFensterZustand z(*m_store);
        QSignalSpy polieren(&z, &VerlaufFensterZustand::erneutPolierenAngefragt);
        QSignalSpy korrektur(&z, &VerlaufFensterZustand::wortKorrekturAngefragt);
        // Nothing was selected before, so the selection checked next comes from the request
        // itself.
        z.erneutPolierenAnfragen(e.id);
        QCOMPARE(z.auswahlID(), e.id);
        QCOMPARE(polieren.count(), 1);
        z.wortKorrekturAnfragen(e.id);
        QCOMPARE(korrektur.count(), 1);
    }

    void namenInDenZeilen()
    {
        // The default locale holds for the whole process. The expected weekday, month name and
        // date order depend on it.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const MacVerlaufEintrag notiz = eintrag(u"a"_s, std::nullopt, u"note"_s, u"Apple"_s);
        QCOMPARE(VerlaufAnzeige::zeilenInfo(notiz), u"Geräte-Erkennung · Notiz"_s);
        // This mode and engine name come out unchanged, whereas "note" and "Apple" above are shown
        // under other names.
        const MacVerlaufEintrag bearbeitet = eintrag(u"a"_s, u"b"_s, u"Bearbeiten"_s, u"Whisper"_s);
        QCOMPARE(VerlaufAnzeige::zeilenInfo(bearbeitet), u"Whisper · Bearbeiten"_s);
        // A name set by the user replaces the built-in one and is trimmed. It also applies to
        // entries that carry the display name "Notiz" in place of the key "note".
        UserDefaults::standard().set(u"modusName.note"_s, u"  Tagebuch "_s);
        QCOMPARE(VerlaufAnzeige::modusName(u"note"_s), u"Tagebuch"_s);
        QCOMPARE(VerlaufAnzeige::modusName(u"Notiz"_s), u"Tagebuch"_s);

        MacVerlaufEintrag e = notiz;
        // eintrag() sets the time in UTC, which would be shown differently from one time zone to
        // the next. Local time makes 12:30 hold on every machine.
        e.datum = QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::LocalTime);
        QCOMPARE(VerlaufAnzeige::zeilenDatum(e.datum), u"01.03.26 12:30"_s);
        QCOMPARE(VerlaufAnzeige::metaZeile(e), u"Sonntag, 1. März 2026, 12:30 · Geräte-Erkennung · Tagebuch"_s);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included below
// it.
WORTFANG_TEST_MAIN(TestVerlaufFensterZustand)
#include "tst_VerlaufFensterZustand.moc"
