/*
 * Checks how a dictation shortcut is matched against shortcuts other running apps may use, and
 * which hint the user then gets. The first tests feed plain values through free functions: a
 * stored ChatGPT setting is parsed, a Qt key combination is turned into Carbon numbers, and both
 * go with the list of running apps into the search for a neighbour. The later tests build a
 * KuerzelKonflikt over Kurzbefehle and a test key grabber, and check the hint's wording and
 * precedence and the probing of a combination.
 */
#include "StandardLeeren.h"
#include "TestMain.h"
#include "TestTastenGreifer.h"

#include "grund/UserDefaults.h"
#include "kurzbefehle/KuerzelKonflikt.h"
#include "kurzbefehle/KuerzelNachbarn.h"
#include "kurzbefehle/Kurzbefehle.h"

#include <QGuiApplication>

using namespace KuerzelNachbarn;

// The data tables use these types as columns, so the values pass through Qt's meta-type system.
Q_DECLARE_METATYPE(KuerzelNachbarn::ChatGPTWert::Art)
Q_DECLARE_METATYPE(KuerzelNachbarn::ChatGPTWert)
Q_DECLARE_METATYPE(KuerzelNachbarn::CarbonKuerzel)

namespace {

const QString chatgpt = QStringLiteral("com.openai.chat");
const QString raycast = QStringLiteral("com.raycast.macos");
const QString alfred = QStringLiteral("com.runningwithcrayons.Alfred");
const QString krunner = QStringLiteral("org.kde.krunner");

const CarbonKuerzel wahlLeer{49, 2048};
// 4096 | 2048 is 6144, the number in the JSON row of chatgptWertLesen_data, so that row must parse
// to exactly this value.
const CarbonKuerzel steuerWahlD{2, 4096 | 2048};

ChatGPTWert chatgptKuerzelWert(CarbonKuerzel k)
{
    return {ChatGPTWert::Art::kuerzel, k};
}

} // namespace

