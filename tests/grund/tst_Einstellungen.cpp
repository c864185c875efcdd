/*
 * Checks the settings accessors, the migration of old mode names, the choice of key and the mode
 * names themselves. Tests put raw values under their stored names into the shared UserDefaults or
 * the substitute secret store, then read them back through Einstellungen or DictationMode. init()
 * resets both stores before each test function and data row, while migration() works on a settings
 * file of its own. Qt Test runs the slots in the order of their declaration, and the first one
 * relies on that.
 */
#include "LogLeser.h"
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/Einstellungen.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"

#include <QTemporaryDir>

class TestEinstellungen : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;
    TestTresor m_tresor;
    // Has to be declared after m_tresor, which it refers to: members are built in this order and
    // destroyed in reverse. The substitute thus stays in place for the whole life of the test
    // object.
    Keychain::TresorErsatz m_ersatz{m_tresor};
    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    // Must run first: the process-wide migration runs at the first accessor call.
    void alterModusWirdBeimErstenZugriffNormalisiert()
    {
        s.set(Einstellung::modeAlt.name(), QStringLiteral("E-Mail"));
        // No dictationMode is stored, so the answer comes from the value under modeAlt. That value
        // is rewritten in the store as well, from "E-Mail" to "email", and not just translated on
        // reading.
        QCOMPARE(Einstellungen::diktatModus(), QStringLiteral("email"));
        QCOMPARE(s.string(Einstellung::modeAlt.name()), std::optional<QString>(QStringLiteral("email")));
    }

    void init()
    {
        standardLeeren();
        // The map belongs to the test object and not to a single test, so keys from one row would
        // otherwise decide the result of the next.
        m_tresor.eintraege.clear();
    }

    void diktatModusVorgaben()
    {
        // The default "message" applies when nothing is stored. A stored value is handed back
        // without a check against the known modes, as the empty and the unknown one below show.
        QCOMPARE(Einstellungen::diktatModus(), QStringLiteral("message"));
        s.set(Einstellung::dictationMode.name(), QString());
        QCOMPARE(Einstellungen::diktatModus(), QString()); // stored as is, even when empty
        s.set(Einstellung::dictationMode.name(), QStringLiteral("unbekannt"));
        QCOMPARE(Einstellungen::diktatModus(), QStringLiteral("unbekannt"));
    }

    void migration()
    {
        // A separate file lets the migration run here although the one for the shared settings has
        // already taken place in this process.
        UserDefaults alt(m_ordner.filePath(QStringLiteral("alt.json")));
        alt.set(Einstellung::dictationMode.name(), QStringLiteral("Notiz"));
        alt.set(QStringLiteral("styleAddon.Notiz"), QStringLiteral("Stichpunkte."));
        // Old and new key exist side by side: the value under "styleAddon.email" wins, and the old
        // key is dropped together with its value.
        alt.set(QStringLiteral("styleAddon.E-Mail"), QStringLiteral("alt"));
        alt.set(QStringLiteral("styleAddon.email"), QStringLiteral("neu"));
        // The number 1 has to come through the renaming of its key as a switch that reads as true.
        alt.set(QStringLiteral("kb_addon_KI-Prompt"), 1);
        alt.set(Einstellung::mitschriftModi.name(),
                QStringList{QStringLiteral("Notiz"), QStringLiteral("KI-Prompt"), QStringLiteral("fremd")});
        QVERIFY(Einstellungen::kennungenMigrieren(alt, alt));
        QCOMPARE(alt.string(Einstellung::dictationMode.name()), std::optional<QString>(QStringLiteral("note")));
        QCOMPARE(alt.string(QStringLiteral("styleAddon.note")), std::optional<QString>(QStringLiteral("Stichpunkte.")));
        QVERIFY(!alt.contains(QStringLiteral("styleAddon.Notiz")));
        QCOMPARE(alt.string(QStringLiteral("styleAddon.email")), std::optional<QString>(QStringLiteral("neu")));
        QVERIFY(!alt.contains(QStringLiteral("styleAddon.E-Mail")));
        QCOMPARE(alt.switchValue(QStringLiteral("kb_addon_ai_prompt")), std::optional<bool>(true));
        // The names become note, ai_prompt and fremd, and the list comes back sorted. An entry
        // that is no known mode name is kept.
        QCOMPARE(
            alt.stringArray(Einstellung::mitschriftModi.name()),
            std::optional<QStringList>({QStringLiteral("ai_prompt"), QStringLiteral("fremd"), QStringLiteral("note")}));
        // Both once-flags are set: a second run changes nothing, even with new old-style values.
        alt.set(Einstellung::dictationMode.name(), QStringLiteral("Notiz"));
        // The result is true for the run that migrated and false for one that finds the flags set.
        QVERIFY(!Einstellungen::kennungenMigrieren(alt, alt));
        QCOMPARE(alt.string(Einstellung::dictationMode.name()), std::optional<QString>(QStringLiteral("Notiz")));
    }

    void wortschatz_data()
    {
        QTest::addColumn<QString>("gespeichert");
        QTest::addColumn<QStringList>("begriffe");
        // The comma and the line break leave empty pieces in front, which are dropped; the blanks
        // around a term are trimmed.
        QTest::addRow("Komma, Zeile, Blanks")
            << QStringLiteral(",\n  Wortfang") << QStringList{QStringLiteral("Wortfang")};
        // Terms keep their order, and the second "b" is not merged with the first. The tab at the
        // end is trimmed like a blank.
        QTest::addRow("Reihenfolge und Doppelte")
            << QStringLiteral("b, a\nb\t")
            << QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")};
        // A tab separates nothing: it is removed at the edge of a term but kept inside one.
        QTest::addRow("Tab innen bleibt") << QStringLiteral("New\tYork") << QStringList{QStringLiteral("New\tYork")};
        QTest::addRow("leer") << QString() << QStringList{};
        // Line ends of a text synced from another system: every one separates, none stays in a term.
        const QStringList ab{QStringLiteral("Alpha"), QStringLiteral("Beta")};
        QTest::addRow("CR LF") << QStringLiteral("Alpha\r\nBeta\r\n") << ab;
        QTest::addRow("CR allein") << QStringLiteral("Alpha\rBeta\r") << ab;
        QTest::addRow("Zeilentrenner U+2028") << QStringLiteral("Alpha\u2028Beta") << ab;
        QTest::addRow("Absatztrenner U+2029") << QStringLiteral("Alpha\u2029Beta\u2029") << ab;
        // Splitting at the comma, CR and LF gives several pieces that are empty or blank; just the
        // two terms may remain.
        QTest::addRow("CR LF nach Komma und Blanks") << QStringLiteral("Alpha, \r\n Beta \r\n\r\n") << ab;
        QTest::addRow("gemischt") << QStringLiteral("Alpha\r\nBeta\rGamma\nDelta\u2028Epsilon")
                                  << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                                 QStringLiteral("Gamma"), QStringLiteral("Delta"),
                                                 QStringLiteral("Epsilon")};
    }
    void wortschatz()
    {
        QFETCH(QString, gespeichert);
        QFETCH(QStringList, begriffe);
        s.set(Einstellung::customVocabulary.name(), gespeichert);
        QCOMPARE(Einstellungen::eigenerWortschatz(), begriffe);
    }

    void schluesselWahl_data()
    {
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<QString>("cleanup");
        QTest::addColumn<QString>("erwartet");
        // The cloud entry is passed over because of its "AIza" start, and the cleanup entry takes
        // its place.
        QTest::addRow("Google als Cloud, OpenAI als cleanup")
            << QStringLiteral("AIzaXYZ") << QStringLiteral("sk-abc") << QStringLiteral("sk-abc");
        QTest::addRow("ElevenLabs als Cloud")
            << QStringLiteral("sk_eleven") << QStringLiteral("sk-abc") << QStringLiteral("sk_eleven");
        QTest::addRow("keiner passt") << QStringLiteral("AIza1") << QString() << QString();
    }
    void schluesselWahl()
    {
        QFETCH(QString, cloud);
        QFETCH(QString, cleanup);
        QFETCH(QString, erwartet);
        // An empty column means that the account has no entry at all, not an entry with an empty
        // value.
        if (!cloud.isEmpty())
            m_tresor.eintraege.insert(Keychain::cloudKonto(), cloud.toUtf8());
        if (!cleanup.isEmpty())
            m_tresor.eintraege.insert(Keychain::cleanupKonto(), cleanup.toUtf8());
        // value_or() makes no key and an empty key look the same here.
        QCOMPARE(Einstellungen::openAISchluessel().value_or(QString()), erwartet);
    }

    void alterSchluesselWirdVerschoben()
    {
        s.set(Einstellung::apiKeyAlt.name(), QStringLiteral("  sk-alt \n"));
        // init() has emptied the secret store, so the key can come from nowhere but the old
        // setting. It is returned without the blanks and the line break around it, and the old
        // setting is gone after this one call.
        QCOMPARE(Einstellungen::openAISchluessel(), std::optional<QString>(QStringLiteral("sk-alt")));
        QVERIFY(!s.contains(Einstellung::apiKeyAlt.name()));
    }

    void sprache()
    {
        QCOMPARE(Einstellungen::spracheOderUnbestimmt(QStringLiteral("de-DE")), QStringLiteral("de-DE"));
        s.set(Einstellung::spracheUnbestimmt.name(), true);
        // "und" is the standard language code for undetermined. The flag takes effect here because
        // no languageCode is stored.
        QCOMPARE(Einstellungen::spracheOderUnbestimmt(QStringLiteral("de-DE")), QStringLiteral("und"));
        s.set(Einstellung::languageCode.name(), QStringLiteral("fr-FR"));
        // The flag is still set, but with a languageCode stored the given code comes back
        // unchanged.
        QCOMPARE(Einstellungen::spracheOderUnbestimmt(QStringLiteral("fr-FR")), QStringLiteral("fr-FR"));
    }

    void stilFuerModusMitEigenemModus()
    {
        s.set(QStringLiteral("styleAddon.message"), QStringLiteral("  Kurz.  "));
        s.set(Einstellung::eigeneModi.name(),
              QByteArray(R"([{"id":"eigen.1","name":"SLACK","satz":" Locker. ","grundlage":"message"}])"));
        // The custom mode is defined but not yet active, so the sentence stored for message
        // applies, trimmed.
        QCOMPARE(Einstellungen::stilFuerModus(DictationMode::message), QStringLiteral("Kurz."));
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("eigen.1"));
        // Now "eigen.1" is active, and its base, message, equals the global mode, which is message
        // by default. Its own sentence therefore replaces "Kurz.".
        QCOMPARE(Einstellungen::stilFuerModus(DictationMode::message), QStringLiteral("Locker."));
        // The custom mode is based on message and has no say for email, and no sentence is stored
        // under "styleAddon.email".
        QCOMPARE(Einstellungen::stilFuerModus(DictationMode::email), QString());
        // The custom mode's base differs from the global mode: the built-in sentence applies.
        s.set(Einstellung::dictationMode.name(), QStringLiteral("email"));
        QCOMPARE(Einstellungen::stilFuerModus(DictationMode::message), QStringLiteral("Kurz."));
        s.set(Einstellung::customStyle.name(), QStringLiteral(" frei "));
        // The free mode takes its text from customStyle, not from a "styleAddon." key.
        QCOMPARE(Einstellungen::stilText(DictationMode::custom), QStringLiteral("frei"));
    }

    void modusNamen()
    {
        // A lower-case German word is no known name, whereas the old label "KI-Prompt" still leads
        // to its identifier.
        QVERIFY(!DictationMode::kennungVon(QStringLiteral("nachricht")));
        QCOMPARE(DictationMode::kennungVon(QStringLiteral("KI-Prompt")),
                 std::optional<QString>(QStringLiteral("ai_prompt")));
        // Identifiers must match exactly: neither camel case nor capitals are accepted for
        // "ai_prompt".
        QVERIFY(!DictationMode::aus(QStringLiteral("aiPrompt")));
        QVERIFY(!DictationMode::aus(QStringLiteral("AI_PROMPT")));
        QVERIFY(!DictationMode::aus(QString()));
        QVERIFY(DictationMode::aus(QStringLiteral("Nur Transkript")) == DictationMode::raw);
        // A name of blanks counts as none, so no key is written and the built-in name stays in
        // use.
        DictationMode::nameSetzen(QStringLiteral("  "), QStringLiteral("note"), &s);
        QVERIFY(!s.contains(QStringLiteral("modusName.note")));
        QCOMPARE(DictationMode(DictationMode::note).anzeigeName(), QStringLiteral("Notiz"));
        // The mode may be given by its old label: "Notiz" is resolved to note, and the new name is
        // stored trimmed.
        DictationMode::nameSetzen(QStringLiteral(" Ideen "), QStringLiteral("Notiz"), &s);
        QCOMPARE(DictationMode(DictationMode::note).anzeigeName(), QStringLiteral("Ideen"));
        // Renaming a mode changes the name shown, but symbolName() stays with the built-in one.
        QCOMPARE(DictationMode(DictationMode::note).symbolName(), QStringLiteral("Notiz"));
        // The number of modes and both ends of the list are fixed here, so adding a mode or moving
        // the first or last means changing these checks too.
        QCOMPARE(DictationMode::alle().size(), size_t(6));
        QVERIFY(DictationMode::alle().front() == DictationMode::message);
        QVERIFY(DictationMode::alle().back() == DictationMode::raw);
    }
};

WORTFANG_TEST_MAIN(TestEinstellungen)
#include "tst_Einstellungen.moc"
