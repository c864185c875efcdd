#pragma once

#include "grund/Abbruch.h"
#include "politur/KIFehler.h"
#include "politur/Modellantwort.h"

#include <QCoroTask>
#include <QString>

// One system prompt and one user text to the language model of the user's first key, and its
// answer back with the reason the model stopped. No guard, no strict retry, no retry after a
// failure, no second key: judging and bounding the answer is the caller's (the edit by
// instruction, the trial run).
namespace KIChat {

QCoro::Task<KIErgebnis<Modellantwort>> senden(QString systemPrompt, QString nutzerText, Abbruch abbruch);
QCoro::Task<KIErgebnis<Modellantwort>> sendenOpenAI(QString systemPrompt, QString nutzerText, QString schluessel,
                                                    Abbruch abbruch);
QCoro::Task<KIErgebnis<Modellantwort>> sendenGemini(QString systemPrompt, QString nutzerText, QString schluessel,
                                                    Abbruch abbruch);

} // namespace KIChat