// Qt Test pairs a slot with the one of the same name plus _data. Column names and types there must
// match the QFETCH lines.
class TestKuerzelNachbarn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row.
    void init() { standardLeeren(); }

    void chatgptWertLesen_data()
    {
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<ChatGPTWert::Art>("art");
        using A = ChatGPTWert::Art;
        QTest::addRow("nichts") << QVariant() << A::keineAngabe;
        QTest::addRow("aus") << QVariant(false) << A::aus;
        // The switch is not symmetric: false says the shortcut is off, but true names no
        // combination and so counts as no statement.
        QTest::addRow("true sagt nichts") << QVariant(true) << A::keineAngabe;
        QTest::addRow("Kuerzel") << QVariant(QStringLiteral(R"({"carbonKeyCode": 2, "carbonModifiers": 6144})"))
                                 << A::kuerzel;
        // Both numbers are needed, and as JSON numbers; half a shortcut is not filled up with a
        // default.
        QTest::addRow("Feld fehlt") << QVariant(QStringLiteral(R"({"carbonKeyCode": 2})")) << A::keineAngabe;
        QTest::addRow("Feld als Text") << QVariant(QStringLiteral(R"({"carbonKeyCode": "2", "carbonModifiers": 1})"))
                                       << A::keineAngabe;
        QTest::addRow("kein JSON") << QVariant(QStringLiteral("⌥Space")) << A::keineAngabe;
        QTest::addRow("JSON-Liste") << QVariant(QStringLiteral("[2, 6144]")) << A::keineAngabe;
        QTest::addRow("Zahl") << QVariant(7) << A::keineAngabe;
    }
    void chatgptWertLesen()
    {
        QFETCH(QVariant, wert);
        QFETCH(ChatGPTWert::Art, art);
        // An invalid QVariant stands in the table for a missing setting and is handed over as
        // nullopt.
        const ChatGPTWert w = chatgptKuerzel(wert.isValid() ? std::optional<QVariant>(wert) : std::nullopt);
        QCOMPARE(w.art, art);
        if (art == ChatGPTWert::Art::kuerzel)
            QCOMPARE(w.kuerzel, steuerWahlD);
    }

    void carbonForm()
    {
        QCOMPARE(carbon(QKeyCombination(Qt::AltModifier, Qt::Key_Space)), std::optional(wahlLeer));
        // The modifiers combine by OR: 256 + 4096 + 512 = 4864.
        QCOMPARE(carbon(QKeyCombination(Qt::MetaModifier | Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V)),
                 std::optional(CarbonKuerzel{9, 256 | 4096 | 512}));
        // A key without a Carbon counterpart gives an empty result, not a made-up code.
        QVERIFY(!carbon(QKeyCombination(Qt::AltModifier, Qt::Key_Launch0)));
    }

    void nachbarFinden_data()
    {
        QTest::addColumn<CarbonKuerzel>("diktat");
        QTest::addColumn<QStringList>("laufend");
        QTest::addColumn<ChatGPTWert>("chatgptWert");
        QTest::addColumn<QString>("name"); // empty: none
        // True where the app's own setting names the combination, false where the hit rests on a
        // factory default or there is none.
        QTest::addColumn<bool>("sicher");
        const ChatGPTWert keine{};
        QTest::addRow("Raycast ab Werk") << wahlLeer << QStringList{raycast} << keine << "Raycast" << false;
        QTest::addRow("anderes Kuerzel zaehlt nicht ab Werk")
            << steuerWahlD << QStringList{raycast} << keine << "" << false;
        QTest::addRow("ChatGPT laut Einstellung")
            << steuerWahlD << QStringList{chatgpt, raycast} << chatgptKuerzelWert(steuerWahlD) << "ChatGPT" << true;
        // An explicit off also rules out the factory default, which would match here.
        QTest::addRow("ChatGPT ausgeschaltet")
            << wahlLeer << QStringList{chatgpt} << ChatGPTWert{ChatGPTWert::Art::aus, {}} << "" << false;
        // A known setting replaces ChatGPT's default, so ChatGPT drops out and the search goes on
        // to Raycast.
        QTest::addRow("ChatGPT anderes Kuerzel, Raycast ab Werk")
            << wahlLeer << QStringList{chatgpt, raycast} << chatgptKuerzelWert(steuerWahlD) << "Raycast" << false;
        // The order of the running apps does not decide: ChatGPT is listed last here and still
        // wins.
        QTest::addRow("ChatGPT ohne Angabe kommt zuerst")
            << wahlLeer << QStringList{raycast, chatgpt} << keine << "ChatGPT" << false;
        QTest::addRow("Raycast vor Alfred") << wahlLeer << QStringList{alfred, raycast} << keine << "Raycast" << false;
        QTest::addRow("KRunner") << wahlLeer << QStringList{krunner} << keine << "KRunner" << false;
        // 2048 | 0x10000 is 67584; the extra bit is dropped before comparing, which leaves 2048
        // and the default matches.
        QTest::addRow("fremde Bits ausserhalb der Maske")
            << CarbonKuerzel{49, 2048 | 0x10000} << QStringList{raycast} << keine << "Raycast" << false;
        // The same masking on the side of the setting: its extra bit must not hide the match.
        QTest::addRow("ChatGPT mit fremden Bits")
            << steuerWahlD << QStringList{chatgpt} << chatgptKuerzelWert({2, 4096 | 2048 | 0x20000}) << "ChatGPT"
            << true;
        // 512 lies inside the mask, so 2560 differs from 2048 and is no match.
        QTest::addRow("Umschalt dazu ist nicht ab Werk")
            << CarbonKuerzel{49, 2048 | 512} << QStringList{raycast} << keine << "" << false;
        QTest::addRow("nur genaue Kennung")
            << wahlLeer << QStringList{QStringLiteral("com.raycast.macos.helper")} << keine << "" << false;
        QTest::addRow("niemand laeuft") << wahlLeer << QStringList{} << keine << "" << false;
    }
    void nachbarFinden()
    {
        QFETCH(CarbonKuerzel, diktat);
        QFETCH(QStringList, laufend);
        QFETCH(ChatGPTWert, chatgptWert);
        QFETCH(QString, name);
        QFETCH(bool, sicher);
        const std::optional<Treffer> t = treffer(diktat, laufend, chatgptWert);
        QCOMPARE(t.has_value(), !name.isEmpty());
        // Rows without a hit do not check sicher. The parentheses keep the comma in the braces
        // from splitting the macro's arguments.
        if (t)
            QCOMPARE(*t, (Treffer{name, sicher}));
    }

    void beobachtetSindAlleZeilen()
    {
        // The comparison is exact, so watching another app means extending this set too.
        QCOMPARE(beobachteteApps(),
                 (QSet<QString>{chatgpt, raycast, alfred, QStringLiteral("com.runningwithcrayons.Alfred-3"), krunner}));
    }

    void hinweisTexte()
    {
        // Destroyed in reverse order, so the grabber outlives the objects built on it.
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        KuerzelKonflikt konflikt(k);
        QVERIFY(!konflikt.hinweisText());

        // An unsure hit gives a conditional hint; the sure one below states the use as a fact.
        konflikt.setzeNachbar(Treffer{QStringLiteral("Raycast"), false});
        QCOMPARE(konflikt.hinweisText(),
                 QStringLiteral("Raycast nutzt ab Werk auch Alt+Space — geht beim Drücken Raycast auf, wähl hier ein "
                                "anderes Kürzel."));
        konflikt.setzeNachbar(Treffer{QStringLiteral("ChatGPT"), true});
        QCOMPARE(konflikt.hinweisText(),
                 QStringLiteral("ChatGPT nutzt Alt+Space ebenfalls — wähl hier ein anderes Kürzel."));
        // A shortcut this display cannot hold answers to nothing, neighbour or not.
        konflikt.setzeDiktatNichtHaltbar(true);
        QCOMPARE(konflikt.hinweisText(),
                 QStringLiteral("Alt+Space lässt sich nicht als Kürzel belegen — wähle ein anderes Kürzel."));
        // Taken back first, so the next text comes from the taken state alone; the ChatGPT
        // neighbour is still set.
        konflikt.setzeDiktatNichtHaltbar(false);
        // Taken by another program wins over any neighbour.
        konflikt.setzeDiktatBelegt(true);
        QCOMPARE(
            konflikt.hinweisText(),
            QStringLiteral(
                "Alt+Space ist schon belegt, z. B. vom Fensterverwalter oder von KRunner — wähle ein anderes Kürzel."));
        // Without a dictation shortcut there is nothing to hint at.
        k.setzen(QStringLiteral("diktat"), std::nullopt);
        // The taken state and the neighbour both still stand here, and the missing shortcut
        // outranks them.
        QVERIFY(!konflikt.hinweisText());
    }

    void probeGibtFreieKombinationGleichWiederFrei()
    {
        TestTastenGreifer greifer;
        Kurzbefehle k(UserDefaults::standard(), greifer);
        KuerzelKonflikt konflikt(k);
        const QKeyCombination kombi(Qt::AltModifier, Qt::Key_Space);
        QVERIFY(!konflikt.belegt(kombi));
        // Probing must leave nothing grabbed, or the test itself would occupy the combination.
        QVERIFY(greifer.gehalten.isEmpty());
        greifer.fremd.append(kombi);
        QVERIFY(konflikt.belegt(kombi));
        QCOMPARE(konflikt.pruefen(kombi), KuerzelKonflikt::Befund::belegt);
        // A key this display cannot hold is not taken by anyone.
        const QKeyCombination ohne(Qt::ControlModifier, Qt::Key_At);
        greifer.ohneSymbol.append(Qt::Key_At);
        QCOMPARE(konflikt.pruefen(ohne), KuerzelKonflikt::Befund::nichtHaltbar);
        QVERIFY(!konflikt.belegt(ohne));
        // Both obstacles are still set up in the grabber, so they must affect their own keys and
        // not Ctrl+Q.
        QCOMPARE(konflikt.pruefen(QKeyCombination(Qt::ControlModifier, Qt::Key_Q)), KuerzelKonflikt::Befund::frei);
        QVERIFY(greifer.gehalten.isEmpty());
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file, not
// a header.
WORTFANG_TEST_GUI_MAIN(TestKuerzelNachbarn)
#include "tst_KuerzelNachbarn.moc"
