#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// Whether a spoken mark word is the mark or the noun. "Punkt", "Fragezeichen", "neue Zeile" are
// nouns as well: inside a noun group, after an article, possessive or demonstrative that agrees
// with them, with or without adjectives between ("der wichtigste Punkt", "ein großes
// Fragezeichen", "eine neue Zeile"), the speaker talks about the thing and the word must stay; and
// so after "Herr" or "Frau", where it is a surname ("Herr Punkt hat angerufen"). Every step of the
// rule road that turns such a word into its mark asks here first.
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
// noun is none ("meinem Gewissen Punkt"). A bare "ein" in a clause with no verb before it is the article ("hinter
// jedem Satz ein Fragezeichen"); before a new sentence after a verb it is the verb's particle
// (`partikelVorNeuemSatz`: "ich packe heute Abend ein Punkt morgen geht es los").
//
// A group that leaves its noun out ends with the sentence: "ein anderer", "die anderen", and an
// ordinal alone as the day of a date ("am achten", "am 8.", "bis zum dreißigsten", "Dienstag, den
// elften"). Where the text ends after the mark word, or a full stop, question or exclamation mark, a
// line break, thanks or a farewell follows ("… am zwanzigsten Punkt bis dann"), and after a day
// where a new sentence begins (`neuerSatzNachTag`: "am zwölften Punkt ich bringe …", "am
// siebzehnten Punkt bring gute Laune mit"), the mark word is the mark; where the sentence goes on,
// the noun ("am dritten Punkt müssen wir …", "am zweiten Punkt der Tagesordnung").
//
// A number or a quantifier counts a mark word that has a plural ("drei Fragezeichen", "viele
// Ausrufezeichen", "keine Ausrufezeichen"): with adjectives after it, where the sentence goes on,
// with a full stop written or said after it (also after "bitte": "keine Ausrufezeichen bitte
// Punkt"), or with a question mark after exclamation marks ("warum so viele Ausrufezeichen
// Fragezeichen"), the mark word is the noun ("Ich habe drei Fragezeichen im Kopf", "Da stehen zwei
// Ausrufezeichen."); where the sentence ends without one it asks or exclaims ("hast du zwei
// Fragezeichen" -> "hast du zwei?"), and so does a number after "um", "bis" … (the time). After
// "nur" or "keine" a question mark in a statement, which asks nothing, is the noun ("ich sehe nur
// Fragezeichen"). After a verb that acts on a mark ("setze", "schreib", "lösch" …), also with
// "bitte", "mal" … between, a bare article begins the noun's group ("ich setze das Fragezeichen",
// "lösch bitte das Ausrufezeichen").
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

// Whether `davor` ends with the day of a date said as an ordinal, in words or digits ("am zwölften",
// "am 8.", "bis zum dreißigsten", "Dienstag, den elften"), and a new sentence follows (`danach`,
// `neuerSatzNachTag`): a spoken "Punkt" between them ends the sentence, no noun is left out.
bool tagVorNeuemSatz(QStringView davor, QStringView danach);

// Whether `text` begins with a spoken mark phrase this file knows ("Punkt", "neue Zeile", "question
// mark"), in any letter case.
bool zeichenwortAmAnfang(QStringView text);

// Whether `wort` (normalised) is a form of a verb that acts on a mark, whose object the mark word
// is: "setze das Fragezeichen", "lösch das Ausrufezeichen".
bool wirktAufZeichen(const QString& wort);

// Whether a normalised word is an article, demonstrative or possessive, or a preposition fused with
// an article ("der", "eine", "diese", "meine", "im", "zum"): a noun follows it.
bool istBegleiter(const QString& wort);

// Adjective stems that show a noun group even in lower-case text: "wichtig" ("wichtiger",
// "wichtigste"), "nächst", "groß", "neu". Ordinals are none of them: each one is an adjective by
// `Textnormalisierung::istOrdnungszahlStamm`, with the same rules from "erst" to "hundertst".
const QSet<QString>& adjektivStaemme();

} // namespace PoliturNachbereitung
