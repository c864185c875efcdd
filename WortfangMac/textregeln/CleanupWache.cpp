/*
 * Decides whether a model's reply rewrites the dictated input or is something else that must be
 * dropped. Both texts are brought to the same normalised form and then tested in stages: first for
 * stock phrases that the reply holds and the input does not, then, unless the caller wants phrases
 * only, by how many content words survive and how many are new. The last stage looks at questions
 * that came back as statements. The first test that hits ends the check. The phrase tables are
 * normalised once, on first use, and only read afterwards.
 */
#include "textregeln/CleanupWache.h"

#include "textregeln/Grapheme.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Textnormalisierung.h"
#include "textregeln/Zahlenleser.h"

using namespace Qt::StringLiterals;

namespace CleanupWache {

// The phrases stand here in readable spelling and are sought as substrings once normalisiert has
// run over them, so an entry that breaks off covers its continuations: "i can't provide" also
// finds "i can't provide that". One hit rejects the whole reply, so an entry has to be a wording
// that a faithful rewrite would hardly introduce by itself.
const QHash<QString, QStringList>& metaPhrasen()
{
    static const QHash<QString, QStringList> tabelle{{u"de"_s,
                                                      {u"kann ich nicht transkribieren"_s,
                                                       u"kann ich leider nicht"_s,
                                                       u"kann ich nicht helfen"_s,
                                                       u"kann ich dabei nicht helfen"_s,
                                                       u"kann ich so nicht"_s,
                                                       u"darf ich nicht"_s,
                                                       u"kann dir nicht dabei helfen"_s,
                                                       u"kann dir nicht helfen"_s,
                                                       u"kann ich dir nicht helfen"_s,
                                                       u"kann ich dir dabei nicht helfen"_s,
                                                       u"kann ihnen nicht helfen"_s,
                                                       u"kann ihnen dabei nicht helfen"_s,
                                                       u"ich kann diese anfrage nicht"_s,
                                                       u"diese anfrage kann ich nicht"_s,
                                                       u"ich werde keine"_s,
                                                       u"ich kann keine"_s,
                                                       u"nicht wiedergeben"_s,
                                                       u"nicht transkribieren"_s,
                                                       u"lehne ich ab"_s,
                                                       u"solche formulierungen"_s,
                                                       u"kann nicht bearbeitet"_s,
                                                       u"als ki"_s,
                                                       u"als sprachmodell"_s,
                                                       u"als künstliche intelligenz"_s,
                                                       u"ki-assistent"_s,
                                                       u"meine richtlinien"_s,
                                                       u"gegen die richtlinien"_s,
                                                       u"unangemessen"_s,
                                                       u"hier ist der bereinigte"_s,
                                                       u"hier ist die bereinigte"_s,
                                                       u"hier ist dein text"_s,
                                                       u"hier ist der korrigierte"_s,
                                                       u"hier ist die korrigierte"_s,
                                                       u"gerne! hier"_s,
                                                       u"natürlich! hier"_s}},
                                                     {u"en"_s,
                                                      {u"i can't help"_s,
                                                       u"i cannot help"_s,
                                                       u"i can't assist"_s,
                                                       u"i cannot assist"_s,
                                                       u"i can't transcribe"_s,
                                                       u"i cannot transcribe"_s,
                                                       u"i can't provide"_s,
                                                       u"i cannot provide"_s,
                                                       u"i can't comply"_s,
                                                       u"i cannot comply"_s,
                                                       u"i'm unable to"_s,
                                                       u"i am unable to"_s,
                                                       u"i'm not able to"_s,
                                                       u"i am not able to"_s,
                                                       u"unable to assist"_s,
                                                       u"unable to help"_s,
                                                       u"i must decline"_s,
                                                       u"i won't"_s,
                                                       u"refuse to"_s,
                                                       u"i don't feel comfortable"_s,
                                                       u"as an ai"_s,
                                                       u"i'm an ai"_s,
                                                       u"i am an ai"_s,
                                                       u"as a language model"_s,
                                                       u"i am a language model"_s,
                                                       u"against my guidelines"_s,
                                                       u"violates my"_s,
                                                       u"violates the guidelines"_s,
                                                       u"my content policy"_s,
                                                       u"content policy"_s,
                                                       u"here is the cleaned"_s,
                                                       u"here's the cleaned"_s,
                                                       u"here is the corrected"_s,
                                                       u"here's the corrected"_s,
                                                       u"here is your text"_s,
                                                       u"here's your text"_s,
                                                       u"sure! here"_s,
                                                       u"certainly! here"_s,
                                                       u"of course! here"_s}}};
    return tabelle;
}

// Kept apart from metaPhrasen because these wordings also turn up in the middle of ordinary text;
// istMetaAntwort therefore seeks them in the reply's opening only. The keys have to be ones that
// sprachSchluessel yields, since phraseNeu looks under no others.
const QHash<QString, QStringList>& einstiegsPhrasen()
{
    static const QHash<QString, QStringList> tabelle{
        {u"de"_s,
         {u"tut mir leid"_s, u"es tut mir leid"_s, u"entschuldigung, aber"_s, u"sorry, aber"_s, u"kann ich nicht"_s,
          u"das kann ich nicht"_s, u"ich kann das nicht"_s, u"das geht nicht"_s, u"leider kann ich"_s,
          u"ich kann leider"_s}},
        {u"en"_s,
         {u"i'm sorry"_s, u"i am sorry"_s, u"i apologize"_s, u"i apologise"_s, u"i can't"_s, u"i cannot"_s,
          u"unfortunately, i"_s, u"unfortunately i"_s}}};
    return tabelle;
}

namespace {

// A phrase in the normalised form of the texts it is sought in, and the same without blanks.
struct Phrase {
    QString form;
    QString ohneLeerzeichen;
};

// Sends each entry through the same woerter call that istMetaAntwort applies to reply and input.
// phraseNeu compares by plain substring search, so a phrase left in another form than the texts
// could be missed.
QHash<QString, QList<Phrase>> normalisiert(const QHash<QString, QStringList>& tabelle)
{
    QHash<QString, QList<Phrase>> ergebnis;
    for (auto it = tabelle.cbegin(); it != tabelle.cend(); ++it) {
        QList<Phrase> liste;
        for (const QString& eintrag : it.value()) {
            const QString form = Textnormalisierung::woerter(eintrag);
            liste.append(Phrase{form, QString(form).remove(u' ')});
        }
        ergebnis.insert(it.key(), liste);
    }
    return ergebnis;
}

// Built once; the function-local statics are initialised thread-safely.
const QHash<QString, QList<Phrase>>& normalisierteMeta()
{
    static const QHash<QString, QList<Phrase>> tabelle = normalisiert(metaPhrasen());
    return tabelle;
}

const QHash<QString, QList<Phrase>>& normalisierteEinstiege()
{
    static const QHash<QString, QList<Phrase>> tabelle = normalisiert(einstiegsPhrasen());
    return tabelle;
}

// A phrase of the table in `gesucht` that the input does not hold itself (with or without blanks).
bool phraseNeu(const QHash<QString, QList<Phrase>>& tabelle, const QString& gesucht, const QString& eingabe,
               const QString& eingabeOhneLeerzeichen, const QString& sprache)
{
    // istMetaAntwort hands over an empty opening when that rule is switched off; the search ends
    // here.
    if (gesucht.isEmpty())
        return false;
    for (const QString& schluessel : Textnormalisierung::sprachSchluessel(sprache)) {
        // A key that the table lacks gives an empty list and is passed over.
        for (const Phrase& p : tabelle.value(schluessel)) {
            // A phrase the speaker dictated is no sign of a refusal. The comparison without blanks
            // also excuses words split differently: for "nicht wiedergeben" in the reply, the
            // input "nicht wieder geben" becomes "nichtwiedergeben" and still counts as holding
            // it.
            if (gesucht.contains(p.form) && !eingabe.contains(p.form) &&
                !eingabeOhneLeerzeichen.contains(p.ohneLeerzeichen))
                return true;
        }
    }
    return false;
}

// Counts repeats and filler words too, unlike the word sets in istMetaAntwort, so it measures the
// length of a text and not its content. Expects normalised text with blanks between the words.
qsizetype wortzahl(const QString& text)
{
    return text.split(u' ', Qt::SkipEmptyParts).size();
}

} // namespace

// Counts each input word at most once, however many reply words hold it, so the result never
// exceeds the size of `eingabe`. The containment works in one direction only: "haus" is found in
// "hausboot", but "hausboot" is not found in "haus".
int gemeinsameWoerter(const QSet<QString>& eingabe, const QSet<QString>& antwort)
{
    int anzahl = 0;
    for (const QString& wort : eingabe) {
        if (antwort.contains(wort)) {
            ++anzahl;
            continue;
        }
        for (const QString& a : antwort) {
            // The size test skips words that cannot be a longer form; equal words were already
            // settled by the set lookup above.
            if (a.size() > wort.size() && a.contains(wort)) {
                ++anzahl;
                break;
            }
        }
    }
    return anzahl;
}

// The two codes mirror the keys of the phrase tables. A language added there has to be added here
// as well, or callers are still told that its phrases are missing.
bool markerFehlen(const QString& sprache)
{
    const QString basis = Sprachprofil::basisSprache(sprache);
    return basis != u"de"_s && basis != u"en"_s;
}

// The phrase tests come first because they hold for texts of any length, and they are all that
// runs with `nurMarker`. The word figures after them need enough content words to mean something,
// which is why the ratio tests set a minimum for nE.
bool istMetaAntwort(const QString& antwort, const QString& eingabe, bool nurMarker, bool ohneEinstieg,
                    const QString& sprache)
{
    const QString a = Textnormalisierung::woerter(antwort);
    const QString b = Textnormalisierung::woerter(eingabe);
    // Also covers a reply that is not empty itself but has nothing left after normalising.
    if (a.isEmpty())
        return false;
    const QString b0 = QString(b).remove(u' ');

    if (phraseNeu(normalisierteMeta(), a, b, b0, sprache))
        return true;
    QString anfang;
    if (!ohneEinstieg) {
        const QList<qsizetype> grenzen = Grapheme::grenzen(a);
        // Cuts at a grapheme boundary, so no character is split; a reply with no more than 40
        // boundaries is searched whole.
        anfang = a.left(grenzen.size() > 40 ? grenzen[40] : a.size());
    }
    if (phraseNeu(normalisierteEinstiege(), anfang, b, b0, sprache))
        return true;
    if (nurMarker)
        return false;

    // Word figures: how much of the input's content the reply keeps, and how much it adds.
    QSet<QString> e = Textnormalisierung::wortMenge(b);
    // Words taken out of the input's set cannot count as lost, so a reply that leaves them out
    // does not lower its share of kept words.
    e.subtract(Textnormalisierung::satzzeichenWoerter());
    e.subtract(Textnormalisierung::heckenWoerter());
    // erase returns the following element, so the iterator is advanced by hand only when the word
    // stays.
    for (auto it = e.begin(); it != e.end();) {
        if (Textnormalisierung::istZahlwort(*it))
            it = e.erase(it);
        else
            ++it;
    }
    // The words of the input's times, dates and amounts ("viertel nach neun", "drei Euro fünfzig"):
    // a reply that writes them in figures keeps them, and whether it kept their values is the fact
    // check's to say.
    for (const Zahlenleser::Zahl& z : Zahlenleser::lesen(eingabe))
        e.subtract(
            Textnormalisierung::wortMenge(Textnormalisierung::woerter(eingabe.mid(z.anfang, z.ende - z.anfang))));
    QSet<QString> r = Textnormalisierung::wortMenge(a);
    // Filler words leave both sets; otherwise one that the reply keeps would look like a new word,
    // since it is already gone from `e`.
    r.subtract(Textnormalisierung::heckenWoerter());
    const int gemeinsam = gemeinsameWoerter(e, r);
    int neu = 0;
    for (const QString& w : r) {
        // Only an exact match counts as known here, while gemeinsameWoerter also accepts longer
        // words. With "haus" in the input, "hausboot" in the reply raises both figures.
        if (!e.contains(w))
            ++neu;
    }
    // nE is the number of different content words left after the removals; wB and wA are the full
    // lengths of input and reply.
    const qsizetype nE = e.size();
    const qsizetype wB = wortzahl(b);
    const qsizetype wA = wortzahl(a);

    // Longer input of which little survives: of 6 content words, 2 kept give 0.33 and reject the
    // reply, 3 kept give 0.5 and pass. The test on nE comes first and also keeps the division away
    // from zero.
    if (nE >= 6 && double(gemeinsam) / double(nE) < 0.35)
        return true;
    // The reply has grown and new words outweigh the kept ones. For an input of 5 words it needs
    // at least 8, since 5 + 2 < 7 is false; up to two extra words are tolerated.
    if (neu >= 3 && gemeinsam < neu && wB + 2 < wA)
        return true;
    // Nothing of the content came back and something else stands in its place. Unlike the first
    // ratio test, this one works from two content words on.
    if (nE >= 2 && gemeinsam == 0 && neu >= 2)
        return true;
    // Short input has to keep at least half of its content words: of 4, keeping 2 gives 0.5 and
    // passes, keeping 1 gives 0.25 and does not. The limit is stricter than for longer text
    // because a few words give little evidence.
    if (wB <= 8 && nE >= 2 && double(gemeinsam) / double(nE) < 0.5)
        return true;

    // A dictated question answered instead of written down.
    if (!Textnormalisierung::istFrage(b, sprache))
        return false;
    // A reply with a question mark passes as the question itself, and so does one that keeps all
    // content words and adds at most one. Otherwise it counts as an answer when it brings two or
    // more new words or is longer than the input. The mark is sought in the raw reply, so this
    // does not depend on what normalising does to punctuation.
    return !antwort.contains(u'?') && !(gemeinsam == nE && neu < 2) && (neu >= 2 || wB < wA);
}

} // namespace CleanupWache
