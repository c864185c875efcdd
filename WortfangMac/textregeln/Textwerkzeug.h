#pragma once

// The Unicode toolkit of the text rules in one include. Rules keep their text in QString and take
// all Unicode semantics from ICU, so that patterns, case mapping and character classes behave as
// the rules were written (ICU regular expressions; UTF-16 positions throughout).
//
//   Muster           An ICU regular expression, compiled once and shared between threads.
//                    suchen / amAnfang / ganz / alle / durchlaufen give `Treffer` with UTF-16
//                    `Bereich`e per group; ersetzen("$1" templates), ersetzenWoertlich, ersetzenMit
//                    (computed replacement); `anzahl` tells whether anything was replaced.
//                    Muster::maskieren(text) makes user text literal (also inside [...]);
//                    Muster::vorlageMaskieren(text) makes it literal in a "$1" template;
//                    Muster::gespeichert(quelle, optionen) caches patterns built at run time.
//                    Fixed patterns: `static const Muster m(u"..."_s);` inside the function.
//   Grapheme         User-perceived characters: grenzen, anzahl, zerlegen, erstes, letztes,
//                    ohneErste(n), ohneLetzte(n).
//   Graphemfolge     A text as an indexable array of characters, for scanners: [i], size(),
//                    ersterSkalar(i), position(i), abschnitt(von, bis).
//   Zeichenklassen   One named predicate per definition of "whitespace", "letter", "punctuation":
//                    leerraum (White_Space), zeilenumbruch, buchstabe (Alphabetic), zahlzeichen,
//                    wortzeichen, satzzeichen (P), symbol (S), zeilenLeerraum (Zs + tab),
//                    leerraumOderUmbruch (Foundation's whitespacesAndNewlines); istGross/istKlein of
//                    a character; alle/einige; trimmen/trimmenAnfang/trimmenEnde/ohneRand.
//   Schreibung       klein/gross (default or under a locale: Turkish i), titelZeichen (title case
//                    of one character), anfangGross, falten (full case folding), nfc/istNfc.
//   Gebietsschema    wahrscheinlicheTeile (likely subtags), knappsteForm, wahrscheinlicheSchrift,
//                    anzeigeName, icuKennung.
//   Sprachprofil     The language profile; basisSprache; locale() for Schreibung.
//
// The polish's own character classes for one character (line break, whitespace, letter, number)
// are in textregeln/Segmentierung.h, with the scanners the polish steps build on.
//
// The rule-based polish itself: Fuellwoerter.h, Zoegerlaute.h, Adressen.h, Schlusszeile.h,
// Grussformeln.h, Anredeformeln.h, MiniPolitur.h and Hoeflichkeitsform.h (namespace
// PoliturNachbereitung; shared word helpers in Woerter.h); a user's style sentence in
// StilVorgabe.h and its formatting rules in FormRegel.h.
//
// Conventions of the text rules: functions are pure and never fail; a rule that does not apply
// returns its input unchanged (the same QString, so callers may compare cheaply); fixed tables are
// function-local statics (built once, thread-safe); a pattern that does not compile makes its step
// do nothing.

#include "textregeln/Bereich.h"
#include "textregeln/Gebietsschema.h"
#include "textregeln/Grapheme.h"
#include "textregeln/Graphemfolge.h"
#include "textregeln/Muster.h"
#include "textregeln/Schreibung.h"
#include "textregeln/Sprachprofil.h"
#include "textregeln/Zeichenklassen.h"
