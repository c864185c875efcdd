/*
 * Parses style sentences typed by a user and checks what comes out: formatting rules, a leading
 * tone with further ones, the form of address, a closing line and the fragments that were not
 * understood. The constructor of StilVorgabe does all the parsing, so most tests build a value
 * from a sentence and compare its fields. Later tests pass such a value on to pick a preset, to
 * list what that preset leaves undone, or to apply the rules to a text. Ahead of the class, the
 * types are registered for table columns and given a printed form for failed comparisons.
 */
#include "TestMain.h"

#include "textregeln/StilVorgabe.h"

using namespace Qt::StringLiterals;

using Art = FormRegel::Art;
using Ton = StilVorgabe::Ton;
using Anrede = StilVorgabe::Anrede;
using Regeln = QList<FormRegel>;
using Toene = QList<Ton>;
// Table columns hold meta-type values, so the lists and optionals used below are registered here,
// before the first addColumn or QFETCH names them.
Q_DECLARE_METATYPE(Regeln)
Q_DECLARE_METATYPE(Toene)
Q_DECLARE_METATYPE(std::optional<Ton>)
Q_DECLARE_METATYPE(std::optional<Anrede>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace QTest {
// QCOMPARE uses these specialisations to print both values when they differ. They must stand
// before the first comparison of their type, since a template may not be specialised after it has
// been used. Each one hands over to the QString version, which allocates the returned text in the
// way Qt Test expects to free it.
template <>
char* toString(const FormRegel& r)
{
    return QTest::toString(u"Regel(%1,%2,%3)"_s.arg(int(r.art())).arg(r.fragezeichenBleibt()).arg(r.text()));
}
template <>
char* toString(const std::optional<Ton>& t)
{
    return QTest::toString(t ? StilVorgabe::kennung(*t) : u"-"_s);
}
template <>
char* toString(const std::optional<Anrede>& a)
{
    return QTest::toString(a ? StilVorgabe::kennung(*a) : u"-"_s);
}
template <>
char* toString(const std::optional<QString>& s)
{
    // The placeholder keeps a missing text apart from an empty one in the output.
    return QTest::toString(s ? *s : u"<keiner>"_s);
}
} // namespace QTest

namespace {

// Short form for rules that are fully described by their Art. Rules that carry a text or a flag
// are made with gruss(), anrede() and keineSatzzeichen() instead.
FormRegel r(Art art)
{
    return FormRegel(art);
}

} // namespace

class TestStilVorgabe : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The parts of the parser, each on the sentences that show it.
    void formRegeln_data()
    {
        // The form column lists the rules in rank order, not in the order of the sentence, because
        // the lists are compared element by element.
        QTest::addColumn<QString>("satz");
        QTest::addColumn<Regeln>("form");
        QTest::addColumn<QStringList>("unerkannt");

        QTest::addRow("leer") << QString() << Regeln{} << QStringList{};
        // Pieces that are empty or hold no letters vanish. They must not turn up among the
        // unrecognised fragments either.
        QTest::addRow("nur trenner") << u";;  , |"_s << Regeln{} << QStringList{};
        QTest::addRow("nur zeichen") << u"!!!"_s << Regeln{} << QStringList{};
        QTest::addRow("genau") << u"Keine Emojis!"_s << Regeln{r(Art::emojisWeg)} << QStringList{};
        QTest::addRow("enthalten") << u"bitte keine Emojis"_s << Regeln{r(Art::emojisWeg)} << QStringList{};
        QTest::addRow("englisch") << u"no exclamation marks; all lowercase"_s
                                  << Regeln{r(Art::keineAusrufezeichen), r(Art::allesKlein)} << QStringList{};
        // "und" splits the sentence. The second half is negated, so it is reported whole instead
        // of being taken for the tone "locker".
        QTest::addRow("verneinung neben phrase")
            << u"keine Emojis und nicht zu locker"_s << Regeln{r(Art::emojisWeg)} << QStringList{u"nicht zu locker"_s};
        // The whole phrase is tried before it is split at "und". Split first, it would leave
        // "Komma" behind as a fragment.
        QTest::addRow("genau vor konjunktion")
            << u"ohne Punkt und Komma"_s << Regeln{FormRegel::keineSatzzeichen(false)} << QStringList{};
        // Here the whole is unknown, so it is split: the first half gives a rule, the second is
        // reported on its own.
        QTest::addRow("konjunktion teilt")
            << u"keine Punkte und keine Kommas"_s << Regeln{r(Art::keinePunkte)} << QStringList{u"keine Kommas"_s};
        QTest::addRow("konjunktion sowie") << u"kurze Sätze sowie Zahlen als Ziffern"_s
                                           << Regeln{r(Art::kurzeSaetze), r(Art::zahlenAlsZiffern)} << QStringList{};
        // When neither half is known the split is not used, and the fragment is reported in one
        // piece.
        QTest::addRow("konjunktion ohne treffer") << u"rot und blau"_s << Regeln{} << QStringList{u"rot und blau"_s};
        QTest::addRow("ausser fragezeichen")
            << u"keine Satzzeichen außer Fragezeichen"_s << Regeln{FormRegel::keineSatzzeichen(true)} << QStringList{};
        // The exception may follow as a fragment of its own. It then sets the flag on the
        // punctuation rule and counts as understood.
        QTest::addRow("fragezeichen bleiben als fragment")
            << u"keine Satzzeichen, Fragezeichen bleiben aber"_s << Regeln{FormRegel::keineSatzzeichen(true)}
            << QStringList{};
        // Without a punctuation rule there is nothing to make an exception from, so the same words
        // are reported as unrecognised.
        QTest::addRow("fragezeichen ohne satzzeichenregel")
            << u"Fragezeichen bleiben aber"_s << Regeln{} << QStringList{u"Fragezeichen bleiben aber"_s};
        // The general rule covers the two narrower ones. They are dropped, but not reported, since
        // they were understood.
        QTest::addRow("satzzeichen schluckt punkte") << u"keine Satzzeichen, keine Punkte, keine Ausrufezeichen"_s
                                                     << Regeln{FormRegel::keineSatzzeichen(false)} << QStringList{};
        // Two rules that contradict each other cannot both stand: the first one named is kept and
        // the second goes without a report.
        QTest::addRow("zahlen erste gewinnt")
            << u"Zahlen ausschreiben; Zahlen als Ziffern"_s << Regeln{r(Art::zahlenAusschreiben)} << QStringList{};
        // The sentence names the rules in the reverse of their rank: the result runs from
        // salutation and closing line to filler phrases and lower case.
        QTest::addRow("rangfolge") << u"alles klein, Gruß: LG, keine Floskeln, Anrede: Hallo Anna"_s
                                   << Regeln{FormRegel::anrede(u"Hallo Anna"_s), FormRegel::gruss(u"LG"_s),
                                             r(Art::keineFloskeln), r(Art::allesKlein)}
                                   << QStringList{};
        // Two wordings of the same rule give one entry.
        QTest::addRow("doppelt") << u"keine Emojis, ohne Emojis"_s << Regeln{r(Art::emojisWeg)} << QStringList{};
        // "kurz" is missing from the fragments because it is understood as a tone, which this
        // table does not show. The fragment kept loses only the blanks around it.
        QTest::addRow("unerkannt getrimmt") << u"  mit Emojis  ;  kurz"_s << Regeln{} << QStringList{u"mit Emojis"_s};
        // Bullet, slash and line break separate fragments just as comma and semicolon do.
        QTest::addRow("trenner") << u"keine Emojis • alles klein / kurze Sätze\nkeine Floskeln"_s
                                 << Regeln{r(Art::keineFloskeln), r(Art::kurzeSaetze), r(Art::emojisWeg),
                                           r(Art::allesKlein)}
                                 << QStringList{};
        // The sentence contains the name of a known mark but is not a known phrase, so it is
        // reported whole and no rule is guessed from it.
        QTest::addRow("dont") << u"don't use exclamation marks"_s << Regeln{}
                              << QStringList{u"don't use exclamation marks"_s};
    }

    void formRegeln()
    {
        QFETCH(QString, satz);
        QFETCH(Regeln, form);
        QFETCH(QStringList, unerkannt);
        const StilVorgabe v(satz);
        QCOMPARE(v.form, form);
        QCOMPARE(v.unerkannt, unerkannt);
    }

    void tonUndAnrede_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<std::optional<Ton>>("ton");
        QTest::addColumn<Toene>("weitere");
        QTest::addColumn<std::optional<Anrede>>("anrede");
        QTest::addColumn<bool>("ausdruecklich");
        QTest::addColumn<QStringList>("unerkannt");

        // Typed empty values, because a cell must have exactly the type of its column and a bare
        // std::nullopt would not.
        const std::optional<Ton> keinTon;
        const std::optional<Anrede> keine;
        // The tone brings its own form of address. Since the user did not name it, ausdruecklich
        // stays false.
        QTest::addRow("locker") << u"locker"_s << std::optional(Ton::locker) << Toene{} << std::optional(Anrede::du)
                                << false << QStringList{};
        // An address that is named goes with any tone, even a formal one, and is marked as
        // explicit.
        QTest::addRow("foermlich per du") << u"förmlich, per du"_s << std::optional(Ton::foermlich) << Toene{}
                                          << std::optional(Anrede::du) << true << QStringList{};
        // The first tone leads and the others follow once each, so the second "knapp" is dropped.
        // The address comes from "locker", as "knapp" alone brings none.
        QTest::addRow("mehrere toene") << u"knapp, locker, knapp, sachlich"_s << std::optional(Ton::knapp)
                                       << Toene{Ton::locker, Ton::sachlich} << std::optional(Anrede::du) << false
                                       << QStringList{};
        // The phrase counts as one tone despite its "und"; split, it would have to be put together
        // again from two matches.
        QTest::addRow("kurz und knapp") << u"kurz und knapp"_s << std::optional(Ton::knapp) << Toene{} << keine << false
                                        << QStringList{};
        // A negated tone is not turned into its opposite. It sets nothing and is reported as a
        // fragment.
        QTest::addRow("nicht foermlich") << u"nicht förmlich"_s << keinTon << Toene{} << keine << false
                                         << QStringList{u"nicht förmlich"_s};
        QTest::addRow("not casual") << u"not casual"_s << keinTon << Toene{} << keine << false
                                    << QStringList{u"not casual"_s};
        // The label "Anrede:" has two uses: followed by Sie it sets the form of address, followed
        // by other words, such as "Hallo Anna" further down, it gives a salutation line.
        QTest::addRow("anrede sie") << u"Anrede: Sie"_s << keinTon << Toene{} << std::optional(Anrede::sie) << true
                                    << QStringList{};
        // "keine" is taken neither for a form of address nor for the text of a salutation.
        QTest::addRow("anrede keine") << u"Anrede: keine"_s << keinTon << Toene{} << keine << false
                                      << QStringList{u"Anrede: keine"_s};
        // The second address loses, but it is not listed as unrecognised.
        QTest::addRow("erste anrede gewinnt")
            << u"per Sie, duzen"_s << keinTon << Toene{} << std::optional(Anrede::sie) << true << QStringList{};
        // "sachlich" has no address of its own, so the du comes from the second tone,
        // "freundlich", which is read as "locker".
        QTest::addRow("ton ohne anrede zuerst")
            << u"sachlich, freundlich"_s << std::optional(Ton::sachlich) << Toene{Ton::locker}
            << std::optional(Anrede::du) << false << QStringList{};
        QTest::addRow("siezen englisch") << u"professional, use informal you"_s << std::optional(Ton::foermlich)
                                         << Toene{} << std::optional(Anrede::du) << true << QStringList{};
    }

    void tonUndAnrede()
    {
        QFETCH(QString, satz);
        QFETCH(std::optional<Ton>, ton);
        QFETCH(Toene, weitere);
        QFETCH(std::optional<Anrede>, anrede);
        QFETCH(bool, ausdruecklich);
        QFETCH(QStringList, unerkannt);
        const StilVorgabe v(satz);
        QCOMPARE(v.ton, ton);
        QCOMPARE(v.weitereToene, weitere);
        QCOMPARE(v.anrede, anrede);
        QCOMPARE(v.anredeAusdruecklich, ausdruecklich);
        QCOMPARE(v.unerkannt, unerkannt);
    }

    void grussUndAnredeZeile_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<std::optional<QString>>("gruss");
        QTest::addColumn<Regeln>("form");
        QTest::addColumn<QStringList>("unerkannt");

        // A known closing is replaced by its fixed spelling, so "viele grüsse" becomes "Viele
        // Grüße". The result appears twice, in the gruss field and as a rule in form.
        QTest::addRow("grussformel") << u"Grußformel: viele grüsse"_s << std::optional(u"Viele Grüße"_s)
                                     << Regeln{FormRegel::gruss(u"Viele Grüße"_s)} << QStringList{};
        QTest::addRow("enden mit") << u"mit freundlichen Grüßen enden"_s << std::optional(u"Mit freundlichen Grüßen"_s)
                                   << Regeln{FormRegel::gruss(u"Mit freundlichen Grüßen"_s)} << QStringList{};
        // A closing that is not known is kept as typed.
        QTest::addRow("eigener gruss") << u"Gruß: Bis bald"_s << std::optional(u"Bis bald"_s)
                                       << Regeln{FormRegel::gruss(u"Bis bald"_s)} << QStringList{};
        // The comma ends the closing, and "Anna" is left over as a fragment.
        QTest::addRow("komma beendet") << u"Gruß: Bis bald, Anna"_s << std::optional(u"Bis bald"_s)
                                       << Regeln{FormRegel::gruss(u"Bis bald"_s)} << QStringList{u"Anna"_s};
        // Quotation marks around the text are stripped, here the German pair and further down
        // plain single ones.
        QTest::addRow("zitat") << u"Gruß: „Servus“"_s << std::optional(u"Servus"_s)
                               << Regeln{FormRegel::gruss(u"Servus"_s)} << QStringList{};
        QTest::addRow("abkuerzung") << u"sign-off: lg"_s << std::optional(u"LG"_s) << Regeln{FormRegel::gruss(u"LG"_s)}
                                    << QStringList{};
        QTest::addRow("englisch") << u"always end with Best regards"_s << std::optional(u"Best regards"_s)
                                  << Regeln{FormRegel::gruss(u"Best regards"_s)} << QStringList{};
        // Only the first closing counts; the second leaves neither a rule nor a fragment.
        QTest::addRow("nur erster") << u"Gruß: LG; Gruß: VG"_s << std::optional(u"LG"_s)
                                    << Regeln{FormRegel::gruss(u"LG"_s)} << QStringList{};
        // The text starts like a known closing but goes on, so the rest must not be cut off.
        QTest::addRow("gruss eigener text")
            << u"Gruß: Beste Grüße aus Köln"_s << std::optional(u"Beste Grüße aus Köln"_s)
            << Regeln{FormRegel::gruss(u"Beste Grüße aus Köln"_s)} << QStringList{};
        // A salutation exists only as a rule in form, so the gruss field stays empty.
        QTest::addRow("anrede") << u"Anrede: Hallo Anna"_s << std::optional<QString>()
                                << Regeln{FormRegel::anrede(u"Hallo Anna"_s)} << QStringList{};
        QTest::addRow("beginne mit") << u"immer beginnen mit Moin zusammen"_s << std::optional<QString>()
                                     << Regeln{FormRegel::anrede(u"Moin zusammen"_s)} << QStringList{};
        QTest::addRow("salutation") << u"greeting: 'Hi team'"_s << std::optional<QString>()
                                    << Regeln{FormRegel::anrede(u"Hi team"_s)} << QStringList{};
    }

    void grussUndAnredeZeile()
    {
        QFETCH(QString, satz);
        QFETCH(std::optional<QString>, gruss);
        QFETCH(Regeln, form);
        QFETCH(QStringList, unerkannt);
        const StilVorgabe v(satz);
        QCOMPARE(v.gruss, gruss);
        QCOMPARE(v.form, form);
        QCOMPARE(v.unerkannt, unerkannt);
    }

    void leereVorgabe()
    {
        // The sentence itself is not part of the value: one without content equals a default-made
        // object.
        QCOMPARE(StilVorgabe(u"!!!"_s), StilVorgabe());
        QCOMPARE(StilVorgabe(QString()), StilVorgabe());
        QVERIFY(StilVorgabe(u"locker"_s) != StilVorgabe(u"förmlich"_s));
    }

    void normalisierung_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("erwartet");
        QTest::addRow("ausruf") << u"Keine Emojis!"_s << u"keine emojis"_s;
        // A punctuation mark inside a word becomes a blank, so "Sie-Form" and "sie form" compare
        // alike. Marks at either end leave nothing behind.
        QTest::addRow("bindestrich") << u"Sie-Form"_s << u"sie form"_s;
        // The apostrophe also counts as punctuation, so a phrase to be matched in this form has to
        // be written "don t".
        QTest::addRow("apostroph") << u"don't"_s << u"don t"_s;
        QTest::addRow("nur zeichen") << u"!!!"_s << QString();
        // The capital ẞ lowers to ß and is not spelled out as ss.
        QTest::addRow("eszett bleibt") << u"STRAẞE Groß"_s << u"straße groß"_s;
        // A combining mark belongs to its word: it is neither turned into a blank nor merged with
        // its letter.
        QTest::addRow("zerlegte umlaute") << u"Su\u0308ß"_s << u"su\u0308ß"_s;
        // Number characters other than plain digits, such as the fraction here, are kept too.
        QTest::addRow("ziffern") << u"Seite 3½"_s << u"seite 3½"_s;
    }

    void normalisierung()
    {
        QFETCH(QString, text);
        QFETCH(QString, erwartet);
        QCOMPARE(StilVorgabe::normalisierteWoerter(text), erwartet);
    }

    void kennungen()
    {
        // Each name must lead back to the tone it came from. A tone added to the enum has to be
        // added to this list as well.
        for (const Ton t : {Ton::foermlich, Ton::locker, Ton::knapp, Ton::sachlich})
            QCOMPARE(StilVorgabe::tonAus(StilVorgabe::kennung(t)), std::optional(t));
        QCOMPARE(StilVorgabe::kennung(Ton::foermlich), u"foermlich"_s);
        QCOMPARE(StilVorgabe::anredeAus(u"sie"_s), std::optional(Anrede::sie));
        QCOMPARE(StilVorgabe::anredeAus(u"du"_s), std::optional(Anrede::du));
        // Names are matched exactly, with upper and lower case, unlike the words of a sentence.
        QVERIFY(!StilVorgabe::tonAus(u"Locker"_s));
        QVERIFY(!StilVorgabe::anredeAus(u"Sie"_s));
    }

    // The preset of the on-device tone stage.
    void appleVoreinstellung_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("modus");
        // A plain number serves as the column so that "no preset" can be written as -1; the test
        // converts the optional in the same way.
        QTest::addColumn<int>("voreinstellung"); // -1: none

        using V = TonStufe2::Variante;
        QTest::addRow("foermlich") << u"förmlich"_s << u"de-DE"_s << u"message"_s << int(V::foermlich);
        // Presets exist for German only. The check uses the base language, which is why "DE_at"
        // further down still gets one.
        QTest::addRow("englisch") << u"förmlich"_s << u"en-US"_s << u"message"_s << -1;
        // The mode decides too: email and note get no preset, whereas message and ai_prompt do.
        QTest::addRow("email") << u"förmlich"_s << u"de-DE"_s << u"email"_s << -1;
        QTest::addRow("notiz") << u"förmlich"_s << u"de-DE"_s << u"note"_s << -1;
        // An explicit address that contradicts the one the tone brings rules out a preset, since
        // either choice would break half of the request.
        QTest::addRow("widerspruch") << u"locker, per Sie"_s << u"de-DE"_s << u"message"_s << -1;
        QTest::addRow("widerspruch foermlich") << u"förmlich, duzen"_s << u"de-DE"_s << u"message"_s << -1;
        QTest::addRow("nur du") << u"per du"_s << u"de-DE"_s << u"ai_prompt"_s << int(V::perDu);
        QTest::addRow("nur sie") << u"siezen"_s << u"de-DE"_s << u"message"_s << int(V::perSie);
        // "locker" has no variant of its own here and shares the one for du.
        QTest::addRow("locker") << u"locker"_s << u"de-DE"_s << u"message"_s << int(V::perDu);
        // "knapp" brings no address, so nothing is contradicted and the tone wins. The Sie is not
        // covered by it and shows up in beschreibung().
        QTest::addRow("knapp mit sie") << u"knapp, per Sie"_s << u"de-DE"_s << u"message"_s << int(V::kurz);
        // Only the leading tone picks the preset; "locker" has no say in it.
        QTest::addRow("sachlich") << u"sachlich, locker"_s << u"de-DE"_s << u"message"_s << int(V::sachlich);
        // A fragment that was not understood does not stand in the way of the preset for the tone.
        QTest::addRow("fragment und ton") << u"mit Emojis, kurz"_s << u"de-DE"_s << u"message"_s << int(V::kurz);
        QTest::addRow("nur fragment") << u"mit Emojis"_s << u"de-DE"_s << u"message"_s << -1;
        QTest::addRow("basissprache") << u"förmlich"_s << u"DE_at"_s << u"message"_s << int(V::foermlich);
        // Naming the address that already goes with the tone is no contradiction.
        QTest::addRow("zustimmende anrede")
            << u"förmlich, per Sie"_s << u"de-DE"_s << u"message"_s << int(V::foermlich);
    }

    void appleVoreinstellung()
    {
        QFETCH(QString, satz);
        QFETCH(QString, sprache);
        QFETCH(QString, modus);
        QFETCH(int, voreinstellung);
        const StilVorgabe v(satz);
        const auto preset = StilVorgabe::appleVoreinstellung(v, sprache, modus);
        QCOMPARE(preset ? int(*preset) : -1, voreinstellung);
    }

    // What the on-device route leaves undone, in the order the user sees it.
    void beschreibung_data()
    {
        QTest::addColumn<QString>("satz");
        QTest::addColumn<QString>("sprache");
        QTest::addColumn<QString>("modus");
        QTest::addColumn<QStringList>("erwartet");
        // The preset covers all that was asked for, so nothing is left to report.
        QTest::addRow("foermlich abgedeckt") << u"förmlich"_s << u"de-DE"_s << u"message"_s << QStringList();
        // Without a preset the tone itself remains undone and is listed under its label.
        QTest::addRow("foermlich englisch")
            << u"förmlich"_s << u"en-US"_s << u"message"_s << QStringList{u"förmlich"_s};
        QTest::addRow("foermlich email") << u"förmlich"_s << u"de-DE"_s << u"email"_s << QStringList{u"förmlich"_s};
        // In a contradiction no preset applies, so both sides are listed, the tone before the
        // address.
        QTest::addRow("widerspruch") << u"locker, per Sie"_s << u"de-DE"_s << u"message"_s
                                     << QStringList{u"locker"_s, u"per Sie"_s};
        QTest::addRow("nur du") << u"per du"_s << u"de-DE"_s << u"ai_prompt"_s << QStringList();
        // The preset takes care of "knapp", which leaves only the address.
        QTest::addRow("knapp mit sie") << u"knapp, per Sie"_s << u"de-DE"_s << u"message"_s
                                       << QStringList{u"per Sie"_s};
        // A preset serves just the leading tone, so each further tone stays on the list.
        QTest::addRow("weiterer ton") << u"sachlich, locker"_s << u"de-DE"_s << u"message"_s
                                      << QStringList{u"locker"_s};
        QTest::addRow("nur fragmente") << u"mit Emojis, wie Goethe"_s << u"de-DE"_s << u"message"_s
                                       << QStringList{u"mit Emojis"_s, u"wie Goethe"_s};
        // Fragments come first, then the leading tone, then the further ones.
        QTest::addRow("kein preset, weitere toene") << u"wie Goethe, förmlich, locker"_s << u"de-DE"_s << u"email"_s
                                                    << QStringList{u"wie Goethe"_s, u"förmlich"_s, u"locker"_s};
        QTest::addRow("leer") << QString() << u"de-DE"_s << u"message"_s << QStringList();
    }

    void beschreibung()
    {
        QFETCH(QString, satz);
        QFETCH(QString, sprache);
        QFETCH(QString, modus);
        QFETCH(QStringList, erwartet);
        QCOMPARE(StilVorgabe(satz).beschreibung(sprache, modus), erwartet);
    }

    void bezeichnungen()
    {
        using T = StilVorgabe::Ton;
        QCOMPARE(StilVorgabe::bezeichnung(T::foermlich), u"förmlich"_s);
        QCOMPARE(StilVorgabe::bezeichnung(T::locker), u"locker"_s);
        // The label shown to the user can differ from the stored name by more than its umlauts, so
        // the two must not be swapped.
        QCOMPARE(StilVorgabe::bezeichnung(T::knapp), u"kurz und knapp"_s);
        QCOMPARE(StilVorgabe::bezeichnung(T::sachlich), u"sachlich"_s);
        QCOMPARE(StilVorgabe::bezeichnung(StilVorgabe::Anrede::sie), u"per Sie"_s);
        QCOMPARE(StilVorgabe::bezeichnung(StilVorgabe::Anrede::du), u"per du"_s);
        // A fragment equal to a label is listed once.
        StilVorgabe v;
        // The fields are set by hand because the parser would read "locker" as a tone and never
        // leave it as a fragment. With en-US there is no preset, so tone and fragment both ask to
        // be listed.
        v.ton = T::locker;
        v.unerkannt = {u"locker"_s};
        QCOMPARE(v.beschreibung(u"en-US"_s, u"message"_s), QStringList{u"locker"_s});
    }

    // The parsed rules applied in rank order, whatever order the sentence named them in.
    void anwenden()
    {
        const StilVorgabe v(u"alles klein, Grußformel: Viele Grüße"_s);
        // The closing is added before the text is lowered, although the sentence names them the
        // other way round. Lowered first, the text would end in "Viele Grüße" with its capitals.
        QCOMPARE(v.anwenden(u"Danke für die Info."_s, u"de-DE"_s), u"danke für die info.\n\nviele grüße"_s);
        // An empty text stays empty; the closing is not put out on its own.
        QCOMPARE(v.anwenden(QString(), u"de-DE"_s), QString());
        QCOMPARE(StilVorgabe().anwenden(u"Text!"_s, u"de-DE"_s), u"Text!"_s);
        // The comma ends the salutation, so "keine Satzzeichen" is read as a rule of its own and
        // not as part of the greeting.
        const StilVorgabe satzzeichen(u"Anrede: Hallo Anna, keine Satzzeichen"_s);
        // The question mark goes as well, because the sentence made no exception for it. The blank
        // line after the salutation is kept.
        QCOMPARE(satzzeichen.anwenden(u"Wie geht es dir?"_s, u"de-DE"_s), u"Hallo Anna\n\nWie geht es dir"_s);
    }
};

WORTFANG_TEST_MAIN(TestStilVorgabe)
#include "tst_StilVorgabe.moc"
