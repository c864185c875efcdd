/*
 * Checks when "sie", "ihr", "ihnen" and their endings are raised to the German polite form and
 * when they stay lower case because they mean "she", "they", "her" or the plural "you".
 * hoeflichkeitsformGross needs a formal salutation in the text or its second argument set to true;
 * after that each pronoun is judged by its own clause. Rows with the same text on both sides pin
 * the cases that must not change, and many stand next to a near twin that does change, so a rule
 * altered for one row should be checked against its neighbour. The later slots test the helpers
 * for salutation, sentence start and "sie" by themselves.
 */
#include "TestMain.h"

#include "textregeln/Hoeflichkeitsform.h"

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

class TestHoeflichkeitsform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gross_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");

        // The same body follows a formal and an informal salutation in the next two rows, so the
        // salutation alone decides whether its five pronouns are raised.
        const QString rumpf =
            u"vielen Dank für ihre Nachricht. Können sie mir sagen, ob sie morgen Zeit haben? Ich freue mich auf ihr "
            u"Feedback und danke ihnen."_s;
        QTest::addRow("brief") << u"Sehr geehrte Frau Müller, "_s + rumpf
                               << u"Sehr geehrte Frau Müller, vielen Dank für Ihre Nachricht. Können Sie mir sagen, "
                                  u"ob Sie morgen Zeit haben? Ich freue mich auf Ihr Feedback und danke Ihnen."_s;
        QTest::addRow("kein brief") << u"Hallo Anna, "_s + rumpf << u"Hallo Anna, "_s + rumpf;
        // A verb in lower case after "ihr" makes it the plural "you", which stays even in a formal
        // letter; the noun "Team" in the next row makes it a possessive.
        QTest::addRow("ihr kommt") << u"Guten Tag Herr Schmidt,\nihr kommt morgen."_s
                                   << u"Guten Tag Herr Schmidt,\nihr kommt morgen."_s;
        QTest::addRow("ihr team") << u"Liebe Frau Meier,\nwie ihr Team sagt."_s
                                  << u"Liebe Frau Meier,\nwie Ihr Team sagt."_s;
        // The quotation mark before "Team" must not hide that a noun follows.
        QTest::addRow("zitat danach") << u"Sehr geehrter Herr Dr. Weber,\nwie ihr „Team“ sagt."_s
                                      << u"Sehr geehrter Herr Dr. Weber,\nwie Ihr „Team“ sagt."_s;
        // With no word after it, "ihres" gives no sign of being polite and stays. In the next row
        // the preposition "von" before it is that sign.
        QTest::addRow("am ende ohne praeposition")
            << u"Geehrte Kundin,\ndas ist ihres"_s << u"Geehrte Kundin,\ndas ist ihres"_s;
        QTest::addRow("am ende nach praeposition")
            << u"Geehrte Kundin,\ndas kommt von ihren"_s << u"Geehrte Kundin,\ndas kommt von Ihren"_s;
        // The line break puts "Haben" at a sentence start, so "Haben sie" is a question to the
        // reader. In the next row "haben" stands inside the sentence after "die Kinder", and "sie"
        // stays.
        QTest::addRow("neue zeile") << u"Sehr geehrte Damen und Herren,\n…\nHaben sie Zeit?"_s
                                    << u"Sehr geehrte Damen und Herren,\n…\nHaben Sie Zeit?"_s;
        QTest::addRow("dritte person") << u"Sehr geehrte Frau Kurz,\ndie Kinder haben sie gesehen."_s
                                       << u"Sehr geehrte Frau Kurz,\ndie Kinder haben sie gesehen."_s;
        QTest::addRow("sich") << u"Sehr geehrte Frau Kurz,\nbitte wenn sie sich melden."_s
                              << u"Sehr geehrte Frau Kurz,\nbitte wenn Sie sich melden."_s;
        // Only whole words count: "siehe" and "Sieben" begin with the same letters but stay, and
        // forms already written with capitals are left as they are.
        QTest::addRow("im wort") << u"Sehr geehrte Frau Kurz,\nsiehe Sieben, Sie und IHNEN."_s
                                 << u"Sehr geehrte Frau Kurz,\nsiehe Sieben, Sie und IHNEN."_s;
        QTest::addRow("sagt sie") << u"Sehr geehrte Frau Kurz,\nsagt, sie kommt."_s
                                  << u"Sehr geehrte Frau Kurz,\nsagt, sie kommt."_s;
        // "sie" with a third-person singular verb is "she", and so is the possessive in its clause.
        const QString anrede = u"Sehr geehrte Frau Kurz,\n"_s;
        QTest::addRow("ob sie kommt") << anrede + u"ich habe Frau Meier gefragt, ob sie morgen kommt."_s
                                      << anrede + u"ich habe Frau Meier gefragt, ob sie morgen kommt."_s;
        // The twin of the row above: "kommen" at the clause end fits the polite form, while
        // "kommt" is third person singular and means "she".
        QTest::addRow("ob sie kommen") << anrede + u"ich frage, ob sie morgen kommen."_s
                                       << anrede + u"ich frage, ob Sie morgen kommen."_s;
        // The verb is not the last word of its clause here, so looking at the end alone would miss
        // "kommt".
        QTest::addRow("oder nicht") << anrede + u"egal, ob sie kommt oder nicht."_s
                                    << anrede + u"egal, ob sie kommt oder nicht."_s;
        // The past tense "sagte" has no final "t" to show the singular but still has to count as
        // "she"; the modal "kann" in the next row has no such ending either.
        QTest::addRow("praeteritum") << anrede + u"weil ich nicht weiß, ob sie es sagte."_s
                                     << anrede + u"weil ich nicht weiß, ob sie es sagte."_s;
        QTest::addRow("modalverb") << anrede + u"falls sie nicht kann, springe ich ein."_s
                                   << anrede + u"falls sie nicht kann, springe ich ein."_s;
        QTest::addRow("sich dritte") << anrede + u"wenn sie sich meldet, rufe ich an."_s
                                     << anrede + u"wenn sie sich meldet, rufe ich an."_s;
        // The singular verb stands before "sie" in a main clause. "ihrer" follows a preposition
        // and has an ending, which elsewhere makes it polite, but it shares the clause with "she"
        // and stays.
        QTest::addRow("sich hauptsatz") << anrede + u"Dann meldet sie sich bei ihrer Tochter."_s
                                        << anrede + u"Dann meldet sie sich bei ihrer Tochter."_s;
        QTest::addRow("besitz der dritten") << anrede + u"Frau Meier fragt, ob sie ihre Unterlagen schickt."_s
                                            << anrede + u"Frau Meier fragt, ob sie ihre Unterlagen schickt."_s;
        // The effect of "she" on possessives ends with its sentence: after the full stop "ihre
        // Unterlagen" is raised again.
        QTest::addRow("besitz danach hoeflich")
            << anrede + u"ob sie kommt, weiß ich nicht. Wie ihre Unterlagen zeigen"_s
            << anrede + u"ob sie kommt, weiß ich nicht. Wie Ihre Unterlagen zeigen"_s;
        // "erholt" ends in "t" like a singular verb but is a participle; "Haben" at the sentence
        // start carries the plural, so "sie" is raised.
        QTest::addRow("partizip hoeflich")
            << anrede + u"Haben sie sich gut erholt?"_s << anrede + u"Haben Sie sich gut erholt?"_s;
        // "Paket" also ends in "t", but a noun with a capital must not be read as the clause's
        // verb.
        QTest::addRow("nomen am ende") << anrede + u"ob sie das Paket"_s << anrede + u"ob Sie das Paket"_s;
        // Without a comma the clause runs on into the main clause; its verb still shows "she".
        QTest::addRow("sich dritte ohne komma")
            << u"sehr geehrter herr braun wenn sie sich meldet rufe ich an und sage Bescheid."_s
            << u"sehr geehrter herr braun wenn sie sich meldet rufe ich an und sage Bescheid."_s;
        // "weiß" opens the main clause without a comma, so the search has to settle on "kommt"
        // before it; the twin with "kommen" below is raised.
        QTest::addRow("ob dritte ohne komma")
            << anrede + u"ob sie morgen kommt weiß ich nicht"_s << anrede + u"ob sie morgen kommt weiß ich nicht"_s;
        QTest::addRow("sich hoeflich ohne komma")
            << anrede + u"wenn sie sich melden rufe ich an"_s << anrede + u"wenn Sie sich melden rufe ich an"_s;
        QTest::addRow("ob hoeflich ohne komma")
            << anrede + u"ob sie morgen kommen weiß ich nicht"_s << anrede + u"ob Sie morgen kommen weiß ich nicht"_s;
        // The clause's verb right after "sie", the main clause right after it.
        QTest::addRow("verb gleich nach sie dritte") << u"Sehr geehrte Frau Kurz, wenn sie kommt rufe ich an"_s
                                                     << u"Sehr geehrte Frau Kurz, wenn sie kommt rufe ich an"_s;
        QTest::addRow("verb gleich nach sie hoeflich") << u"Sehr geehrte Frau Kurz, wenn sie kommen rufe ich an"_s
                                                       << u"Sehr geehrte Frau Kurz, wenn Sie kommen rufe ich an"_s;
        // A bare "ihr" after a preposition is "her" unless a noun follows it.
        QTest::addRow("mit ihr") << u"sehr geehrte frau weber ich habe mit ihr gesprochen und alles geklärt."_s
                                 << u"sehr geehrte frau weber ich habe mit ihr gesprochen und alles geklärt."_s;
        QTest::addRow("bei ihr") << anrede + u"ich war gestern bei ihr."_s << anrede + u"ich war gestern bei ihr."_s;
        // A noun follows, yet "ihr" stays: "von" takes the dative, where the possessive would be
        // "ihrem", so the bare form can only mean "her".
        QTest::addRow("von ihr nomen") << anrede + u"ich habe von ihr Bescheid bekommen."_s
                                       << anrede + u"ich habe von ihr Bescheid bekommen."_s;
        QTest::addRow("an ihr vorbei") << anrede + u"ich ging an ihr vorbei."_s
                                       << anrede + u"ich ging an ihr vorbei."_s;
        // "an" can also take the accusative, so before a noun "ihr" is the possessive and is
        // raised, unlike in "an ihr vorbei" above.
        QTest::addRow("an ihr team") << anrede + u"ich schreibe an ihr Team."_s
                                     << anrede + u"ich schreibe an Ihr Team."_s;
        // An adjective between "ihr" and its noun must not break the link between them.
        QTest::addRow("auf ihr adjektiv") << anrede + u"ich freue mich auf ihr freundliches Angebot."_s
                                          << anrede + u"ich freue mich auf Ihr freundliches Angebot."_s;
        // "für" takes the accusative, where "her" would be "sie"; "ihr" is therefore the
        // possessive even before a word in lower case.
        QTest::addRow("fuer ihr klein") << anrede + u"danke für ihr feedback."_s
                                        << anrede + u"danke für Ihr feedback."_s;
        // The possessive with an ending after a preposition stays the polite form.
        QTest::addRow("mit ihrem") << anrede + u"ich habe mit ihrem Team gesprochen."_s
                                   << anrede + u"ich habe mit Ihrem Team gesprochen."_s;
        // "Frau" among the first words is no salutation.
        QTest::addRow("frau im satz") << u"Eine Frau, die ihren Schirm vergaß, fragt, ob sie ihnen hilft."_s
                                      << u"Eine Frau, die ihren Schirm vergaß, fragt, ob sie ihnen hilft."_s;
    }

    void gross()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(hoeflichkeitsformGross(text), erwartet);
    }

    void foermlich_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("erwartet");
        QTest::addRow("sehr geehrte") << u"Sehr geehrte Frau Müller,"_s << true;
        QTest::addRow("titel") << u"Sehr geehrter Herr Dr. Weber"_s << true;
        QTest::addRow("guten tag") << u"Guten Tag Herr Schmidt"_s << true;
        QTest::addRow("liebe frau") << u"Liebe Frau Meier"_s << true;
        QTest::addRow("hallo anna") << u"Hallo Anna"_s << false;
        // "Liebe" also opens a closing, so the word alone proves no salutation.
        QTest::addRow("liebe gruesse") << u"Liebe Grüße"_s << false;
        QTest::addRow("hi zusammen") << u"Hi zusammen"_s << false;
        // Only the first line is looked at; in the next row that line is empty, so the formal
        // words after it do not count.
        QTest::addRow("nur erste zeile") << u"Hallo\nSehr geehrte Frau"_s << false;
        QTest::addRow("leer") << u"\nSehr geehrte"_s << false;
        // "Frau" and "Herr" need a greeting before them; "Hallo Herr Müller" below has one and is
        // formal, although "Hallo Anna" is not.
        QTest::addRow("frau im satz") << u"Eine Frau, die ihren Schirm vergaß"_s << false;
        QTest::addRow("herr im satz") << u"Der Herr Müller kommt"_s << false;
        QTest::addRow("hallo herr") << u"Hallo Herr Müller"_s << true;
    }

    void foermlich()
    {
        QFETCH(QString, text);
        QFETCH(bool, erwartet);
        QCOMPARE(istFoermlicheAnrede(text), erwartet);
    }

    // A style that asks for the formal address switches it on without a salutation.
    void stilVerlangtSie()
    {
        const QString text = u"Hallo Anna, ich weiß nicht, ob sie ihren Termin kennen."_s;
        // The control without the second argument: the text comes back unchanged, so the change in
        // the next call comes from the argument alone.
        QCOMPARE(hoeflichkeitsformGross(text), text);
        QCOMPARE(hoeflichkeitsformGross(text, true), u"Hallo Anna, ich weiß nicht, ob Sie Ihren Termin kennen."_s);
        // A person talked about stays "sie" under the formal address too.
        const QString person = u"ich habe Frau Meier gefragt, ob sie morgen kommt"_s;
        QCOMPARE(hoeflichkeitsformGross(person, true), person);
    }

    void satzanfang()
    {
        // The argument is the text up to and including the word in question. The word starts a
        // sentence at the beginning of the text, after a full stop or after a line break; blanks
        // or a tab behind it do not matter, and empty text counts as a start.
        QVERIFY(letztesWortAmSatzanfang(u"Haben "_s));
        QVERIFY(letztesWortAmSatzanfang(u"Danke. Haben "_s));
        QVERIFY(letztesWortAmSatzanfang(u"x\nHaben\t"_s));
        QVERIFY(!letztesWortAmSatzanfang(u"die Kinder haben "_s));
        QVERIFY(letztesWortAmSatzanfang(QString()));
        // Called directly, this step asks for no salutation. Both words are raised, the second one
        // although its clause has no verb.
        QCOMPARE(sieGross(u"Können sie? ob sie"_s), u"Können Sie? ob Sie"_s);
    }
};

WORTFANG_TEST_MAIN(TestHoeflichkeitsform)
#include "tst_Hoeflichkeitsform.moc"
