#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// Whether a sentence ends at a spot or goes on after it. The spot is a spoken mark word that could
// be a noun as well: after the day of a date ("am siebzehnten Punkt bring gute Laune mit") or a
// verb's particle ("ich packe heute Abend ein Punkt morgen geht es los") the words after it decide
// whether the speaker ended the sentence there.
namespace PoliturNachbereitung {

// Whether the words after a spot (`woerter`: up to their first three, normalised) begin a clause:
// a conjunction, a question word, a subject pronoun, "da" that is no place, a relative pronoun
// followed by a preposition or pronoun ("der im …"), or a preposition with a relative pronoun and
// a subject ("zu dem du …"). An empty list begins none.
bool beginntSatzteil(const QStringList& woerter);

// Whether nothing of the sentence follows a mark word: the text ends, a written mark or another
// spoken mark comes next.
bool amSatzende(QStringView danach);

// Whether the sentence ends right after the mark word: `amSatzende`, less the marks that go on
// with it. A comma, semicolon, colon, dash or bracket, written or spoken, continues the sentence
// ("die anderen Fragezeichen, die …", "das andere Komma und das Semikolon"); the text's end, a full
// stop, question or exclamation mark or a line break, written or spoken, ends it, and so do thanks
// or a farewell after it ("danke", "vielen Dank", "bis dann").
bool satzEndet(QStringView danach);

// Whether the sentence ends right after a spot or a new one begins (`danach`: the text after it):
// the sentence ends (`satzEndet`), or the next word opens a sentence of its own: a subject pronoun
// ("ich bringe Kuchen mit"), one that stands alone ("jeder bringt etwas mit", not "jeder Liste"),
// an answer ("okay", "ja"), an adverb of time or sequence ("morgen geht es los", "dann sehen wir
// weiter"), or an article or possessive of a nominative or accusative ("die Vertretung macht
// Jana"); a genitive ("der Tagesordnung") goes on with the noun. After a comma the recogniser
// wrote, everything but a relative clause, "und" or "oder" begins a new one.
bool neuerSatzFolgt(QStringView danach);

// After the day of a date (`davor` ends with it: "am siebzehnten", "bis zum 8."): `neuerSatzFolgt`,
// or an imperative or infinitive opens the next sentence ("bring gute Laune mit"): a word in lower
// case that is none of the words that go on with a noun before it (article, preposition,
// conjunction, number, mark), does not end in "-t" or "-en" as the verb after a fronted phrase does
// ("am dritten Punkt hängt alles", "am dritten Punkt arbeiten alle"), and no subject follows it ("am
// dritten Punkt müssen wir …").
bool neuerSatzNachTag(QStringView danach);

// Whether the last word of `davor` is the particle of a separable verb that ends a clause begun
// before it, and a new sentence follows (`danach`), so that a mark word between them is the mark:
// "kommst du mit Punkt ich warte", "ich packe heute Abend ein Punkt morgen geht es los". After
// "ab", "vor", "nach", "um" the noun names a time or an item by the number after it ("ab Punkt
// acht", which keeps it a word anyway); without one the sentence has ended, unless "und" or "oder"
// join another noun ("nach Punkt und Komma"). After "auf", "ein", "mit", "über" only a new sentence
// shows it ("ein Punkt fehlt", "mit Punkt und Komma"), also one whose verb stands before its subject
// ("ich bringe den Kuchen mit Punkt kannst du …", "wir stehen um sechs auf Punkt Frühstück gibt es
// unterwegs"); and "ein" is the article, not a particle, after a verb whose subject it begins ("hier
// fehlt ein Punkt", "das ist ein Punkt"), after a verb that acts on a mark ("setz ein Punkt") and
// after "noch", "nur", "so" … ("da fehlt noch ein Punkt").
bool partikelVorNeuemSatz(QStringView davor, QStringView danach);

// The words of the clause that `davor` ends in, as written: back to the last word with a mark
// written to it, or to a line break; none when its start lies further back than a dozen words.
std::optional<QStringList> satzteilVor(QStringView davor);
// Whether the words of a clause hold none that could be its verb: prepositions, articles, "und",
// "oder", numbers, and words written as nouns after the first ("hinter jedem Satz", "am Ende"). An
// empty clause holds one, as far as anyone can tell.
bool ohneVerb(const QStringList& satzteil);

// Whether a sentence starts after `davor`: it is blank, or ends with a line break or a sentence end.
bool satzanfangNach(QStringView davor);

// Whether a normalised word is a subject pronoun: "ich", "du", "er", "sie", "es", "wir", "ihr", "man".
bool istSubjektPronomen(const QString& wort);

} // namespace PoliturNachbereitung
