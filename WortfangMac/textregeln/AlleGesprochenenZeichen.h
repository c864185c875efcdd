#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The rule road without a language model: punctuation spoken as words turned into marks the way a
// real recogniser writes them: capitalised as German nouns and often followed by its own mark
// ("Komma,", "Punkt.", "Klammer auf"). The model road leaves such words to the model; here the rules
// are all there is, so every mark they know is converted.
namespace PoliturNachbereitung {

// `gesprocheneSatzzeichen`, then, for German, in any letter case: "Komma" -> ",", "Semikolon" ->
// ";", "Punkt" inside a line -> ".", "Gedankenstrich" -> " –", "Klammer auf"/"Klammer zu" -> "("
// and ")", "Anführungszeichen" -> „ and “ by turns ("… auf"/"… zu" choose). The recogniser's own
// mark right after a spoken one gives way to it; a mark it wrote right before a spoken comma
// ("Ja. Komma und") too, and so does a spoken "Punkt" right after one that became the mark ("ich
// komme Punkt Punkt" -> "ich komme."); three make the ellipsis ("ich weiß nicht Punkt Punkt Punkt"
// -> "ich weiß nicht..."). A word stays a word after an article or preposition ("ein Komma fehlt",
// "der Punkt ist"), as the noun of a noun group ("ein fehlendes Komma", "der sechste Punkt",
// `zeichenwortIstNomen`), "Punkt" also before a number ("Punkt zwölf"), after an ordinal ("der 4.
// Punkt", "sechster Punkt") and after a number with no other word after it ("um drei Punkt" is left
// to the end step), and "Komma" between two numbers in words ("drei Komma fünf"; not before a
// postcode, `kommaBleibtWort`); between two in digits it is their decimal comma ("3 Komma 5" ->
// "3,5"). After a number a word that is no number ends the sentence: "um drei Punkt bis
// dann" -> "um drei. bis dann"; so does a new sentence after a verb's particle ("kommst du mit Punkt
// ich warte" -> "kommst du mit. ich warte", `partikelVorNeuemSatz`) or after a day ("am 8. Punkt wir
// sehen uns" -> "am 8. wir sehen uns", `tagVorNeuemSatz`). A spoken mark with no word before it
// stays a word.
QString alleGesprochenenZeichen(const QString& text, const QString& sprache);

// `alleGesprochenenZeichen`, and where a spoken "Punkt" became the full stop right after a number
// character ("um 8 Punkt bis dann" -> "um 8. bis dann", at 7): that one ends a sentence, though it
// looks like an ordinal's ("am 8. Mai").
struct MitZahlpunkten {
    QString text;
    QList<qsizetype> zahlpunkte; // positions in `text`, in UTF-16 code units
};
MitZahlpunkten alleGesprochenenZeichenMitZahlpunkten(const QString& text, const QString& sprache);

// Words after which "Punkt" is the noun: articles, prepositions and the adjective stems that go
// with it, inflected ("wichtiger Punkt", "springende Punkt").
const QSet<QString>& punktAlsWortVorgaenger();
const QSet<QString>& punktAdjektive();
// Words after which "Klammer" and "Anführungszeichen" are nouns.
const QSet<QString>& zeichenAlsWortVorgaenger();

} // namespace PoliturNachbereitung
