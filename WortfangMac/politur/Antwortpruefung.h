#pragma once

#include "politur/Modellantwort.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one judgement of a language model's answer before it becomes a polish or replaces a
// selection, the same on every route (each segment of the local model, the own key, ChatGPT) and
// for the edit of each: the thinking a reasoning model writes in front of its answer goes first;
// then the answer is used only when its server let it end normally, something is left, the guard
// sees no meta answer, a polish is not far longer than its input (a model that went round again),
// and no number or negation of the input went missing or changed. What a route does with a failed
// answer is the route's: the rule polish with its message, or nothing replaced.
//
// Pure functions over the guard's and the fact check's tables and the language recogniser; any
// thread may call them.
namespace Antwortpruefung {

// What the answer is for. A polish keeps the speaker's words; a polish in the user's own mode
// follows the user's style sentence, which may rewrite the text freely (a refusal phrase is all the
// guard looks for, and neither length nor facts are held against it); an edit carries out an
// instruction (refusal phrases, numbers and negations).
enum class Zweck : quint8 { politur, eigenerStil, bearbeitung };

enum class Mangel : quint8 {
    keiner,
    abgeschnitten, // the server stopped the model before its end ("length", a content filter)
    leer,          // nothing but thinking, or nothing at all
    meta,          // the guard: a reply, a refusal or a comment instead of the text
    endlos,        // a polish far longer than its input: the model repeated itself
    faktVerloren,  // a number of the input went missing or changed, or a negation went
};

struct Befund {
    QString text; // the answer without its thinking, as `aufbereiten` left it
    Mangel mangel = Mangel::keiner;
    QString grund; // for the log, never a word of the text: "length", "zahl,negation", "12 → 48 Wörter"
};

struct Auftrag {
    QString eingabe; // what the model was given to work on: the transcript, the segment, the selection
    QString sprache; // the dictation language
    Zweck zweck = Zweck::politur;
    // An edit's instruction: the numbers or negations it speaks of are the user's to change.
    QString anweisung;
    // The route's own clean-up of an answer once its thinking is gone (the local model's preamble
    // and copied examples); none: the answer as it came.
    std::function<QString(const QString&)> aufbereiten;
};

Befund pruefen(const Modellantwort& antwort, const Auftrag& auftrag);

// ---- The steps ----

// Without the "<think>…</think>" blocks at its start (and the blanks after them); an opened block
// that never closes is all thinking. Any other text comes back unchanged.
QString denkenEntfernen(const QString& text);
// Whether the model stopped by itself: no reason named, or "stop" and its kin ("eos_token",
// "stop_sequence"), in any case. "length", "MAX_TOKENS", "content_filter", "SAFETY" … are none.
bool normalesEnde(const QString& ende);
// The text of an answer that ended normally and holds more than thinking; none otherwise. For
// answers that have a judgement of their own after this (the tone stage's verdict).
std::optional<QString> nutzbarerText(const Modellantwort& antwort);
// Whether a polish has far more words than its input: more than 1.3 times as many and three more
// (what punctuation, figures and a letter's layout change is well within that; a second copy of
// the text is not).
bool zuLang(const QString& antwort, const QString& eingabe);
// The words as this check counts them: the pieces between blanks that hold a letter or a digit
// ("E-Mail-Adresse", "1.250" and "14:30" one each, a list's dash none).
qsizetype woerterZaehlen(const QString& text);
// The numbers and negations of `eingabe` that `antwort` lost, as the tone stage's fact check names
// them ("zahl:1250", "zahlwort:zwanzig", "negation:1→0"; "uhrzeit:drei" for a spoken time). Only what
// the speaker let stand is compared: nothing before a self-correction, no number corrected on the
// spot ("zwei äh drei"). A spoken time may come back in any of its figures ("viertel vor drei" as
// 2:45, "um acht" as 20 Uhr), thousands grouped or not. An answer in another language than its
// input (a translation) is not compared; neither are the numbers or negations an edit's `anweisung`
// speaks of.
QStringList faktenVerloren(const QString& eingabe, const QString& antwort, const QString& sprache,
                           const QString& anweisung = QString());

} // namespace Antwortpruefung
