#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The output guard: whether a language model's reply rewrites the text it was given or is a meta
// answer (a refusal, an apology, a comment, an answered question, a preamble) that must not be
// used. Pure functions over two constant phrase tables; any thread may call them.
namespace CleanupWache {

// True when `antwort` must not be used. `nurMarker`: only the two phrase rules; `ohneEinstieg`:
// the rule on the reply's opening words is skipped. The German and the English phrases apply to
// every language. An empty reply is never a meta answer (callers handle it themselves).
bool istMetaAntwort(const QString& antwort, const QString& eingabe, bool nurMarker, bool ohneEinstieg,
                    const QString& sprache);

// True when the guard has no refusal phrases of the code's own language (neither German nor English).
bool markerFehlen(const QString& sprache);

// How many words of `eingabe` the reply contains: the word itself, or a longer word holding it.
int gemeinsameWoerter(const QSet<QString>& eingabe, const QSet<QString>& antwort);

// The phrase tables as stored, by language key: refusals, self-references and preambles sought
// anywhere in the reply, and apologies and refusal openings sought only at its start.
const QHash<QString, QStringList>& metaPhrasen();
const QHash<QString, QStringList>& einstiegsPhrasen();

} // namespace CleanupWache
