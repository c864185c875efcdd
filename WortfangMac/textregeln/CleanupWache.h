#pragma once

#include <QString>

// The output guard: whether a language model's reply rewrites the text it was given or is a meta
// answer (a refusal, an apology, a comment, a preamble) that must not be used. Pure; any thread.
namespace CleanupWache {

// True when `antwort` must not be used. `nurMarker`: only the phrase rules; `ohneEinstieg`: the rule
// on the reply's opening words is skipped. The German and the English phrases apply to every
// language. An empty reply is never a meta answer (callers handle it themselves).
bool istMetaAntwort(const QString& antwort, const QString& eingabe, bool nurMarker, bool ohneEinstieg,
                    const QString& sprache);

} // namespace CleanupWache
