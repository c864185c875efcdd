/*
 * Checks how tastaturSpiegelSchreiben derives the keyboard's switches from the stored settings and
 * a SpiegelEingaben value and writes them to the same UserDefaults. Most tests store style
 * sentences or custom modes, describe which models are usable, write the mirror and read the
 * switches back by key. Two tests look instead at how the inputs are gathered and at saving the
 * list of custom modes. Settings and test vault outlive a single test, so init prepares both anew.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTresor.h"

#include "grund/EigenerModus.h"
#include "grund/Einstellungsschluessel.h"
#include "grund/Keychain.h"
#include "grund/UserDefaults.h"
#include "politur/EigenerModusSpeichern.h"
#include "politur/TastaturSpiegel.h"

using Einstellungen::SpiegelEingaben;

class TestTastaturSpiegel : public QObject {
    Q_OBJECT

    TestTresor m_tresor;
    // Must stay below m_tresor: members are built in the order they are declared and destroyed in
    // reverse, and this one is built from the vault.
    Keychain::TresorErsatz m_ersatz{m_tresor};
    UserDefaults& s = UserDefaults::standard();

    // A switch that isn't stored reads as false here. Where the stored value itself matters, the
    // tests compare the std::optional from switchValue instead.
    bool schalter(const char* k) const { return s.switchValue(QString::fromLatin1(k)).value_or(false); }
    void saetzeSetzen()
    {
        // custom and raw get a sentence as well, so that a test can show that a sentence alone
        // doesn't turn on a switch for them.
        for (const char* id : {"message", "email", "note", "ai_prompt", "custom", "raw"})
            s.set(QStringLiteral("styleAddon.") + QString::fromLatin1(id), QStringLiteral("Bitte knapp."));
    }

private Q_SLOTS:
    void init()
    {
        standardLeeren();
        // The vault is a member and lives as long as the test class, so a token stored by one test
        // would otherwise still be there in the next.
        m_tresor.eintraege.clear();
    }

    void ohneModelleIstAllesAus()
    {
        saetzeSetzen();
        // Empty inputs stand for no usable model. The sentences are stored, but without a model
        // that could follow them their switches must stay off.
        Einstellungen::tastaturSpiegelSchreiben(SpiegelEingaben{});
        QVERIFY(!schalter("cleanup_active"));
        QVERIFY(!schalter("kb_big_model"));
        for (const char* k : {"kb_addon_message", "kb_addon_email", "kb_addon_note", "kb_addon_ai_prompt"})
            QVERIFY2(!schalter(k), k);
        // Compared as optionals, so a missing value would fail here instead of passing as false.
        QCOMPARE(s.switchValue(Einstellung::funkAktiviert.name()), std::optional<bool>(false));
        QCOMPARE(s.switchValue(Einstellung::kbZusatztastenAktiv.name()), std::optional<bool>(true));
        QCOMPARE(s.switchValue(Einstellung::kbAutoSend.name()), std::optional<bool>(false));
    }

    void eigenerSchluesselSchaltetSaetzeFrei()
    {
        saetzeSetzen();
        // Has to come after saetzeSetzen, which would overwrite it. Three blanks count as no
        // sentence, so the note switch stays off although a model is usable.
        s.set(QStringLiteral("styleAddon.note"), QStringLiteral("   "));
        SpiegelEingaben e;
        e.eigenerSchluessel = true;
        Einstellungen::tastaturSpiegelSchreiben(e);
        QVERIFY(schalter("cleanup_active"));
        QVERIFY(schalter("kb_big_model"));
        QVERIFY(schalter("kb_addon_message"));
        QVERIFY(schalter("kb_addon_email"));
        QVERIFY(!schalter("kb_addon_note")); // blank sentence
        QVERIFY(!schalter("kb_addon_custom"));
        QVERIFY(!schalter("kb_addon_raw"));
    }

    void bereinigungAusLaesstNurEigenenStil()
    {
        saetzeSetzen();
        // Cleanup is off while a usable model is there. That turns off the sentences of the
        // built-in modes, but kb_custom_mode stays on, because it follows the user's own style.
        s.set(Einstellung::cleanupEnabled.name(), false);
        s.set(Einstellung::customStyle.name(), QStringLiteral("Locker"));
        SpiegelEingaben e;
        e.chatgptNutzbar = true;
        Einstellungen::tastaturSpiegelSchreiben(e);
        QVERIFY(!schalter("cleanup_active"));
        QVERIFY(!schalter("kb_addon_message"));
        QVERIFY(schalter("kb_custom_mode"));
    }

    void geraeteModellBrauchtFormOderVoreinstellung()
    {
        saetzeSetzen();
        SpiegelEingaben e;
        e.geraeteModell = true;
        QStringList gefragt;
        // Stands in for the style parser: it accepts email alone and records each question as
        // language/mode. It holds gefragt by reference, so the list has to live until the mirror
        // is written.
        e.formOderVoreinstellung = [&](const QString&, const QString& sprache, const QString& modus) {
            gefragt.append(sprache + u'/' + modus);
            return modus == u"email";
        };
        Einstellungen::tastaturSpiegelSchreiben(e);
        QVERIFY(schalter("cleanup_active"));
        // The device model makes cleanup active but doesn't count as a big one, which is why each
        // sentence needs the callback's consent.
        QVERIFY(!schalter("kb_big_model"));
        QVERIFY(schalter("kb_addon_email"));
        QVERIFY(!schalter("kb_addon_message"));
        // note was asked about as well, with de-DE as the language when none has been set.
        QVERIFY(gefragt.contains(QStringLiteral("de-DE/note")));
    }

    void satzTestMitDemStilParser()
    {
        // The parser decides for the local model: form rules or a German tone preset count.
        s.set(QStringLiteral("styleAddon.message"), QStringLiteral("locker"));
        s.set(QStringLiteral("styleAddon.email"), QStringLiteral("ohne Emojis"));
        s.set(QStringLiteral("styleAddon.note"), QStringLiteral("schreib wie ein Pirat"));
        // Unlike the test above, this one keeps the formOderVoreinstellung that comes with the
        // current inputs and sets just the device model by hand.
        SpiegelEingaben e = Einstellungen::spiegelEingabenAktuell();
        e.geraeteModell = true;
        Einstellungen::tastaturSpiegelSchreiben(e);
        QVERIFY(schalter("kb_addon_message")); // tone preset for chat messages
        QVERIFY(schalter("kb_addon_email"));   // a form rule
        QVERIFY(!schalter("kb_addon_note"));   // neither
    }

    void eigeneModiUndAktiverModus()
    {
        // Each entry holds key, name, sentence and base mode. The first sentence has blanks around
        // it and the second is empty, for the two comparisons below.
        s.set(Einstellung::eigeneModi.name(),
              EigenerModus::alsJson(
                  {{QStringLiteral("eigen.a"), QStringLiteral("SLACK"), QStringLiteral(" Locker. "),
                    QStringLiteral("message")},
                   {QStringLiteral("eigen.b"), QStringLiteral("LEER"), QString(), QStringLiteral("raw")}}));
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("eigen.a"));
        SpiegelEingaben e;
        e.eigenerSchluessel = true;
        Einstellungen::tastaturSpiegelSchreiben(e);
        // Writing the mirror also copies the sentences of the custom modes to their own keys: "
        // Locker. " arrives trimmed, and the empty one as an empty string rather than a missing
        // value.
        QCOMPARE(s.string(QStringLiteral("styleAddon.eigen.a")), std::optional<QString>(QStringLiteral("Locker.")));
        QCOMPARE(s.string(QStringLiteral("styleAddon.eigen.b")), std::optional<QString>(QString()));
        QVERIFY(schalter("kb_addon_eigen.a"));
        QVERIFY(!schalter("kb_addon_eigen.b"));
        // No global mode has been set yet, and the default one fits the base "message", so the
        // active mode survives the first write.
        QCOMPARE(s.string(Einstellung::eigenerModusAktiv.name()), std::optional<QString>(QStringLiteral("eigen.a")));
        // Another global mode than the active custom mode's base clears it.
        s.set(Einstellung::dictationMode.name(), QStringLiteral("note"));
        Einstellungen::tastaturSpiegelSchreiben(e);
        QCOMPARE(s.string(Einstellung::eigenerModusAktiv.name()), std::optional<QString>(QString()));
    }

    void geloeschterAktiverModusWirdGeleert()
    {
        // This key belongs to no stored custom mode. Writing the mirror then empties the setting
        // but doesn't remove it.
        s.set(Einstellung::eigenerModusAktiv.name(), QStringLiteral("eigen.weg"));
        Einstellungen::tastaturSpiegelSchreiben(SpiegelEingaben{});
        QCOMPARE(s.string(Einstellung::eigenerModusAktiv.name()), std::optional<QString>(QString()));
    }

    void chatgptOhneFreigabeZaehltNicht()
    {
        // The token alone isn't enough: with the switch off the account doesn't count. Once the
        // setting is removed it does, so a missing setting means on.
        m_tresor.eintraege.insert(Keychain::chatgptErneuerungKonto(), "token");
        s.set(Einstellung::labsChatgptConnect.name(), false);
        QVERIFY(!Einstellungen::spiegelEingabenAktuell().chatgptNutzbar);
        s.remove(Einstellung::labsChatgptConnect.name());
        QVERIFY(Einstellungen::spiegelEingabenAktuell().chatgptNutzbar);
    }

    void speichernEntferntSchluesselGeloeschterModi()
    {
        EigeneModi::speichern(
            {{QStringLiteral("eigen.a"), QStringLiteral("Eins"), QStringLiteral("A"), QStringLiteral("message")},
             {QStringLiteral("eigen.b"), QStringLiteral("Zwei"), QStringLiteral("B"), QStringLiteral("message")}});
        // Makes sure the key existed, or its absence after the second save would prove nothing.
        QVERIFY(s.contains(QStringLiteral("styleAddon.eigen.b")));
        // Saves the complete list, not a change to it: eigen.b is missing from it and so counts as
        // deleted, and its sentence and keyboard switch go too.
        EigeneModi::speichern(
            {{QStringLiteral("eigen.a"), QStringLiteral("Eins"), QStringLiteral("A"), QStringLiteral("message")}});
        QVERIFY(!s.contains(QStringLiteral("styleAddon.eigen.b")));
        QVERIFY(!s.contains(QStringLiteral("kb_addon_eigen.b")));
        QCOMPARE(EigenerModus::alle(&s).size(), 1);
        EigeneModi::speichern({});
        // An empty list is stored as "[]", so the setting stays present and readable as JSON.
        QCOMPARE(s.data(Einstellung::eigeneModi.name()), std::optional<QByteArray>("[]"));
    }
};

WORTFANG_TEST_MAIN(TestTastaturSpiegel)
#include "tst_TastaturSpiegel.moc"
