#pragma once

#include <QByteArray>
#include <QString>

// Language tags through ICU's locale data: likely subtags, display names, ICU ids.
namespace Gebietsschema {

// The tag with its likely script and region added ("zh-TW" -> "zh-Hant-TW", "de" -> "de-Latn-DE");
// the tag unchanged when ICU cannot parse it.
QString wahrscheinlicheTeile(const QString& tag);
// The shortest tag that adds back to the same likely form ("zh-Hant-TW" -> "zh-TW").
QString knappsteForm(const QString& tag);
// The language subtag of the likely form's script ("Hant" for "zh-TW"); empty when unknown.
QString wahrscheinlicheSchrift(const QString& tag);
// The name of a language tag in the language of `inSprache` ("de-DE" in "de" -> "Deutsch
// (Deutschland)"); empty when ICU has none.
QString anzeigeName(const QString& tag, const QString& inSprache);
// ICU's locale id for a BCP 47 tag ("de-DE" -> "de_DE").
QByteArray icuKennung(const QString& tag);

} // namespace Gebietsschema
