#pragma once

#include "verlauf/MacVerlaufEintrag.h"

#include <QString>

#include <optional>

// How the history window names an entry's parts: the engine, the mode, the dates, and whether an
// entry matches a search. Pure functions of the entry, the settings and the current locale.
namespace VerlaufAnzeige {

// "Geräte-Erkennung" for the on-device recogniser ("Apple"), else the label as stored.
QString motorText(const QString& motorLabel);
// The user's name for the mode, else its built-in name; "Bearbeiten" and other texts unchanged.
QString modusName(const QString& modus);
// Abbreviated date and short time of the current locale, for the list.
QString zeilenDatum(const QDateTime& datum);
// "<engine> · <mode>", beside the date in the list.
QString zeilenInfo(const MacVerlaufEintrag& eintrag);
// "<long date and short time> · <engine> · <mode>", under the text in the detail pane.
QString metaZeile(const MacVerlaufEintrag& eintrag);

// "KI", "Regeln" or "Roh": the name of a kind of text in the detail pane's switch.
QString fassungsName(MacVerlaufEintrag::Politur politur);
// The title of the delivered version in the detail pane's switch (beside "Roh"): "KI" for a
// language model's text, and for entries saved before the kind was kept; "Regeln" for the rule
// polish. None when there is no version to switch to: no polished text, or only the raw text went
// out (the raw mode), which the pane shows as a raw transcript.
std::optional<QString> fassungsTitel(const MacVerlaufEintrag& eintrag);

// What "Kopieren", "Poliert kopieren" and "Roh kopieren" put on the clipboard: the text without the
// characters that steer whoever shows or runs it (`Steuerzeichen`), as on every other road out.
// An entry an earlier version stored may still hold them.
QString zumKopieren(const QString& text);

// Whether the raw or the polished text contains `suchtext`: upper and lower case are equal,
// composed and decomposed forms of a letter are equal, letters with and without accents or umlauts
// are not. An empty search text matches every entry; it is not trimmed.
bool trifft(const MacVerlaufEintrag& eintrag, const QString& suchtext);

} // namespace VerlaufAnzeige
