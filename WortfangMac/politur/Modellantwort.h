#pragma once

#include <QString>

// A language model's answer as its server sent it, before anyone judged it: the text and why the
// model stopped writing, in the server's own word ("stop", "length", "STOP", "MAX_TOKENS"; empty
// when the server names none). Whether that is a normal end is `Antwortpruefung`'s to say.
struct Modellantwort {
    QString text;
    QString ende;
    friend bool operator==(const Modellantwort&, const Modellantwort&) = default;
};
