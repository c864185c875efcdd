/*
 * Checks the table returned by Einstellung::alle() and how its typed keys read and write a
 * UserDefaults store. One group of tests walks the table itself: names are non-empty and unique,
 * known entries match a literal copy of their data, and keys inside a family's prefix fit that
 * family. The other group writes to JSON files in one temporary directory, under a separate file
 * name per test function, and reads the values back. The literal rows are deliberately not derived
 * from the table, because a comparison with itself would accept a changed name or default.
 */
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"

#include <algorithm>

#include <QSet>
#include <QTemporaryDir>

// The temporary directory is a member, so it exists for as long as the test object and is deleted
// with it. Test functions that store something each pick their own file there, which keeps a value
// set in one from turning up in another.
class TestEinstellungsschluessel : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

private Q_SLOTS:
    // Uniqueness matters to gespeicherteNamenBleiben below as well: it looks a name up and takes
    // the first hit, so a second entry with the same name but another type would go unnoticed
    // there.
    void keinNameZweimal()
    {
        QSet<QString> gesehen;
        for (const Einstellung::Eintrag& e : Einstellung::alle()) {
            QVERIFY2(!e.name.isEmpty(), "leerer Schlüssel");
            // Looks before inserting; the other way round every name would already be in the set
            // and the test would fail on its first entry.
            QVERIFY2(!gesehen.contains(e.name), qPrintable(e.name));
            gesehen.insert(e.name);
        }
    }

    // The stored names are data on the users' disks: each row pins one key's name, type and
    // default as stored, so renaming a key in the code cannot silently start a new one.
    void gespeicherteNamenBleiben_data()
    {
        // These columns are the parameters of gespeicherteNamenBleiben, which QTest runs once per
        // row. QFETCH there must use the same column names and types.
        QTest::addColumn<QString>("name");
        // The enum travels as int and is compared as int, so QTest can store and print it without
        // knowing the enum.
        QTest::addColumn<int>("typ");
        // QVariant() and QVariant(QString()) mean different things here: the first is invalid and
        // stands for a key without a default, the second is a valid default that happens to be the
        // empty string.
        QTest::addColumn<QVariant>("vorgabe");
        // True when the name is a prefix shared by several keys rather than one complete key.
        QTest::addColumn<bool>("familie");
        // clang-format off
        QTest::newRow("languageCode") << QStringLiteral("languageCode") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("de-DE")) << false;
        QTest::newRow("spracheUnbestimmt") << QStringLiteral("spracheUnbestimmt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("cloudOpenAIModel") << QStringLiteral("cloudOpenAIModel") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("cleanupGeminiModel") << QStringLiteral("cleanupGeminiModel") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("gemini-3.1-flash-lite")) << false;
        QTest::newRow("customVocabulary") << QStringLiteral("customVocabulary") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        // dictation_mode and the next row's mode are separate stored names with different
        // defaults, "message" and the empty string. Swapping them would change what a fresh
        // profile reads.
        QTest::newRow("dictation_mode") << QStringLiteral("dictation_mode") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("message")) << false;
        QTest::newRow("mode") << QStringLiteral("mode") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("customStyle") << QStringLiteral("customStyle") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        // The separator is part of the family's name. A key "styleAddon.x" starts with it, while
        // "styleAddonX" does not and would count as an unrelated key.
        QTest::newRow("styleAddon.") << QStringLiteral("styleAddon.") << int(UserDefaults::Type::String) << QVariant(QString()) << true;
        // Only names that continue after the last underscore belong here: kb_auto_send and
        // kb_big_model share "kb_" but do not start with "kb_addon_", so they stand as keys of
        // their own.
        QTest::newRow("kb_addon_") << QStringLiteral("kb_addon_") << int(UserDefaults::Type::Bool) << QVariant(false) << true;
        QTest::newRow("modusName.") << QStringLiteral("modusName.") << int(UserDefaults::Type::String) << QVariant(QString()) << true;
        QTest::newRow("eigener_modus_aktiv") << QStringLiteral("eigener_modus_aktiv") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        // No default, hence the invalid QVariant. vorgabeHatDenErklaertenTyp skips such entries,
        // so this row's type column is what pins the type.
        QTest::newRow("eigene_modi_v1") << QStringLiteral("eigene_modi_v1") << int(UserDefaults::Type::Data) << QVariant() << false;
        QTest::newRow("modusAutomatikAus") << QStringLiteral("modusAutomatikAus") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("ersetzungsregeln_v1") << QStringLiteral("ersetzungsregeln_v1") << int(UserDefaults::Type::Data) << QVariant() << false;
        QTest::newRow("starterWortschatzSaat") << QStringLiteral("starterWortschatzSaat") << int(UserDefaults::Type::Integer) << QVariant(qint64(0)) << false;
        QTest::newRow("beispielErsetzungenAngelegt") << QStringLiteral("beispielErsetzungenAngelegt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("modusPruefsatz") << QStringLiteral("modusPruefsatz") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("mitschriftModi") << QStringLiteral("mitschriftModi") << int(UserDefaults::Type::Array) << QVariant() << false;
        QTest::newRow("migriertModusKennungenW11") << QStringLiteral("migriertModusKennungenW11") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("migriertModusKennungenW11Prozess") << QStringLiteral("migriertModusKennungenW11Prozess") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("lokalesModellAdresse") << QStringLiteral("lokalesModellAdresse") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("lokalesModellName") << QStringLiteral("lokalesModellName") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("webdavAdresse") << QStringLiteral("webdavAdresse") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("webdavBenutzer") << QStringLiteral("webdavBenutzer") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("apiKey") << QStringLiteral("apiKey") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        // On by default, unlike the similarly named cleanup_active further down, which is off. The
        // two are different stored keys.
        QTest::newRow("cleanupEnabled") << QStringLiteral("cleanupEnabled") << int(UserDefaults::Type::Bool) << QVariant(true) << false;
        QTest::newRow("zusatztastenAktiv") << QStringLiteral("zusatztastenAktiv") << int(UserDefaults::Type::Bool) << QVariant(true) << false;
        QTest::newRow("autoSendAktiv") << QStringLiteral("autoSendAktiv") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("cleanup_active") << QStringLiteral("cleanup_active") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("kb_big_model") << QStringLiteral("kb_big_model") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("kb_custom_mode") << QStringLiteral("kb_custom_mode") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("kb_zusatztasten_aktiv") << QStringLiteral("kb_zusatztasten_aktiv") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("kb_auto_send") << QStringLiteral("kb_auto_send") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("funk_aktiviert") << QStringLiteral("funk_aktiviert") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("kontingent_verkauf") << QStringLiteral("kontingent_verkauf") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        // A String family that also has Bool keys under its prefix, such as labs.chatgptConnect
        // and labs.monetarisierung. familienUeberdeckenKeineAnderenTypen makes an exception for it
        // by name.
        QTest::newRow("labs.") << QStringLiteral("labs.") << int(UserDefaults::Type::String) << QVariant(QString()) << true;
        // No dot after "labs", so this key lies outside the family of the row above.
        QTest::newRow("labsAbrufAktiv") << QStringLiteral("labsAbrufAktiv") << int(UserDefaults::Type::Bool) << QVariant(true) << false;
        QTest::newRow("labs.chatgptConnect") << QStringLiteral("labs.chatgptConnect") << int(UserDefaults::Type::Bool) << QVariant(true) << false;
        QTest::newRow("labs.chatgptModel") << QStringLiteral("labs.chatgptModel") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("gpt-5.4-mini")) << false;
        QTest::newRow("labs.chatgptInstructions") << QStringLiteral("labs.chatgptInstructions") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("labs.cleanupReasoningEffort") << QStringLiteral("labs.cleanupReasoningEffort") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("none")) << false;
        QTest::newRow("labs.elevenScribeModel") << QStringLiteral("labs.elevenScribeModel") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("scribe_v2")) << false;
        QTest::newRow("labs.cloudTranscribeModel") << QStringLiteral("labs.cloudTranscribeModel") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("gpt-transcribe")) << false;
        QTest::newRow("labs.monetarisierung") << QStringLiteral("labs.monetarisierung") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("macPolitur") << QStringLiteral("macPolitur") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("fm")) << false;
        QTest::newRow("macWhisperModell") << QStringLiteral("macWhisperModell") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("macAufnahmeUeberEngine") << QStringLiteral("macAufnahmeUeberEngine") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("sprachplaetzeZuletztGenutzt") << QStringLiteral("sprachplaetzeZuletztGenutzt") << int(UserDefaults::Type::Dictionary) << QVariant() << false;
        QTest::newRow("provider") << QStringLiteral("provider") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("cleanupOpenAIModel") << QStringLiteral("cleanupOpenAIModel") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("gpt-4o-mini")) << false;
        QTest::newRow("chatgptClientID") << QStringLiteral("chatgptClientID") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("app_EMoamEEZ73f0CkXaXp7hrann")) << false;
        QTest::newRow("chatgptGetrennt") << QStringLiteral("chatgptGetrennt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("letzter_ki_fehler") << QStringLiteral("letzter_ki_fehler") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        // A Double default without a fraction: the round trip in vorgabeHatDenErklaertenTyp
        // thereby also demands that 0.0 is still reported as Double and not as Integer.
        QTest::newRow("letzter_ki_fehler_at") << QStringLiteral("letzter_ki_fehler_at") << int(UserDefaults::Type::Double) << QVariant(0.0) << false;
        QTest::newRow("nurZwischenablage") << QStringLiteral("nurZwischenablage") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("zwischenablageBehalten") << QStringLiteral("zwischenablageBehalten") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("autoSendPrompt") << QStringLiteral("autoSendPrompt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("toeneAktiv") << QStringLiteral("toeneAktiv") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("toeneLautstaerke") << QStringLiteral("toeneLautstaerke") << int(UserDefaults::Type::Double) << QVariant(0.5) << false;
        QTest::newRow("blaseFunkePreset") << QStringLiteral("blaseFunkePreset") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("mitschriftOrdner") << QStringLiteral("mitschriftOrdner") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("wortschatzSync") << QStringLiteral("wortschatzSync") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        // Despite the dotted name this row and the next are complete keys, not members reached
        // through a family row, so each is pinned separately.
        QTest::newRow("wortschatzTS.ersetzungen") << QStringLiteral("wortschatzTS.ersetzungen") << int(UserDefaults::Type::Date) << QVariant() << false;
        QTest::newRow("wortschatzTS.vokabular") << QStringLiteral("wortschatzTS.vokabular") << int(UserDefaults::Type::Date) << QVariant() << false;
        QTest::newRow("KeyboardShortcuts_") << QStringLiteral("KeyboardShortcuts_") << int(UserDefaults::Type::String) << QVariant(QString()) << true;
        // AppKit itself looks this name up on macOS, so its spelling is not free to follow the
        // other keys.
        QTest::newRow("NSApplicationCrashOnExceptions") << QStringLiteral("NSApplicationCrashOnExceptions") << int(UserDefaults::Type::Bool) << QVariant(true) << false;
        QTest::newRow("axPromptGezeigt") << QStringLiteral("axPromptGezeigt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("werksvorgabenGesichert") << QStringLiteral("werksvorgabenGesichert") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("modusAutomatikGesichert") << QStringLiteral("modusAutomatikGesichert") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("macMotor") << QStringLiteral("macMotor") << int(UserDefaults::Type::String) << QVariant(QStringLiteral("apple")) << false;
        QTest::newRow("macMikrofonUID") << QStringLiteral("macMikrofonUID") << int(UserDefaults::Type::String) << QVariant(QString()) << false;
        QTest::newRow("onboardingErledigt") << QStringLiteral("onboardingErledigt") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("mitschriftAus") << QStringLiteral("mitschriftAus") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("mitschriftHerkunftAus") << QStringLiteral("mitschriftHerkunftAus") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        QTest::newRow("modusAutomatikBrowser") << QStringLiteral("modusAutomatikBrowser") << int(UserDefaults::Type::Bool) << QVariant(false) << false;
        // clang-format on
    }

    // Finds the table entry by its stored name and compares the rest. A renamed key therefore
    // fails as missing, not as a wrong type or default.
    void gespeicherteNamenBleiben()
    {
        QFETCH(QString, name);
        QFETCH(int, typ);
        QFETCH(QVariant, vorgabe);
        QFETCH(bool, familie);
        // One local list supplies begin, end and the iterator found. Iterators taken from two
        // separate calls could belong to different lists.
        const QList<Einstellung::Eintrag> alle = Einstellung::alle();
        const auto it = std::find_if(alle.cbegin(), alle.cend(), [&](const auto& e) { return e.name == name; });
        // QVERIFY2 leaves the function on failure, so the end iterator is never dereferenced
        // below.
        QVERIFY2(it != alle.cend(), "nicht mehr in der Tabelle");
        QCOMPARE(int(it->typ), typ);
        // QVariant compares numbers by value across numeric types, so an int 0 would equal a
        // qint64 0 here. The type is pinned by the comparison above, not by this one.
        QCOMPARE(it->vorgabe, vorgabe);
        QCOMPARE(it->familie, familie);
    }

    // A key added to the table gets its row above.
    void jederSchluesselIstFestgehalten() { QCOMPARE(Einstellung::alle().size(), 79); }

    // A key must not fall inside a family's prefix unless it is one of its members by type.
    void familienUeberdeckenKeineAnderenTypen()
    {
        // Every family is compared with every single key. Order in the table plays no part, and a
        // key may stand before or after its family.
        const QList<Einstellung::Eintrag> alle = Einstellung::alle();
        for (const Einstellung::Eintrag& familie : alle) {
            if (!familie.familie)
                continue;
            for (const Einstellung::Eintrag& e : alle) {
                // Other families are skipped along with keys outside the prefix, so only complete
                // keys are held against a family's type.
                if (e.familie || !e.name.startsWith(familie.name))
                    continue;
                // For example a String key "kb_addon_x" would fail against the Bool family
                // "kb_addon_". labs.chatgptModel passes by its type String, labs.chatgptConnect is
                // Bool and passes only through the exception for "labs.".
                QVERIFY2(e.typ == familie.typ || familie.name == u"labs.", qPrintable(e.name));
            }
        }
    }

    // The default, once stored, reads back as the declared type and value.
    void vorgabeHatDenErklaertenTyp()
    {
        UserDefaults s(m_ordner.filePath(QStringLiteral("typen.json")));
        for (const Einstellung::Eintrag& e : Einstellung::alle()) {
            // Nothing to store without a default. In the rows above that concerns the Data, Array,
            // Dictionary and Date keys; an empty string is a valid QVariant and does get checked.
            if (!e.vorgabe.isValid())
                continue;
            // The normalised form is the yardstick for reading back, since the store may hold a
            // value in another representation than the table. Its type is checked before anything
            // is stored, so a default that contradicts its declared type fails independently of
            // the store.
            const QVariant gespeichert = UserDefaults::normalised(e.vorgabe);
            QVERIFY2(UserDefaults::typeOf(gespeichert) == e.typ, qPrintable(e.name));
            // Family entries take part too and are stored under their bare prefix.
            s.set(e.name, e.vorgabe);
            QVERIFY2(s.type(e.name) == e.typ, qPrintable(e.name));
            QCOMPARE(s.value(e.name), gespeichert);
        }
    }

    void lesenNachLesart_data()
    {
        // The two expected results belong to switches with opposite defaults: the strict one is on
        // without a usable value, the lenient one off. That makes it visible whether a result came
        // from the stored value or from the default.
        QTest::addColumn<QVariant>("gespeichert");
        QTest::addColumn<bool>("streng");
        QTest::addColumn<bool>("nachsichtig");
        // Both switches fall back: the strict one to its default true, the lenient one to false.
        QTest::addRow("nichts") << QVariant() << true << false;
        // A stored false has to beat the strict switch's default true, which separates "switched
        // off" from "not set".
        QTest::addRow("Schalter aus") << QVariant(false) << false << false;
        QTest::addRow("Schalter an") << QVariant(true) << true << true;
        // Both give true for different reasons: the lenient switch converts the text, the strict
        // one ignores it and uses its default.
        QTest::addRow("Text YES") << QVariant(QStringLiteral("YES")) << true << true;
        // The row where the two part ways most clearly: the number is no switch, so the strict one
        // stays at true, while the lenient one converts 0 to false.
        QTest::addRow("Zahl 0") << QVariant(0) << true << false;
    }

    // A strict switch takes only a stored switch and otherwise its default; a lenient one converts.
    void lesenNachLesart()
    {
        QFETCH(QVariant, gespeichert);
        QFETCH(bool, streng);
        QFETCH(bool, nachsichtig);
        // Both switches use the key "a", so one stored value serves both readings.
        constexpr Einstellung::Schalter strengAn{QLatin1String("a"), true};
        constexpr Einstellung::NachsichtigerSchalter nachsichtigAus{QLatin1String("a")};
        UserDefaults s(m_ordner.filePath(QStringLiteral("lesart.json")));
        // Each data row opens the same file name, so the value has to be set before the first
        // read.
        s.set(QStringLiteral("a"), gespeichert);
        QCOMPARE(strengAn.lesen(s), streng);
        QCOMPARE(nachsichtigAus.lesen(s), nachsichtig);
    }

    void textMitVorgabe()
    {
        // The steps build on one another: nothing stored, then a value of the wrong type, then a
        // proper one.
        UserDefaults s(m_ordner.filePath(QStringLiteral("text.json")));
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("de-DE"));
        // Asked after lesen on purpose: it shows that reading the default did not write it to the
        // store.
        QCOMPARE(Einstellung::languageCode.gespeichert(s), std::nullopt);
        // Goes past the typed key to plant an integer under its name. Reading must then give
        // "de-DE", not the text "5".
        s.set(QStringLiteral("languageCode"), 5);
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("de-DE"));
        Einstellung::languageCode.schreiben(s, QStringLiteral("en-US"));
        // Read through the plain store and the literal name, which proves that schreiben used
        // exactly that name and replaced the integer with a string.
        QCOMPARE(s.string(QStringLiteral("languageCode")), std::optional<QString>(QStringLiteral("en-US")));
        QCOMPARE(Einstellung::languageCode.lesen(s), QStringLiteral("en-US"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so moc's output must be included after it;
// otherwise its meta-object would be missing at link time.
WORTFANG_TEST_MAIN(TestEinstellungsschluessel)
#include "tst_Einstellungsschluessel.moc"
