/*
 * Checks the path from the active app to a dictation mode: app id and window title give a
 * category, and the category together with the global mode gives a mode or none. Titles matter
 * only for browsers, whose id says nothing about the page shown. Further slots pin the app tables,
 * the text ids of the enums, the combinations of source and mode that ModusWahl::gilt accepts, and
 * the stored switches. The switches are written to a file in a temporary directory, apart from the
 * last two checks, which read the standard domain.
 */
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "textregeln/ModusAutomatik.h"
#include "textregeln/ModusWahl.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using ModusAutomatik::Kategorie;

// Lets the enum travel through QVariant, which addColumn and QFETCH use. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Kategorie)

class TestModusAutomatik : public QObject {
    Q_OBJECT

    QTemporaryDir m_ordner;

private Q_SLOTS:
    void kategorie_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("titel"); // null: no title passed
        QTest::addColumn<Kategorie>("erwartet");
        const QString ohne;
        // Ids are compared without regard to case.
        QTest::addRow("mail gross") << u"COM.APPLE.MAIL"_s << ohne << Kategorie::mail;
        // A prefix entry matches whatever follows it, while the shorter "com.readdle.spark" in the
        // next row does not reach the prefix and falls through to sonst.
        QTest::addRow("spark praefix") << u"com.readdle.SparkDesktop.setapp"_s << ohne << Kategorie::mail;
        QTest::addRow("spark kurz") << u"com.readdle.spark"_s << ohne << Kategorie::sonst;
        QTest::addRow("vscode praefix") << u"com.microsoft.VSCodeInsiders"_s << ohne << Kategorie::ki;
        QTest::addRow("teams2") << u"com.microsoft.teams2"_s << ohne << Kategorie::messenger;
        // The app id is decided first. In a browser the title "ChatGPT" would give ki, but here
        // the mail app wins.
        QTest::addRow("outlook vor browser") << u"com.microsoft.Outlook"_s << u"ChatGPT"_s << Kategorie::mail;
        // A null id reaches the function as nullopt, so this row covers an app without any id.
        QTest::addRow("leer") << QString() << ohne << Kategorie::sonst;
        QTest::addRow("chrome ohne titel") << u"com.google.Chrome"_s << ohne << Kategorie::sonst;
        // An unread counter in front of the title is skipped, also in the form "(99+)". Otherwise
        // the name would not stand alone in its part of the title.
        QTest::addRow("whatsapp zaehler") << u"com.google.Chrome"_s << u"(3) WhatsApp"_s << Kategorie::messenger;
        QTest::addRow("zaehler mit plus")
            << u"com.google.Chrome.beta"_s << u"(99+) Slack - Firma"_s << Kategorie::messenger;
        QTest::addRow("gmail") << u"com.google.Chrome"_s << u"Posteingang - Gmail"_s << Kategorie::mail;
        // Outlook in a title is not enough for mail: its calendar gives sonst, while "Outlook –
        // Mail" gives mail. In the Copilot row the mention of Copilot does not turn the page into
        // ki either.
        QTest::addRow("outlook kalender") << u"com.google.Chrome"_s << u"Kalender | Outlook"_s << Kategorie::sonst;
        QTest::addRow("outlook gedankenstrich")
            << u"com.google.Chrome"_s << u"Outlook \u2013 Mail"_s << Kategorie::mail;
        QTest::addRow("outlook copilot") << u"org.mozilla.firefox"_s << u"Copilot · Microsoft Outlook"_s
                                         << Kategorie::sonst;
        QTest::addRow("chatgpt") << u"com.google.Chrome"_s << u"ChatGPT"_s << Kategorie::ki;
        // A Notion page in a browser does not become notiz, although there is a notiz category for
        // apps.
        QTest::addRow("notion seite") << u"com.google.Chrome"_s << u"Projektplan – Notion"_s << Kategorie::sonst;
        // A hyphen without blanks does not split the title, so "Gmail-Posteingang" is one part and
        // not the name "Gmail".
        QTest::addRow("gmail mit bindestrich") << u"com.google.Chrome"_s << u"Gmail-Posteingang"_s << Kategorie::sonst;
        QTest::addRow("web.de") << u"com.apple.Safari"_s << u"Posteingang \u2014 WEB.DE Mail"_s << Kategorie::mail;
        // The id is not a browser's, so the title is ignored even though it names a mail service.
        QTest::addRow("titel ohne browser") << u"org.example.app"_s << u"Gmail"_s << Kategorie::sonst;
        // Runs of blanks and a blank at the end must not hide the separator or the name.
        QTest::addRow("mehrfache blanks")
            << u"com.google.Chrome"_s << u"Anna  -   Telegram   Web "_s << Kategorie::messenger;
        // Linux app ids.
        QTest::addRow("thunderbird") << u"thunderbird"_s << ohne << Kategorie::mail;
        QTest::addRow("thunderbird esr") << u"thunderbird-esr"_s << ohne << Kategorie::mail;
        QTest::addRow("evolution") << u"org.gnome.Evolution"_s << ohne << Kategorie::mail;
        QTest::addRow("geary") << u"geary"_s << ohne << Kategorie::mail;
        QTest::addRow("telegram") << u"telegram-desktop"_s << ohne << Kategorie::messenger;
        QTest::addRow("signal") << u"signal"_s << ohne << Kategorie::messenger;
        QTest::addRow("slack") << u"slack"_s << ohne << Kategorie::messenger;
        QTest::addRow("discord") << u"discord"_s << ohne << Kategorie::messenger;
        QTest::addRow("obsidian") << u"obsidian"_s << ohne << Kategorie::notiz;
        QTest::addRow("code") << u"code"_s << ohne << Kategorie::ki;
        QTest::addRow("gnome terminal") << u"gnome-terminal-server"_s << ohne << Kategorie::ki;
        QTest::addRow("konsole") << u"org.kde.konsole"_s << ohne << Kategorie::ki;
        QTest::addRow("kitty") << u"kitty"_s << ohne << Kategorie::ki;
        // The Linux browser ids must open the way to the title as well. Without an entry in the
        // browser list these rows would give sonst.
        QTest::addRow("firefox titel") << u"firefox-esr"_s << u"Gmail"_s << Kategorie::mail;
        QTest::addRow("chromium titel") << u"chromium"_s << u"Claude"_s << Kategorie::ki;
        QTest::addRow("chrome linux") << u"google-chrome"_s << u"WhatsApp"_s << Kategorie::messenger;
        QTest::addRow("brave") << u"brave-browser"_s << u"Perplexity"_s << Kategorie::ki;
        // "code" is matched as a whole id, not as a prefix.
        QTest::addRow("codex ist kein code") << u"codex"_s << ohne << Kategorie::sonst;
    }

    void kategorie()
    {
        QFETCH(QString, id);
        QFETCH(QString, titel);
        QFETCH(Kategorie, erwartet);
        // Null in the table stands for a missing value. It is turned into nullopt here because
        // QVariant columns hold plain strings.
        const std::optional<QString> bundle = id.isNull() ? std::nullopt : std::optional<QString>(id);
        const std::optional<QString> t = titel.isNull() ? std::nullopt : std::optional<QString>(titel);
        QCOMPARE(ModusAutomatik::kategorie(bundle, t), erwartet);
    }

    void browserTitelNieNotiz()
    {
        QCOMPARE(ModusAutomatik::browserKategorie(u"Notion"_s), Kategorie::sonst);
        QCOMPARE(ModusAutomatik::browserKategorie(u""_s), Kategorie::sonst);
    }

    void tabellen()
    {
        const QStringList& browser = ModusAutomatik::browserListe();
        // These checks pin entries by position, so inserting an entry ahead of one of them shifts
        // the index and needs a change here. The asterisk is part of the stored text and marks a
        // prefix.
        QCOMPARE(browser.first(), u"com.google.Chrome*");
        QCOMPARE(browser.at(12), u"org.chromium.Chromium");
        // Index 12 is the thirteenth entry, so at least one more has to follow it.
        QVERIFY(browser.size() > 13);
        QCOMPARE(ModusAutomatik::mailApps().at(9), u"com.freron.MailMate");
        QCOMPARE(ModusAutomatik::messengerApps().at(10), u"ch.threema*");
        QCOMPARE(ModusAutomatik::notizApps().at(4), u"com.lukilabs.lukiapp");
        QCOMPARE(ModusAutomatik::kiApps().at(11), u"com.apple.dt.Xcode");
        // Any entry of the list may match, here the second. The prefix includes its dot, so "x"
        // alone does not match "x.*", and an empty list matches nothing.
        QVERIFY(ModusAutomatik::passt(u"X.Y"_s, {u"a"_s, u"x.*"_s}));
        QVERIFY(!ModusAutomatik::passt(u"x"_s, {u"x.*"_s}));
        QVERIFY(!ModusAutomatik::passt(u"x"_s, {}));
    }

    void kennungen()
    {
        // Each id must lead back to its own category. Two categories sharing an id would fail
        // here.
        for (Kategorie k : ModusAutomatik::alleKategorien())
            QCOMPARE(ModusAutomatik::kategorieAus(ModusAutomatik::kennung(k)), std::optional<Kategorie>(k));
        QCOMPARE(ModusAutomatik::kennung(Kategorie::notiz), u"notiz");
        // Reading an id is strict about case, unlike the comparison of app ids, and accepts no
        // shortened forms.
        QVERIFY(!ModusAutomatik::kategorieAus(u"Mail"_s));
        QCOMPARE(ModusWahl::kennung(ModusWahl::Quelle::signalwort), u"signalwort");
        QCOMPARE(ModusWahl::quelleAus(u"automatik"_s), std::optional(ModusWahl::Quelle::automatik));
        QVERIFY(!ModusWahl::quelleAus(u"auto"_s));
    }

    void modus_data()
    {
        QTest::addColumn<Kategorie>("kategorie");
        QTest::addColumn<int>("global");
        // Modes travel as int so that -1 can stand for "no mode".
        QTest::addColumn<int>("erwartet"); // -1: none
        // Mail overrides even the raw mode, whereas ki leaves raw alone and returns none. The pair
        // of rows for ki shows that the global mode matters.
        QTest::addRow("mail") << Kategorie::mail << int(DictationMode::raw) << int(DictationMode::email);
        QTest::addRow("messenger") << Kategorie::messenger << int(DictationMode::note) << int(DictationMode::message);
        QTest::addRow("notiz") << Kategorie::notiz << int(DictationMode::message) << int(DictationMode::note);
        QTest::addRow("ki") << Kategorie::ki << int(DictationMode::message) << int(DictationMode::aiPrompt);
        QTest::addRow("ki bei roh") << Kategorie::ki << int(DictationMode::raw) << -1;
        QTest::addRow("sonst") << Kategorie::sonst << int(DictationMode::email) << -1;
    }

    void modus()
    {
        QFETCH(Kategorie, kategorie);
        QFETCH(int, global);
        QFETCH(int, erwartet);
        const auto m = ModusAutomatik::modus(kategorie, DictationMode::Fall(global));
        QCOMPARE(m ? int(m->fall()) : -1, erwartet);
    }

    void autoSenden()
    {
        using ModusWahl::Quelle;
        // Neither the source nor the mode decides alone: automatik is refused with message but
        // accepted with aiPrompt, and message is accepted when it comes from the global setting.
        QVERIFY(!ModusWahl::gilt(Quelle::automatik, DictationMode::message));
        QVERIFY(ModusWahl::gilt(Quelle::automatik, DictationMode::aiPrompt));
        QVERIFY(ModusWahl::gilt(Quelle::global, DictationMode::message));
        QVERIFY(ModusWahl::gilt(Quelle::manuell, DictationMode::raw));
        QVERIFY(ModusWahl::gilt(Quelle::signalwort, DictationMode::email));
    }

    void schalter()
    {
        // Nothing is stored yet, so this first shows the defaults: the automatic choice is on and
        // reading browser titles is off. The first switch is stored inverted, as "Aus", so a
        // missing value means on.
        UserDefaults speicher(m_ordner.filePath(u"schalter.json"_s));
        QVERIFY(ModusAutomatik::istAktiv(speicher));
        QVERIFY(!ModusAutomatik::browserAktiv(speicher));
        speicher.set(Einstellung::modusAutomatikAus.name(), true);
        QVERIFY(!ModusAutomatik::istAktiv(speicher));
        speicher.set(Einstellung::modusAutomatikAus.name(), u"true"_s); // not a Boolean: on
        QVERIFY(ModusAutomatik::istAktiv(speicher));
        // The number 1 is not a Boolean either and leaves the automatic choice on.
        speicher.set(Einstellung::modusAutomatikAus.name(), 1);
        QVERIFY(ModusAutomatik::istAktiv(speicher));
        speicher.set(Einstellung::modusAutomatikAus.name(), false);
        QVERIFY(ModusAutomatik::istAktiv(speicher));
        speicher.set(Einstellung::modusAutomatikBrowser.name(), true);
        QVERIFY(ModusAutomatik::browserAktiv(speicher));
        // For the browser switch a value of the wrong type means off, because only a stored
        // Boolean true turns it on. Both switches thus fall back to their default.
        speicher.set(Einstellung::modusAutomatikBrowser.name(), u"YES"_s);
        QVERIFY(!ModusAutomatik::browserAktiv(speicher));
        // The standard domain of this test process is empty.
        QVERIFY(ModusAutomatik::istAktiv());
        QVERIFY(!ModusAutomatik::browserAktiv());
    }
};

WORTFANG_TEST_MAIN(TestModusAutomatik)
#include "tst_ModusAutomatik.moc"
