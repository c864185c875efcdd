// Random Unicode through every public function of the rule-based polish and the form rules:
// combining marks, emoji sequences, CJK, lone surrogates, CR LF and the words the rules react to,
// mixed at random. Nothing may crash, hang or grow without bound. The generator is seeded, so a
// failure repeats; the seed of a failing text is printed.

#include "TestMain.h"

#include "textregeln/Adressen.h"
#include "textregeln/AlleGesprochenenZeichen.h"
#include "textregeln/Anredeformeln.h"
#include "textregeln/FormRegel.h"
#include "textregeln/Fuellwoerter.h"
#include "textregeln/GesprocheneSatzzeichen.h"
#include "textregeln/Grussformeln.h"
#include "textregeln/Hoeflichkeitsform.h"
#include "textregeln/MiniPolitur.h"
#include "textregeln/Schlusszeile.h"
#include "textregeln/StilVorgabe.h"
#include "textregeln/Woerter.h"
#include "textregeln/Zoegerlaute.h"

#include <QRandomGenerator>

using namespace Qt::StringLiterals;
using namespace PoliturNachbereitung;

namespace {

// Words and marks the rules look for, so that random texts reach their inner branches.
const QStringList& koeder()
{
    // Texts are drawn by index from this list, so adding, removing or moving an entry changes
    // which texts a given seed produces. Some entries carry their own punctuation, and the last is
    // a control character.
    static const QStringList liste{u"äh"_s,
                                   u"ähm"_s,
                                   u"ahm"_s,
                                   u"Äh,"_s,
                                   u"quasi"_s,
                                   u"sozusagen"_s,
                                   u"halt"_s,
                                   u"ist"_s,
                                   u"der"_s,
                                   u"das"_s,
                                   u"weil"_s,
                                   u"hab"_s,
                                   u"habe"_s,
                                   u"Habe"_s,
                                   u"nix"_s,
                                   u"nichts"_s,
                                   u"Hauptstraße"_s,
                                   u"Bahnhofstr."_s,
                                   u"zwölf"_s,
                                   u"dreiundzwanzig"_s,
                                   u"ein"_s,
                                   u"eins"_s,
                                   u"acht"_s,
                                   u"um"_s,
                                   u"zwei"_s,
                                   u"tausend"_s,
                                   u"twenty"_s,
                                   u"one"_s,
                                   u"viele"_s,
                                   u"grüße"_s,
                                   u"liebe"_s,
                                   u"mit"_s,
                                   u"freundlichen"_s,
                                   u"Grüßen"_s,
                                   u"vielen"_s,
                                   u"dank"_s,
                                   u"und"_s,
                                   u"lg"_s,
                                   u"MfG"_s,
                                   u"hallo"_s,
                                   u"sehr"_s,
                                   u"geehrte"_s,
                                   u"Frau"_s,
                                   u"Dr."_s,
                                   u"Prof."_s,
                                   u"von"_s,
                                   u"zusammen"_s,
                                   u"ich"_s,
                                   u"sie"_s,
                                   u"ihr"_s,
                                   u"ihnen"_s,
                                   u"Können"_s,
                                   u"ob"_s,
                                   u"sich"_s,
                                   u"neue"_s,
                                   u"zeile"_s,
                                   u"fragezeichen"_s,
                                   u"Punkt"_s,
                                   u"full"_s,
                                   u"stop"_s,
                                   u"z.B."_s,
                                   u"ca."_s,
                                   u"3,50"_s,
                                   u"12:30"_s,
                                   u"5%"_s,
                                   u"7"_s,
                                   u"3."_s,
                                   u", und"_s,
                                   u", aber"_s,
                                   u"wir"_s,
                                   u"keine"_s,
                                   u"Emojis"_s,
                                   u"Grußformel:"_s,
                                   u"Anrede:"_s,
                                   u"locker"_s,
                                   u"nicht"_s,
                                   u"außer"_s,
                                   u"Ich hoffe, es geht dir gut."_s,
                                   u"„"_s,
                                   u"“"_s,
                                   u"‚"_s,
                                   u"‘"_s,
                                   u"\""_s,
                                   u"("_s,
                                   u")"_s,
                                   u"-"_s,
                                   u"–"_s,
                                   u"!"_s,
                                   u"?!"_s,
                                   u"…"_s,
                                   u"."_s,
                                   u","_s,
                                   u";"_s,
                                   u":"_s,
                                   u"•"_s,
                                   u"|"_s,
                                   u"/"_s,
                                   u"\u0001"_s};
    return liste;
}

// Builds one text from up to 39 random pieces. Zero pieces are possible, so the empty text is
// covered too. The texts depend only on the generator's state: an extra draw anywhere in here
// changes everything that follows for the same seed.
QString zufallsText(QRandomGenerator& zufall)
{
    QString text;
    const int stuecke = int(zufall.bounded(0, 40));
    for (int i = 0; i < stuecke; ++i) {
        // Of the 14 outcomes, 0 to 2 give a bait word and 11 to 13 fall through to the default, a
        // plain blank. The other eight have one chance each.
        switch (zufall.bounded(0, 14)) {
        case 0:
        case 1:
        case 2:
            text += koeder()[zufall.bounded(koeder().size())];
            break;
        case 3: // a letter with combining marks, or marks alone
            // In half of the cases there is no base letter, and the marks attach to whatever the
            // previous piece left behind.
            if (zufall.bounded(2))
                text += QChar(u'a' + char16_t(zufall.bounded(26)));
            // One to three marks from U+0300 to U+036F. The upper limit of bounded is exclusive.
            for (int n = int(zufall.bounded(1, 4)); n > 0; --n)
                text += QChar(char16_t(0x0300 + zufall.bounded(0x70)));
            break;
        case 4: // emoji, with skin tone, joiner, variation selector, flag or keycap
            // Code points from U+1F300 to U+1F5FF lie above the BMP, so fromUcs4 writes them as a
            // surrogate pair. A single QChar could not hold them.
            text += QString::fromUcs4(std::array<char32_t, 1>{char32_t(0x1F300 + zufall.bounded(0x300))}.data(), 1);
            // One of the five skin tones, U+1F3FB to U+1F3FF, which joins the emoji before it into
            // one visible character.
            if (zufall.bounded(2))
                text += QString::fromUcs4(std::array<char32_t, 1>{char32_t(0x1F3FB + zufall.bounded(5))}.data(), 1);
            // A joiner, a heart and a variation selector. Code that cuts between UTF-16 units
            // would tear this sequence apart.
            if (zufall.bounded(3) == 0)
                text += u"\u200D\u2764\uFE0F"_s;
            // A flag made of two regional indicators, then the keycap "1", where an ordinary digit
            // is the first part of an emoji. Rules for numbers and for emojis both meet it.
            if (zufall.bounded(4) == 0)
                text += u"🇩🇪1\uFE0F\u20E3"_s;
            break;
        case 5: // CJK and full-width marks
            text += QChar(char16_t(0x4E00 + zufall.bounded(0x5000)));
            // The string holds seven marks of one unit each, and the bound has to match that
            // count.
            if (zufall.bounded(2))
                text += QStringView(u"。！？，、「」").mid(zufall.bounded(7), 1);
            break;
        case 6: // a lone surrogate
            // Either a high surrogate, U+D800 to U+DBFF, or a low one, U+DC00 to U+DFFF. It stays
            // alone unless the neighbouring piece happens to supply its partner.
            text +=
                QChar(char16_t(zufall.bounded(2) ? 0xD800 + zufall.bounded(0x400) : 0xDC00 + zufall.bounded(0x400)));
            break;
        case 7:
            // Nine kinds of line break and blank, divided by the pipe, which therefore cannot be
            // an entry itself. The bound must equal the number of pieces.
            text += QStringView(u"\r\n|\n|\r|\n\n|\u2028|\u0085|\t|\u00A0|\u3000").split(u'|')[zufall.bounded(9)];
            break;
        case 8: // any BMP code unit, control characters included
            // This includes U+0000 and surrogates, so a text may contain a null character in the
            // middle.
            text += QChar(char16_t(zufall.bounded(0x10000)));
            break;
        case 9:
            text += QString::number(zufall.bounded(0, 100000));
            break;
        case 10:
            // Letters whose case mapping is unusual: the Turkish pair of i, both forms of sharp s,
            // and a titlecase digraph. Upper-casing ß yields "SS", so a rule must not assume that
            // the length stays the same. All five are single units.
            text += u"İıßẞǅ"_s.mid(zufall.bounded(5), 1);
            break;
        default:
            text += u' ';
        }
        // A blank follows in two of three cases. In the rest, pieces run together and form words
        // no list contains.
        if (zufall.bounded(3))
            text += u' ';
    }
    return text;
}

const QStringList& sprachen()
{
    // Besides common tags there is one without a region, the null string and a malformed tag with
    // a letter outside ASCII. Rules must cope with all of them.
    static const QStringList liste{u"de-DE"_s, u"en-US"_s, u"zh-CN"_s, u"tr-TR"_s, u"ja"_s, QString(), u"x--\u00E4"_s};
    return liste;
}

// Results must stay in proportion to their input: a rule that loops on its own output would not.
void begrenzt(const QString& ergebnis, const QString& eingabe)
{
    // The fixed 400 leaves room for text that does not depend on the length, such as an added
    // greeting: an empty input may give 400 units, one of 100 units 800. QVERIFY2 returns only
    // from this helper, not from the slot that called it, so a caller that wants to stop has to
    // ask Qt Test whether the test has failed.
    QVERIFY2(ergebnis.size() <= 4 * eingabe.size() + 400,
             qPrintable(u"%1 -> %2 units"_s.arg(eingabe.size()).arg(ergebnis.size())));
}

} // namespace

