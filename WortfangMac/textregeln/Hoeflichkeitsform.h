#pragma once

#include <QSet>
#include <QString>

// The polite pronouns of a formal German letter (Sie, Ihnen, Ihr, Ihre …) with their capital. The
// lower-case forms are also "they", "she", "her" and the familiar plural, so they are capitalised
// only in a letter whose first line is a formal salutation, and "sie" and the possessives only
// where small context rules show the polite form. An after-step of the e-mail mode; German only.
namespace PoliturNachbereitung {

// The text with the polite pronouns capitalised when its first line is a formal salutation, or
// when the style asks for the formal address (`sieVorgegeben`); else the text unchanged. Already
// capitalised forms are never touched.
QString hoeflichkeitsformGross(const QString& text, bool sieVorgegeben = false);
// Whether the first line opens with a formal salutation: "Sehr geehrte …", "Geehrter …", or a
// greeting followed by a title ("Guten Tag Herr Schmidt", "Liebe Frau Meier"). A title elsewhere
// ("Eine Frau, die …") is none.
bool istFoermlicheAnrede(const QString& text);
// "sie" becomes "Sie" before "sich", after "ob", "dass", "wenn", "falls", and after a sentence-initial
// verb form ("Können sie", "Haben sie").
QString sieGross(const QString& text);
// Whether the last word of the text stands at the start of a sentence (or of the text or a line).
bool letztesWortAmSatzanfang(QStringView text);

const QSet<QString>& sieEinleiter();
const QSet<QString>& sieVerben();
const QSet<QString>& praepositionen();

} // namespace PoliturNachbereitung
