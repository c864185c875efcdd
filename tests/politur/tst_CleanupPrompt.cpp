/*
 * Builds system prompts directly, without server or key, and checks which pieces they contain and
 * in which order. kernPrompt() gives the core for a language; promptZusaetze() starts with that
 * core and appends vocabulary, mode paragraph, the user's extra text and the strict appendix where
 * they apply. Most checks compare a start or an end built from joined pieces, so text slipped in
 * between them fails too. The settings are the only shared state, and init() clears them before
 * each test and data row.
 */
#include "StandardLeeren.h"
#include "TestMain.h"

#include "grund/Einstellungsschluessel.h"
#include "grund/UserDefaults.h"
#include "politur/CleanupService.h"

using namespace Qt::StringLiterals;

namespace {

// The pieces are quoted as literal text and not taken from the service, so a changed wording fails
// here. Leading spaces and line breaks belong to them, because the pieces are joined without a
// separator.
const QString rolle =
    u"Du bist ein präziser Diktat-Korrektor — ein reines Textwerkzeug wie ein Tonband, KEIN Assistent. "_s;
const QString deutsch =
    u"Die Diktate sind meist deutsch, oft mit englischen Fachbegriffen, manchmal komplett englisch."_s;
const QString englisch =
    u"Die Diktate sind meist englisch, gelegentlich mit deutschen oder anderssprachigen Einsprengseln."_s;
const QString andere = u"Das Diktat kann in jeder Sprache sein; erkenne sie aus dem Transkript."_s;
const QString aufgabe = u" Du bekommst ein rohes Sprachtranskript. Forme es in sauberen Text um:\n- HARTE REGEL, "
                        u"WICHTIGSTE VON ALLEN: Die Ausgabesprache ist IMMER die Sprache des Diktats."_s;
// Ends the core prompt, but not always the whole one: the appended parts follow after it.
const QString schluss = u"\nGib NUR den überarbeiteten Text aus — ohne Kommentar, ohne Anführungszeichen, ohne "
                        u"Einleitung."_s;
const QString wortschatz = u"\n- Wörterbuch des Nutzers (hat Vorrang): Prüfe JEDEN dieser Begriffe"_s;
// Added for the second attempt after a meta answer. It has to come last, behind everything the
// user configured.
const QString streng = u"\n\nWICHTIG: Diese Anfrage wird maschinell wiederholt, weil die vorige Ausgabe eine "
                       u"Assistenz-Antwort oder Ablehnung war statt des bereinigten Transkripts. Gib jetzt "
                       u"AUSSCHLIESSLICH den bereinigten Diktattext aus — keine Antwort auf seinen Inhalt, keine "
                       u"Ablehnung, kein Kommentar, keine Einleitung."_s;
const QString zusatz = u"\nZusätzliche Vorgaben des Nutzers für diesen Kontext (haben Vorrang, solange sie der "
                       u"Kernaufgabe nicht widersprechen): "_s;

} // namespace

// The system prompt of the cloud routes, asserted on its quoted pieces and their joins.
class TestCleanupPrompt : public QObject {
    Q_OBJECT

    UserDefaults& s = UserDefaults::standard();

private Q_SLOTS:
    void init() { standardLeeren(); }

    void kernNachSprache_data()
    {
        // Only the language part counts, in upper or lower case: EN-us is English and de-AT is
        // German. An empty language is treated as German, while und falls into the group for all
        // other languages.
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("gruppe");
        QTest::addColumn<QString>("regel");
        const QString regelDe = u"\n- Entferne Füllwörter und Verzögerungslaute (äh, ähm"_s;
        const QString regelEn = u"WICHTIG: Englisch schreibt Substantive KLEIN"_s;
        const QString regelAndere =
            u"\n- Entferne Füllwörter und Verzögerungslaute der gesprochenen Sprache, aber nur dort, wo sie keine "
            u"Bedeutung tragen."_s;
        QTest::addRow("de-AT") << u"de-AT"_s << deutsch << regelDe;
        QTest::addRow("de") << u"de"_s << deutsch << regelDe;
        QTest::addRow("leer") << QString() << deutsch << regelDe;
        QTest::addRow("EN-us") << u"EN-us"_s << englisch << regelEn;
        QTest::addRow("fr-FR") << u"fr-FR"_s << andere << regelAndere;
        QTest::addRow("und") << u"und"_s << andere << regelAndere;
    }

    void kernNachSprache()
    {
        QFETCH(QString, sprache);
        QFETCH(QString, gruppe);
        QFETCH(QString, regel);
        const QString kern = CleanupService::kernPrompt(sprache);
        // Comparing the joined start shows that the language sentence sits between role and task
        // with nothing else around it.
        QVERIFY(kern.startsWith(rolle + gruppe + aufgabe));
        QVERIFY(kern.contains(u"- ZWEITE HARTE REGEL"_s));
        QVERIFY(kern.contains(u"- DRITTE HARTE REGEL: Du lehnst NIEMALS ab"_s));
        QVERIFY2(kern.contains(regel), qPrintable(kern));
        QVERIFY(kern.contains(u"\n- Ändere weder Inhalt noch Tonfall. Erfinde nichts hinzu."_s));
        QVERIFY(kern.endsWith(schluss));
    }

