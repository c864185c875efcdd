#pragma once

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
// komme Punkt Punkt" -> "ich komme."). A word stays a word after an article or preposition ("ein
// Komma fehlt", "der Punkt ist"), as the noun of a noun group ("ein fehlendes Komma",
// `zeichenwortIstNomen`), "Punkt" also before a number ("Punkt zwölf"), after an ordinal ("der 4.
// Punkt") and after a number with no other word after it ("um drei Punkt" is left to the end step),
// and "Komma" between two numbers ("drei Komma fünf"). After a number a word that is no number ends
// the sentence: "um drei Punkt bis dann" -> "um drei. bis dann". A spoken mark with no word before
// it stays a word.
QString alleGesprochenenZeichen(const QString& text, const QString& sprache);

// Words after which "Punkt" is the noun: articles, prepositions and the adjective stems that go
// with it, inflected ("wichtiger Punkt", "springende Punkt").
const QSet<QString>& punktAlsWortVorgaenger();
const QSet<QString>& punktAdjektive();
// Words after which "Klammer" and "Anführungszeichen" are nouns.
const QSet<QString>& zeichenAlsWortVorgaenger();

} // namespace PoliturNachbereitung
