#pragma once

#include "grund/DictationMode.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class Muster;

// Where a run's mode came from, and the German signal phrases ("als Mail", "nur Transkript") that
// choose the mode of one dictation when spoken at its very beginning.
namespace ModusWahl {

enum class Quelle { global, automatik, manuell, signalwort };

// The stored texts "global", "automatik", "manuell", "signalwort".
QString kennung(Quelle quelle);
std::optional<Quelle> quelleAus(const QString& kennung);

// Whether the run may send automatically after pasting: not for a mode the automation chose,
// unless the user's global mode is the AI prompt as well.
bool gilt(Quelle quelle, DictationMode global);

// Lenient: the phrase may be followed directly by the dictation. Strict (targets of the AI
// category, where "als Prompt ..." may well be content): only when a mark, "doppelpunkt",
// "komma" or the end of the text follows.
enum class Strenge { nachsichtig, streng };

struct Signalwort {
    DictationMode modus;
    // The text after the phrase and its separators, trimmed, first letter upper-cased; may be empty.
    QString rest;
};

// The first phrase that stands at the start of the text; none when no phrase does.
std::optional<Signalwort> signalwortErkennen(const QString& text, Strenge strenge);

// The compiled patterns in table order (built once per strictness and kept).
const QList<std::pair<DictationMode, std::shared_ptr<const Muster>>>& signalwortMuster(Strenge strenge);

// Compiles the patterns of both strictnesses. Case-insensitive patterns over whole Unicode
// classes take ICU tens of milliseconds to build, which the first dictation would otherwise
// wait for; the start-up calls this on a worker. Any thread.
void vorbereiten();

} // namespace ModusWahl