// Looks only at survival and size, not at wording: results that are texts go through begrenzt, and
// the others are cast to void because returning at all is the check. The slots cover three kinds
// of strain: many short random texts, a few very long ones, and all form rules applied together.
class TestPoliturRobustheit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void zufallstexte()
    {
        // One generator feeds all rounds. To reach a failing round again, the rounds before it
        // have to run as well, since they move the generator on.
        QRandomGenerator zufall(20240611);
        for (int runde = 0; runde < 2000; ++runde) {
            const QString text = zufallsText(zufall);
            // Half of the rounds use the same string for the raw dictation, so that rules
            // comparing the two find agreement. The other half gives them unrelated texts.
            const QString roh = zufall.bounded(2) ? text : zufallsText(zufall);
            const QString sprache = sprachen()[zufall.bounded(sprachen().size())];
            // An empty text has no index to draw, so the position is 0.
            const qsizetype position = text.isEmpty() ? 0 : zufall.bounded(text.size());
            // The range may begin up to two units before the position and so below zero, for
            // example at -2 when the position is 0. Its second value, 0 to 7, is drawn without
            // regard to the length of the text. Functions that take a Bereich have to tolerate
            // both.
            const Bereich bereich{position - zufall.bounded(0, 3), zufall.bounded(0, 8)};
            const QStringList woerter = woerterZerlegen(text);
            const QStringList normal = normalformen(woerter);
            const QByteArray kennung = QByteArray::number(runde);

            // Text Rules II, one after-step at a time.
            begrenzt(fuellwoerterEntfernen(text, roh, sprache), text);
            // The word is passed in directly, so this step runs whether or not the text contains
            // it.
            begrenzt(fuellwortStreichen(text, u"quasi"_s), text);
            (void)fuellwortStelleStreichen(text, bereich);
            begrenzt(haltStreichen(text), text);
            begrenzt(abstaendeGlaetten(text), text);
            begrenzt(zoegerlauteEntfernen(text, roh, sprache), text);
            begrenzt(umgangsformenAngleichen(text, roh, sprache), text);
            begrenzt(grossAnfang(text), text);
            (void)zoegerlautStreichen(text, bereich);
            (void)wortAnzahl(text, u"hab"_s);
            begrenzt(adressenFormatieren(text, roh), text);
            // Five words per text are a sample that keeps 2000 rounds quick.
            for (const QString& w : kleinWoerter(text).mid(0, 5))
                (void)zahlAusWort(w);
            begrenzt(zeichenDurchgang(text), text);
            (void)kommaVorKonjunktion(text);
            // First the result of dankesformel is handed on as it comes, with a null string when
            // no formula was found. The second call then uses an index from -2 to 4 that has
            // nothing to do with the text, so positions outside the word list are asked for too.
            const Dankesformel gruss = dankesformel(woerter);
            (void)dankVorGruss(normal, gruss.erster, gruss.formel.value_or(QString()));
            (void)dankVorGruss(normal, zufall.bounded(-2, 5), text);
            // This step may take its greeting from the raw text, so the size is measured against
            // both strings together.
            begrenzt(grussformel(text, roh), text + roh);
            (void)enthaeltGrussformel(text);
            (void)regelAnwenden(woerter);
            begrenzt(miniPolitur(text, sprache), text);
            begrenzt(miniPoliturSaetze(text, sprache), text);
            begrenzt(segmentFormatieren(text, sprache), text);
            // The first separator is cut from the raw text by UTF-16 units, so it can be empty,
            // contain letters or end in half a surrogate pair. Both segments land in the result,
            // hence the sum as the measure.
            begrenzt(segmenteZusammenfuegen({{text, roh.left(4)}, {roh, u"?!\n"_s}}, sprache), text + roh);
            begrenzt(schlussSchritt(text, sprache), text);
            begrenzt(satzanfaengeGross(text, sprache), text);
            begrenzt(alleGesprochenenZeichen(text, sprache), text);
            begrenzt(segmentRegelPolitur(text, sprache), text);
            // The salutation is an arbitrary prefix of up to five units and often not the start of
            // the text at all.
            begrenzt(anfangNachAnrede(text, roh.left(5)), text);
            begrenzt(hoeflichkeitsformGross(text), text);
            // Run once with the default of the second parameter and once with it set, so both
            // branches see the same text.
            begrenzt(hoeflichkeitsformGross(text, true), text);
            (void)istFoermlicheAnrede(text);
            begrenzt(sieGross(text), text);
            (void)letztesWortAmSatzanfang(text);

            // The form rules and their steps.
            begrenzt(FormRegel::anredeSetzen(text, roh.left(20)), text + roh);
            // The inserted line is up to 20 units of random text, possibly empty and possibly cut
            // within a character.
            begrenzt(FormRegel::grussSetzen(text, roh.left(20)), text + roh);
            begrenzt(FormRegel::floskelnEntfernen(text), text);
            begrenzt(FormRegel::kurzeSaetzeBilden(text), text);
            begrenzt(FormRegel::emojisEntfernen(text), text);
            begrenzt(FormRegel::ausrufezeichenEntfernen(text), text);
            begrenzt(FormRegel::zahlenAlsZiffern(text), text);
            begrenzt(FormRegel::zahlenAusschreiben(text, sprache), text);
            begrenzt(FormRegel::leerraumGlaetten(text), text);
            begrenzt(FormRegel::zeichenEntfernen(text, FormRegel::satzzeichen()), text);
            const Graphemfolge zeichen(text);
            // Samples every seventh position, starting at 0. An empty sequence skips the loop.
            for (qsizetype i = 0; i < zeichen.size(); i += 7)
                (void)FormRegel::istAbkuerzungspunkt(zeichen, i);
            for (const QString& satz : FormRegel::saetzeTeilen(text))
                (void)FormRegel::istFloskel(satz);
            // The split is at LF only, so a line that ended in CR LF keeps its CR, and separators
            // such as U+2028 stay inside a line. Even an empty text gives one line. The index
            // later passed with these lines runs from -1 to 4 and may lie outside them.
            const QStringList zeilen = text.split(u'\n');
            for (const QString& zeile : zeilen) {
                (void)FormRegel::grusszeile(zeile);
                (void)FormRegel::istNamenszeile(zeile);
            }
            (void)FormRegel::grussEntfernen(zeilen, zufall.bounded(-1, 5));
            (void)FormRegel::grussAnhaengen(text, roh, text);
            (void)FormRegel::satzRestVor(text);
            (void)FormRegel::satzAnfangNach(text);
            (void)FormRegel::beginntMitPronomen(text);
            // Each run of letters becomes a token with its text, start and end, which is how
            // zahlKontext expects its neighbours.
            QList<FormRegel::Zahltoken> tokens;
            for (const Bereich& b : buchstabenLaeufe(text))
                tokens.append({b.text(text), b.anfang, b.ende()});
            // Starts at -1 and may reach size(), so positions just outside the list are tried on
            // purpose. With five tokens the indices are -1, 2 and 5, with none only -1.
            for (qsizetype i = -1; i <= tokens.size(); i += 3)
                (void)FormRegel::zahlKontext(tokens, i, text);

            // The style instruction: a random sentence parsed and applied.
            const StilVorgabe vorgabe(roh);
            // The instruction was parsed from the raw text and can bring in a greeting from there,
            // so its length counts as well.
            begrenzt(vorgabe.anwenden(text, sprache), text + roh);
            (void)StilVorgabe::appleVoreinstellung(vorgabe, sprache, u"message"_s);
            (void)vorgabe.beschreibung(sprache, u"ai_prompt"_s);
            (void)StilVorgabe::phrasen(text);
            (void)StilVorgabe::konjunktionsTeile(text);
            (void)StilVorgabe::grussAusPhrase(text);
            (void)StilVorgabe::zitatBereinigt(text);
            (void)StilVorgabe::grussSchreibweise(text);
            (void)StilVorgabe::fragezeichenErlaubt(text);
            (void)StilVorgabe::normalisierteWoerter(text);
            // A failed size check above only left the helper, and the round ran on to here.
            // Stopping now adds the round number to the report and keeps later rounds from burying
            // the first failure.
            if (QTest::currentTestFailed())
                QFAIL(QByteArray("in Runde " + kennung).constData());
        }
    }

    // Inputs that once made rules superlinear, at 100 000 characters: long sentences joined by
    // conjunctions, a run of line breaks before a colloquial form, one endless word before a spoken
    // comma, runs of blanks around line breaks and marks, a letter with formal pronouns throughout,
    // a salutation that names addressees without end.
    // Each must finish (the test's time-out catches a rule that does not).
    void langeEingaben()
    {
        // Long enough to make the difference visible: a linear rule takes about 100 000 steps, a
        // quadratic one about ten thousand million.
        constexpr qsizetype laenge = 100000;
        // Repeats whole pieces until the length is reached, so the text can be longer than asked
        // by less than one piece.
        auto wiederholt = [](const QString& stueck) {
            QString t;
            while (t.size() < laenge)
                t += stueck;
            return t;
        };
        // Each long text is paired with a raw text that holds the word a rule looks for there,
        // such as "komma" or "hab". Without it, rules that compare with the dictation could return
        // early and the long path would not be measured.
        const QList<std::pair<QString, QString>> texte{
            {wiederholt(u"Wir haben das Projekt heute endlich abgeschlossen, und wir feiern am Abend, weil "_s),
             u"komma hab"_s},
            {QString(laenge, u'\n') + u"Habe ich"_s, u"hab ich"_s},
            {QString(laenge, u'a') + u" komma b"_s, u"komma"_s},
            {QString(laenge, u' ') + u"\n x neue Zeile"_s, u"x"_s},
            {wiederholt(u"a Komma b Punkt c Klammer auf "_s), u"komma"_s},
            {u"Sehr geehrte Frau Meier,\n"_s +
                 wiederholt(u"können sie ihre Unterlagen bringen, ob sie ihnen passen? "_s),
             u"x"_s},
            {wiederholt(u". . \n\n „ "_s) + u"Habe"_s, u"hab"_s},
            // Addressees joined without end, spoken commas after articles, "sie" in clauses.
            {wiederholt(u"liebe anna und liebe tom komma lieber herr klein und "_s), u"komma"_s},
            {wiederholt(u"ein Komma da das Komma der im "_s), u"komma"_s},
            {u"Sehr geehrte Frau Meier,\n"_s + wiederholt(u"ob sie kommt, wenn sie sich meldet ihre "_s), u"x"_s},
        };
        // Parsed once and used for every text. It combines many rules, so their passes over a long
        // text add up.
        const StilVorgabe stil(u"förmlich, keine Floskeln, kurze Sätze, Zahlen als Ziffern, keine Emojis, "
                               u"keine Ausrufezeichen, Grußformel: mit freundlichen Grüßen"_s);
        // Every text goes through every rule here, not just the one it was built for, since an
        // input that is harmless for one rule can be slow for another.
        for (const auto& [text, roh] : texte) {
            begrenzt(FormRegel::kurzeSaetzeBilden(text), text);
            begrenzt(umgangsformenAngleichen(text, roh, u"de-DE"_s), text);
            // The text gets its chance to change only where the raw dictation contains the spoken
            // word, which is why the pairs matter here.
            begrenzt(gesprochenesKomma(text, roh, u"de-DE"_s), text);
            begrenzt(gesprocheneSatzzeichen(text), text);
            begrenzt(alleGesprochenenZeichen(text, u"de-DE"_s), text);
            begrenzt(hoeflichkeitsformGross(text), text);
            begrenzt(miniPolitur(text, u"de-DE"_s), text);
            begrenzt(miniPoliturSaetze(text, u"de-DE"_s), text);
            // Measured against the text alone, although the style adds a greeting: its 23 letters
            // and blanks fit easily into the fixed allowance.
            begrenzt(stil.anwenden(text, u"de-DE"_s), text);
        }
    }

    // Every rule on every text: the whole style at once, in rank order.
    void alleRegeln()
    {
        StilVorgabe alle;
        // The rules are set directly instead of being parsed from a sentence, so contradictory
        // ones stand side by side, such as numbers as digits and numbers as words. The salutation
        // holds an emoji with a skin tone, and the greeting ends in a lone surrogate, so the
        // inserted text is as awkward as the input.
        alle.form = {FormRegel::anrede(u"Hallo 👋🏽 Anna"_s),
                     FormRegel::gruss(u"LG"_s + QChar(0xD800)),
                     FormRegel(FormRegel::Art::keineFloskeln),
                     FormRegel(FormRegel::Art::kurzeSaetze),
                     FormRegel(FormRegel::Art::zahlenAlsZiffern),
                     FormRegel(FormRegel::Art::zahlenAusschreiben),
                     FormRegel(FormRegel::Art::emojisWeg),
                     FormRegel(FormRegel::Art::keineAusrufezeichen),
                     FormRegel(FormRegel::Art::keinePunkte),
                     FormRegel(FormRegel::Art::allesKlein),
                     FormRegel::keineSatzzeichen(true)};
        // A separate generator with its own seed keeps these texts independent of the other slot's
        // rounds.
        QRandomGenerator zufall(7);
        for (int runde = 0; runde < 300; ++runde) {
            const QString text = zufallsText(zufall);
            // The languages take turns instead of being drawn: with seven entries and 300 rounds
            // each one comes up 42 or 43 times. The inserted salutation and greeting are short and
            // fixed, so the allowance covers them even when the text is empty.
            begrenzt(alle.anwenden(text, sprachen()[runde % sprachen().size()]), text);
        }
    }
};

WORTFANG_TEST_MAIN(TestPoliturRobustheit)
#include "tst_PoliturRobustheit.moc"
