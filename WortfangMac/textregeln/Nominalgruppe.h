#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// Whether a spoken mark word is the mark or the noun. "Punkt", "Fragezeichen", "neue Zeile" are
// nouns as well: inside a noun group, after an article, possessive or demonstrative that agrees
// with them, with or without adjectives between ("der wichtigste Punkt", "ein großes
// Fragezeichen", "eine neue Zeile"), the speaker talks about the thing and the word must stay. Every
// step of the rule road that turns such a word into its mark asks here first.
namespace PoliturNachbereitung {

// Whether the spoken mark `zeichenwort` (as written, one or two words: "Punkt", "neue Zeile",
// "question mark"; a mark written after it is ignored) is the noun of a noun group ending at it.
// `davor` is the text before it, `danach` the text after it.
//
// A bare article that can stand as a pronoun, a verb's particle or a verb ("das", "ein", "sein",
// "diese", "einen") makes the noun only when the sentence goes on after the word ("das
// Fragezeichen steht hinter …"); at the end of a sentence it is the pronoun and the word the mark
// ("wer macht das Fragezeichen" -> "wer macht das?"); "das" or a dative one after a preposition is
// the article ("ich achte auf das Fragezeichen", "mit einem Punkt"). After such an article only
// known adjectives count ("der wichtigste Punkt", not "als ich das merkte Komma"); every ordinal,
// in words or digits, is one ("der sechste Punkt", "dem 8. Punkt"). After a bare "ein", "kein",
// "mein" any word in lower case with the matching ending counts where the recogniser writes nouns
// with a capital (the mark word has one): "ein großes Fragezeichen". There a word written like a
// noun is none ("meinem Gewissen Punkt").
//
// A group that leaves its noun out ends with the sentence: "ein anderer", "die anderen", and an
// ordinal alone as the day of a date ("am achten", "am 8.", "bis zum dreißigsten", "Dienstag, den
// elften"). Where the text ends after the mark word, or a full stop, question or exclamation mark, a
// line break, thanks or a farewell follows ("… am zwanzigsten Punkt bis dann"), and after a day
// where a new sentence begins (`neuerSatzFolgt`: "am zwölften Punkt ich bringe …"), the mark word
// is the mark; where the sentence goes on, the noun ("am dritten Punkt müssen wir …").
//
// A number or a quantifier counts a mark word that has a plural ("drei Fragezeichen", "viele
// Ausrufezeichen"): with adjectives after it, where the sentence goes on, or with a full stop
// written or said after it, the mark word is the noun ("Ich habe drei Fragezeichen im Kopf", "Da
// stehen zwei Ausrufezeichen."); where the sentence ends without one it asks or exclaims ("hast du
// zwei Fragezeichen" -> "hast du zwei?"), and so does a number after "um", "bis" … (the time). After
// a verb that acts on a mark ("setze", "schreib", "lösch" …) a bare article begins the noun's group
// ("ich setze das Fragezeichen").
//
// The same mark word said again right after it ("mach einen Punkt Punkt", "siehst du das
// Fragezeichen Fragezeichen"), or a spoken full stop after another mark word ("ein Fragezeichen
// Punkt"), makes the first the noun after any agreeing article: the speaker named the thing, then
// said the mark. Not so for a full stop said after a question or exclamation mark, to which it
// adds nothing, behind a bare form of "der", which stands as a pronoun too: "was ist das
// Fragezeichen Punkt" -> "was ist das?". `nochmalGesagt` tells that an earlier step has already
// turned the second one into its mark ("ein anderer Punkt." from "ein anderer Punkt Punkt").
// "Punkt für Punkt" is a noun twice, whatever stands before it.
bool zeichenwortIstNomen(QStringView davor, QStringView zeichenwort, QStringView danach, bool nochmalGesagt = false);

// Whether the sentence ends right after a spot or a new one begins (`danach`: the text after it, a
// comma the recogniser wrote first passed over): the text ends, a full stop, question or exclamation
// mark, a line break, a spoken one, thanks or a farewell follows ("…, bis dann"), or a word that
// opens a sentence of its own: a subject pronoun ("ich bringe Kuchen mit") or an answer ("okay",
// "ja", "nein").
bool neuerSatzFolgt(QStringView danach);

// Whether `davor` ends with the day of a date said as an ordinal, in words or digits ("am zwölften",
// "am 8.", "bis zum dreißigsten", "Dienstag, den elften"), and a new sentence follows (`danach`,
// `neuerSatzFolgt`): a spoken "Punkt" between them ends the sentence, no noun is left out.
bool tagVorNeuemSatz(QStringView davor, QStringView danach);

// Whether the words after a spot (`woerter`: up to their first three, normalised) begin a clause:
// a conjunction, a question word, a subject pronoun, "da" that is no place, a relative pronoun
// followed by a preposition or pronoun ("der im …"), or a preposition with a relative pronoun and
// a subject ("zu dem du …"). An empty list begins none.
bool beginntSatzteil(const QStringList& woerter);

// Whether a normalised word is an article, demonstrative or possessive, or a preposition fused with
// an article ("der", "eine", "diese", "meine", "im", "zum"): a noun follows it.
bool istBegleiter(const QString& wort);

// Adjective stems that show a noun group even in lower-case text: "wichtig" ("wichtiger",
// "wichtigste"), "nächst", "groß", "neu". Ordinals are none of them: each one is an adjective by
// `Textnormalisierung::istOrdnungszahlStamm`, with the same rules from "erst" to "hundertst".
const QSet<QString>& adjektivStaemme();

} // namespace PoliturNachbereitung