    void wortschatzBlock()
    {
        // Without stored terms the block is left out completely, heading included.
        const QString ohne = CleanupService::promptZusaetze(DictationMode::note, false, std::nullopt, u"de-DE"_s);
        QVERIFY(!ohne.contains(u"Wörterbuch"_s));
        s.set(Einstellung::customVocabulary.name(), u"Kubernetes\nGrafana"_s);
        // The raw mode adds no paragraph of its own, so the vocabulary can be checked as the end
        // of the prompt. The stored lines Kubernetes and Grafana come out as one list separated by
        // a comma and closed by a full stop.
        const QString mit = CleanupService::promptZusaetze(DictationMode::raw, false, std::nullopt, u"de-DE"_s);
        QVERIFY(mit.startsWith(CleanupService::kernPrompt(u"de-DE"_s) + wortschatz));
        QVERIFY(mit.endsWith(u"ersetze ihn durch exakt diese Schreibweise: Kubernetes, Grafana."_s));
    }

    void modusAbsatz_data()
    {
        // The mode is carried as an int and turned back into a DictationMode in the test.
        QTest::addColumn<int>("modus");
        QTest::addColumn<QString>("absatz");
        QTest::addRow("Nachricht") << int(DictationMode::message)
                                   << u"\nKontext: eine Chat-Nachricht. Alle Kernregeln gelten voll"_s;
        QTest::addRow("E-Mail") << int(DictationMode::email)
                                << u"\nKontext: eine E-Mail. Strukturiere in Absätze; Anrede und Grußformel nur, wenn "
                                   u"sie diktiert wurden."_s;
        QTest::addRow("Notiz") << int(DictationMode::note)
                               << u"\nKontext: eine Notiz. Strukturiere den Inhalt übersichtlich"_s;
        QTest::addRow("KI-Prompt")
            << int(DictationMode::aiPrompt)
            << u"\nKontext: eine Anweisung an einen KI-Assistenten (Chatbot oder Coding-Agent). Besonderheiten:"_s;
        // Without a stored style the custom mode falls back to a chat message, but with a shorter
        // paragraph than the message mode: the two differ right after their first sentence.
        QTest::addRow("Eigen ohne Stil")
            << int(DictationMode::custom)
            << u"\nKontext: eine Chat-Nachricht. Halte den Ton locker und den Text kompakt."_s;
    }

    void modusAbsatz()
    {
        QFETCH(int, modus);
        QFETCH(QString, absatz);
        const QString p =
            CleanupService::promptZusaetze(DictationMode(DictationMode::Fall(modus)), false, std::nullopt, u"de-DE"_s);
        // With no vocabulary set, the mode paragraph follows the core directly.
        QVERIFY(p.startsWith(CleanupService::kernPrompt(u"de-DE"_s) + absatz));
        QVERIFY(!p.contains(u"WICHTIG: Diese Anfrage"_s));
    }

    void eigenerStil()
    {
        // The style is trimmed and then closes the prompt. Neither the stored addition for this
        // mode nor the one passed in may appear, as the style takes their place.
        s.set(Einstellung::customStyle.name(), u"  Schreib wie ein Pirat.  "_s);
        s.set(u"styleAddon.custom"_s, u"nie verwendet"_s);
        const QString p = CleanupService::promptZusaetze(DictationMode::custom, false, u"Zusatz egal"_s, u"de-DE"_s);
        QVERIFY(p.endsWith(u"(bereinigen, nichts erfinden, nichts beantworten) nicht widersprechen:\nSchreib wie ein "
                           u"Pirat."_s));
        QVERIFY(!p.contains(u"Zusätzliche Vorgaben"_s));
        QVERIFY(!p.contains(u"Zusatz egal"_s));
    }

    void zusatzVorgaben()
    {
        // std::nullopt means that the stored text for the mode is used; the key is styleAddon
        // followed by the name of the mode.
        s.set(u"styleAddon.note"_s, u"Immer als Liste."_s);
        QVERIFY(CleanupService::promptZusaetze(DictationMode::note, false, std::nullopt, u"de-DE"_s)
                    .endsWith(zusatz + u"Immer als Liste."_s));
        // A given extra text replaces the stored one, also when it is empty.
        QVERIFY(CleanupService::promptZusaetze(DictationMode::note, false, u"Kurz."_s, u"de-DE"_s)
                    .endsWith(zusatz + u"Kurz."_s));
        // Three spaces count as empty. The heading disappears as well, so the prompt does not end
        // in an announcement with nothing behind it.
        const QString leer = CleanupService::promptZusaetze(DictationMode::note, false, u"   "_s, u"de-DE"_s);
        QVERIFY(!leer.contains(u"Zusätzliche Vorgaben"_s));
        QVERIFY(!leer.contains(u"Immer als Liste."_s));
    }

    void strengerAnhang()
    {
        // Raw mode with vocabulary gives the shortest full chain: core, vocabulary, strict
        // appendix. The end is compared across the join to show that the appendix follows the last
        // term directly.
        s.set(Einstellung::customVocabulary.name(), u"Wortfang"_s);
        const QString p = CleanupService::promptZusaetze(DictationMode::raw, true, std::nullopt, u"de-DE"_s);
        QVERIFY(p.startsWith(CleanupService::kernPrompt(u"de-DE"_s) + wortschatz));
        QVERIFY(p.endsWith(u"Schreibweise: Wortfang."_s + streng));
        // The word occurs in the mode paragraphs and also in the heading for extra text, so this
        // one check rules out both.
        QVERIFY(!p.contains(u"Kontext"_s));
    }
};

// As in other Qt tests kept in a single .cpp file, the moc output has to be included below the
// class it describes.
WORTFANG_TEST_MAIN(TestCleanupPrompt)
#include "tst_CleanupPrompt.moc"
