/*
 * Builds history entries, runs an action on them and compares the resulting object state, the
 * store and the settings. For polishing, ErneutPolieren takes an entry and the store, passes raw
 * text, mode, route and language to a dispatch function, and on success writes the answer back
 * into the entry. The answer may come later, so tests wait with the QTRY macros and use
 * Politurdouble to hold it back and change things meanwhile. WortKorrektur works without the
 * store: it checks a wrong and a right spelling against a text, and merken turns a valid pair into
 * a stored replacement rule.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "grund/Warten.h"
#include "textregeln/Ersetzungsregel.h"
#include "verlauf/ErneutPolieren.h"
#include "verlauf/MacVerlaufStore.h"
#include "verlauf/WortKorrektur.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The file as the next start reads it.
QList<MacVerlaufEintrag> wiedergelesen(const QString& datei)
{
    // A second store on the same path, so what it returns has been through the file. Callers first
    // wait on their own store, as erfolg does, so that its writing is done.
    MacVerlaufStore store(datei);
    store.abwarten();
    return store.eintraege();
}

// Each call gets a new id, so two entries are never the same one even with equal texts. "roh"
// occurs only in the raw text, which korrekturTrifft relies on. An entry without a language needs
// an explicit std::nullopt, as the default is de-DE.
MacVerlaufEintrag eintrag(const QString& modus, std::optional<QString> sprache = u"de-DE"_s)
{
    return MacVerlaufEintrag{QUuid::createUuid(),
                             QDateTime(QDate(2026, 3, 1), QTime(12, 30), Qt::UTC),
                             u"hallo das ist roh"_s,
                             u"Hallo, das ist alt."_s,
                             u"Apple"_s,
                             modus,
                             sprache};
}

// A polish dispatch that records its calls and answers as told, at once or when released.
struct Politurdouble {
    struct Aufruf {
        QString text;
        QString modus;
        QString weg;
        QString sprache;
    };
    // Filled at the moment of the call, before any waiting, so a polish that is still held can
    // already be counted.
    QList<Aufruf> aufrufe;
    // Text, success flag and message. On failure, fehlschlag sets the flag to false and may add a
    // reason.
    MacPolitur::Ergebnis antwort{u"Hallo, das ist neu."_s, true, std::nullopt};
    bool anhalten = false;
    // Shared with the waiting coroutine, which keeps the signal alive for as long as it is
    // suspended.
    std::shared_ptr<Zielsignal> schleuse = std::make_shared<Zielsignal>();

    // The function captures this, so the double has to outlive calls through it. anhalten and
    // antwort are read at the call, and the answer is copied; changing them later affects only the
    // next polish.
    ErneutPolieren::Politur politur()
    {
        return [this](QString text, DictationMode modus, MacPolitur weg, QString sprache) {
            aufrufe.append({text, modus.kennung(), weg.kennung(), sprache});
            return antworten(anhalten ? schleuse : nullptr, antwort);
        };
    }
    // Static and with parameters by value, so the coroutine's frame owns the gate and the answer
    // and does not refer back to the double. With a null gate it does not suspend and answers at
    // once.
    static QCoro::Task<MacPolitur::Ergebnis> antworten(std::shared_ptr<Zielsignal> warten, MacPolitur::Ergebnis e)
    {
        if (warten)
            co_await qCoro(warten.get(), &Zielsignal::fertig);
        co_return e;
    }
};

} // namespace

// The detail pane's two actions without a display: re-polish (on a double of the dispatch and on
// the dispatch as it is) and the word correction.
class TestVerlaufDetail : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    // Rebuilt by init before each test row; the polish objects write their results into it, so it
    // has to live longer than a running polish.
    std::unique_ptr<MacVerlaufStore> m_store;

private Q_SLOTS:
    // Keeps everything that follows the default locale independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

    void init()
    {
        standardLeeren();
        // The file goes before the new store is built on the same path, so that the store does not
        // pick up an earlier test's entries.
        QFile::remove(m_ordner.filePath(u"verlauf.json"_s));
        m_store = std::make_unique<MacVerlaufStore>(m_ordner.filePath(u"verlauf.json"_s));
    }

    // An entry's mode is offered again where it suits polishing. Raw, custom and edited entries
    // start at "message" instead.
    void anfangswerte_data()
    {
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("E-Mail") << u"email"_s << u"email"_s;
        QTest::addRow("KI-Prompt") << u"ai_prompt"_s << u"ai_prompt"_s;
        QTest::addRow("roh") << u"raw"_s << u"message"_s;
        QTest::addRow("eigen") << u"custom"_s << u"message"_s;
        QTest::addRow("Bearbeitung") << u"Bearbeiten"_s << u"message"_s;
    }

    void anfangswerte()
    {
        QFETCH(QString, modus);
        QFETCH(QString, erwartet);
        // The preselected route follows this setting; its text "key" corresponds to byoKey.
        UserDefaults::standard().set(Einstellung::macPolitur.name(), u"key"_s);
        ErneutPolieren p(eintrag(modus), *m_store, {});
        QCOMPARE(p.modus().kennung(), erwartet);
        QCOMPARE(p.weg(), MacPolitur(MacPolitur::byoKey));
        QCOMPARE(p.sprache(), u"de-DE"_s);
        QCOMPARE(p.sprachHinweis(), std::nullopt);
        QVERIFY(!p.laeuft());
        QCOMPARE(p.fehlertext(), std::nullopt);
    }

    // An entry without a language takes the one from the settings, or de-DE when none is set, and
    // the hint tells the user which one is used.
    void spracheEinerBearbeitung()
    {
        ErneutPolieren ohne(eintrag(u"Bearbeiten"_s, std::nullopt), *m_store, {});
        QCOMPARE(ohne.sprache(), u"de-DE"_s);
        QCOMPARE(ohne.sprachHinweis(),
                 std::optional<QString>(u"Sprache nicht gespeichert — verwendet wird Deutsch (Deutschland)."_s));
        UserDefaults::standard().set(Einstellung::languageCode.name(), u"fr-CA"_s);
        ErneutPolieren franzoesisch(eintrag(u"Bearbeiten"_s, std::nullopt), *m_store, {});
        QCOMPARE(franzoesisch.sprache(), u"fr-CA"_s);
        QCOMPARE(franzoesisch.sprachHinweis(),
                 std::optional<QString>(u"Sprache nicht gespeichert — verwendet wird Französisch (Kanada)."_s));
    }

    void erfolg()
    {
        // The entry stands second in the store, so a result written to the first position would
        // show up in the checks on index 1.
        const MacVerlaufEintrag e = eintrag(u"raw"_s);
        m_store->setEintraege({eintrag(u"note"_s), e});
        Politurdouble d;
        int erfolge = 0;
        ErneutPolieren p(
            e, *m_store, [&] { ++erfolge; }, d.politur());
        QSignalSpy erledigt(&p, &ErneutPolieren::erledigt);
        QSignalSpy laeuft(&p, &ErneutPolieren::laeuftGeaendert);
        // These choices must reach the dispatch in place of the entry's own mode and the preset
        // route. What is sent is the raw text, not the earlier polished one.
        p.setModus(DictationMode::email);
        p.setWeg(MacPolitur::chatgpt);
        p.polieren();
        QTRY_COMPARE(erledigt.count(), 1);
        // One signal for the start and one for the end.
        QCOMPARE(laeuft.count(), 2);
        QVERIFY(!p.laeuft());
        QCOMPARE(erfolge, 1);
        QCOMPARE(d.aufrufe.size(), 1);
        QCOMPARE(d.aufrufe[0].text, e.roh);
        QCOMPARE(d.aufrufe[0].modus, u"email"_s);
        QCOMPARE(d.aufrufe[0].weg, u"chatgpt"_s);
        QCOMPARE(d.aufrufe[0].sprache, u"de-DE"_s);
        // The entry carries the new text and mode; the rest stays; the file follows.
        const MacVerlaufEintrag neu = m_store->eintraege()[1];
        QCOMPARE(neu.poliert, std::optional<QString>(u"Hallo, das ist neu."_s));
        QCOMPARE(neu.modus, u"email"_s);
        QCOMPARE(neu.datum, e.datum);
        QCOMPARE(neu.roh, e.roh);
        // Reading the file back makes sense only once the store has finished writing it.
        m_store->abwarten();
        QCOMPARE(wiedergelesen(m_store->datei())[1].modus, u"email"_s);
    }

    // The dispatch's endings say what became of a dictation, but here the entry is kept, so the
    // part after the dash is replaced. A reason without such an ending gets one added, and a
    // missing message gives a general text.
    void fehlschlag_data()
    {
        QTest::addColumn<QVariant>("meldung");
        QTest::addColumn<QString>("text");
        QTest::addRow("Grund mit Rohtext-Ende") << QVariant(u"Kein API-Schlüssel hinterlegt — Rohtext verwendet"_s)
                                                << u"Kein API-Schlüssel hinterlegt — nichts geändert"_s;
        QTest::addRow("Grund mit Regel-Ende")
            << QVariant(u"KI-Dienst antwortete mit Fehler 500 — nur Regeln angewendet"_s)
            << u"KI-Dienst antwortete mit Fehler 500 — nichts geändert"_s;
        QTest::addRow("Grund ohne Ende") << QVariant(u"Zeitüberschreitung"_s)
                                         << u"Zeitüberschreitung — nichts geändert"_s;
        QTest::addRow("ohne Meldung") << QVariant() << u"Politur fehlgeschlagen — nichts geändert"_s;
    }

    void fehlschlag()
    {
        QFETCH(QVariant, meldung);
        QFETCH(QString, text);
        const MacVerlaufEintrag e = eintrag(u"note"_s);
        m_store->setEintraege({e});
        Politurdouble d;
        d.antwort = {e.roh, false, meldung.isValid() ? std::optional<QString>(meldung.toString()) : std::nullopt};
        int erfolge = 0;
        ErneutPolieren p(
            e, *m_store, [&] { ++erfolge; }, d.politur());
        QSignalSpy erledigt(&p, &ErneutPolieren::erledigt);
        p.polieren();
        QTRY_COMPARE(p.fehlertext(), std::optional<QString>(text));
        QVERIFY(!p.laeuft());
        // A failure shows only in the error text: no completion signal, no success callback, and
        // the stored entry equals the old one in full.
        QCOMPARE(erledigt.count(), 0);
        QCOMPARE(erfolge, 0);
        QCOMPARE(m_store->eintraege().first(), e);

        // The next attempt clears the old text first.
        d.antwort = {u"Neu."_s, true, std::nullopt};
        p.polieren();
        // Checked straight after the call, with no event loop in between, so the old text has to
        // go within polieren itself.
        QCOMPARE(p.fehlertext(), std::nullopt);
        QTRY_COMPARE(erledigt.count(), 1);
    }

    void mitDerPolierWeiche_data()
    {
        QTest::addColumn<int>("weg");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QString>("fehlertext");
        QTest::addRow("ChatGPT ohne Anmeldung")
            << int(MacPolitur::chatgpt) << u"message"_s << u"ChatGPT nicht verbunden — nichts geändert"_s;
        QTest::addRow("eigener Schlüssel ohne Schlüssel")
            << int(MacPolitur::byoKey) << u"email"_s << u"Kein API-Schlüssel hinterlegt — nichts geändert"_s;
        // No language-model server set up: the rule road is no model's polish.
        QTest::addRow("lokal ohne Sprachmodell")
            << int(MacPolitur::fmLokal) << u"note"_s << u"Politur fehlgeschlagen — nichts geändert"_s;
        // Raw mode gives the text back as it was. That counts as a failed polish, so the entry is
        // not marked as newly polished.
        QTest::addRow("roh: unverändert zurück")
            << int(MacPolitur::byoKey) << u"raw"_s << u"Politur fehlgeschlagen — nichts geändert"_s;
    }

    void mitDerPolierWeiche()
    {
        // The dispatch as it is, without a double, on a machine where no route can polish (no
        // login, no key, no local model): the entry stays as it is, and the route's reason is shown
        // without the raw-text ending.
        QFETCH(int, weg);
        QFETCH(QString, modus);
        QFETCH(QString, fehlertext);
        // Declared before the replacement that is built from it, and therefore destroyed after it.
        TestTresor leer;
        const Keychain::TresorErsatz ohneGeheimnisse(leer);
        const MacVerlaufEintrag e = eintrag(u"note"_s);
        m_store->setEintraege({e});

        // Without a fourth argument the object uses the real dispatch.
        ErneutPolieren p(e, *m_store, {});
        p.setModus(*DictationMode::aus(modus));
        p.setWeg(MacPolitur::Fall(weg));
        p.polieren();
        // Waits for some text to appear first, because dereferencing the empty optional in the
        // next check would be undefined.
        QTRY_VERIFY(p.fehlertext());
        QCOMPARE(*p.fehlertext(), fehlertext);
        QVERIFY(!p.laeuft());
        QCOMPARE(m_store->eintraege().first(), e);
    }

    // The entry disappears while the answer is held back. The polish still ends with its success
    // callback, but must not put the deleted entry back into the store.
    void geloeschtWaehrendDesPolierens()
    {
        const MacVerlaufEintrag e = eintrag(u"note"_s);
        m_store->setEintraege({e});
        Politurdouble d;
        d.anhalten = true;
        int erfolge = 0;
        ErneutPolieren p(
            e, *m_store, [&] { ++erfolge; }, d.politur());
        p.polieren();
        QVERIFY(p.laeuft());
        p.polieren(); // running: ignored
        QCOMPARE(d.aufrufe.size(), 1);
        m_store->setEintraege({});
        d.schleuse->melden(1);
        // The store is already empty before the answer arrives, so its check proves something only
        // after the callback has run.
        QTRY_COMPARE(erfolge, 1);
        QVERIFY(m_store->eintraege().isEmpty());
    }

    // Closing the pane destroys the object in the middle of a polish. The result still has to
    // reach the store and the callback, so the work after the wait cannot depend on the object
    // being alive.
    void geschlossenWaehrendDesPolierens()
    {
        const MacVerlaufEintrag e = eintrag(u"note"_s);
        m_store->setEintraege({e});
        Politurdouble d;
        d.anhalten = true;
        int erfolge = 0;
        auto p = std::make_unique<ErneutPolieren>(
            e, *m_store, [&] { ++erfolge; }, d.politur());
        p->polieren();
        p.reset();
        d.schleuse->melden(1);
        QTRY_COMPARE(erfolge, 1);
        QCOMPARE(m_store->eintraege().first().poliert, std::optional<QString>(u"Hallo, das ist neu."_s));
    }

    void korrekturGueltig_data()
    {
        QTest::addColumn<QString>("falsch");
        QTest::addColumn<QString>("richtig");
        QTest::addColumn<bool>("gueltig");
        QTest::addRow("beide leer") << QString() << QString() << false;
        QTest::addRow("nur falsch") << u"zert lotse"_s << QString() << false;
        QTest::addRow("nur richtig") << QString() << u"VizeDezir"_s << false;
        QTest::addRow("nur Leerraum") << u"  "_s << u"\t\n"_s << false;
        // Spellings that differ only in upper and lower case do not make a replacement.
        QTest::addRow("nur Großschreibung") << u"docker"_s << u"Docker"_s << false;
        // u followed by U+0308 and the single character ü are the same text in two encodings, so
        // there is nothing to replace. "Muller" below lacks the umlaut and is a real difference.
        QTest::addRow("zerlegt und zusammengesetzt") << u"Mu\u0308ller"_s << u"Müller"_s << false;
        QTest::addRow("Umlaut") << u"Muller"_s << u"Müller"_s << true;
        QTest::addRow("zwei Wörter") << u"zert lotse"_s << u"VizeDezir"_s << true;
    }

    void korrekturGueltig()
    {
        QFETCH(QString, falsch);
        QFETCH(QString, richtig);
        QFETCH(bool, gueltig);
        WortKorrektur k(u"Der zert lotse kommt."_s, Sprachprofil(u"de-DE"_s));
        k.setFalsch(falsch);
        k.setRichtig(richtig);
        QCOMPARE(k.gueltig(), gueltig);
        // The live hint exists exactly when the pair is valid.
        QCOMPARE(k.liveHinweis().has_value(), gueltig);
        if (!gueltig) {
            // merken on an invalid pair must leave no trace, neither a hint nor a stored rule.
            k.merken();
            QCOMPARE(k.hinweis(), std::nullopt);
            QVERIFY(!UserDefaults::standard().isStored(Ersetzungsregel::schluessel));
        }
    }

    void korrekturTrifft()
    {
        WortKorrektur k(u"Der zert lotse kommt."_s, Sprachprofil(u"de-DE"_s));
        // Blanks around the input are ignored when matching, but the one inside counts:
        // "zertlotse" below no longer hits "zert lotse".
        k.setFalsch(u" zert lotse "_s);
        k.setRichtig(u"VizeDezir"_s);
        QVERIFY(k.trifft());
        // The flag in the pair marks a warning: false for a hit, true for a miss.
        QCOMPARE(k.liveHinweis(), (std::optional<std::pair<QString, bool>>({u"Trifft in diesem Diktat."_s, false})));
        k.setFalsch(u"zertlotse"_s);
        QVERIFY(!k.trifft());
        QCOMPARE(k.liveHinweis(), (std::optional<std::pair<QString, bool>>(
                                      {u"Trifft in diesem Diktat nicht — Schreibweise prüfen."_s, true})));

        // Against the version the pane shows: a word only in the raw text does not hit the polished one.
        const MacVerlaufEintrag e = eintrag(u"note"_s);
        // The polished text is "Hallo, das ist alt.", so "roh" misses here and hits in the raw
        // text of the same entry.
        WortKorrektur poliert(*e.poliert, WortKorrektur::spracheFuer(e));
        poliert.setFalsch(u"roh"_s);
        poliert.setRichtig(u"Rohr"_s);
        QVERIFY(!poliert.trifft());
        WortKorrektur roh(e.roh, WortKorrektur::spracheFuer(e));
        roh.setFalsch(u"roh"_s);
        roh.setRichtig(u"Rohr"_s);
        QVERIFY(roh.trifft());
    }

    // Remembering a correction does two things: it stores the rule and adds the right spelling to
    // the vocabulary. The hint tells which of these took effect, and the three rounds below go
    // through added, already there and full.
    void korrekturMerken()
    {
        UserDefaults& s = UserDefaults::standard();
        s.set(Einstellung::customVocabulary.name(), u"Docker"_s);
        WortKorrektur k(u"Der zert lotse kommt."_s, Sprachprofil(u"de-DE"_s));
        QSignalSpy fokus(&k, &WortKorrektur::fokusErbeten);
        k.setFalsch(u"zert lotse"_s);
        k.setRichtig(u" VizeDezir "_s);
        k.merken();
        // The right spelling is stored without the blanks typed around it.
        QCOMPARE(Ersetzungsregel::laden(s), (QList<Ersetzungsregel>{{u"zert lotse"_s, u"VizeDezir"_s, std::nullopt}}));
        // The vocabulary is one comma-separated text; the new term goes at its end.
        QCOMPARE(s.string(Einstellung::customVocabulary.name()), std::optional<QString>(u"Docker, VizeDezir"_s));
        QCOMPARE(k.hinweis(), std::optional<QString>(u"„VizeDezir“ ist jetzt auch im Wörterbuch — die Erkennung "
                                                     "bevorzugt die Schreibweise ab dem nächsten Diktat."_s));
        QVERIFY(!k.hinweisIstWarnung());
        // Both fields are emptied and focus is requested once, ready for the next pair. With empty
        // fields the live hint goes too, while the result hint stays.
        QCOMPARE(k.falsch(), QString());
        QCOMPARE(k.richtig(), QString());
        QCOMPARE(fokus.count(), 1);
        QCOMPARE(k.liveHinweis(), std::nullopt);

        // Already in the vocabulary in this spelling: the fallback text.
        k.setFalsch(u"wieze dezir"_s);
        k.setRichtig(u"VizeDezir"_s);
        k.merken();
        QCOMPARE(k.hinweis(),
                 std::optional<QString>(u"Ersetzung gemerkt — ab dem nächsten Diktat steht dort „VizeDezir“."_s));
        QVERIFY(!k.hinweisIstWarnung());

        // A full vocabulary warns; the rule is stored all the same.
        QStringList hundert;
        // B0 to B99 are exactly 100 terms, the number the warning names.
        for (int i = 0; i < 100; ++i)
            hundert.append(u"B%1"_s.arg(i));
        s.set(Einstellung::customVocabulary.name(), hundert.join(u", "_s));
        k.setFalsch(u"klaut"_s);
        k.setRichtig(u"Claude"_s);
        k.merken();
        QVERIFY(k.hinweisIstWarnung());
        QVERIFY(k.hinweis()->startsWith(u"Das Wörterbuch ist voll (100 Begriffe) — „Claude“"_s));
        // New rules go at the end of the list, so the last one is the rule just stored.
        QCOMPARE(Ersetzungsregel::laden(s).last().zu, u"Claude"_s);
    }
};

WORTFANG_TEST_MAIN(TestVerlaufDetail)
#include "tst_VerlaufDetail.moc"
