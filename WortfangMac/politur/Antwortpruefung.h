#pragma once

#include "grund/Abbruch.h"
#include "politur/Modellantwort.h"

#include <QCoroTask>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The one judgement of a language model's answer before it becomes a polish or replaces a
// selection, the same on every route (each segment of the local model, the own key, ChatGPT) and
// for the edit of each: the thinking a reasoning model writes in front of its answer goes first;
// then the answer is used only when its server let it end normally, something is left, the guard
// sees no meta answer, a polish is not far longer than its input (a model that went round again),
// and no fact of the input (a number, a time, a date, a weekday, a month, a name, a negation) went
// missing or changed. What a route does with a failed answer is the route's: the rule polish with
// its message, or nothing replaced.
//
// Pure functions over the guard's and the fact check's tables and the language recogniser; any
// thread may call them. `pruefenAbseits` runs the judgement on a thread of its own, which stops
// between its steps once nobody waits for it any more.
namespace Antwortpruefung {

// What the answer is for. A polish keeps the speaker's words. A polish in the user's own mode
// follows the user's style sentence, which rewrites the text: the guard looks for refusal phrases
// only, and the style sentence counts as an edit's instruction that asks to rephrase (what the
// rewrite leaves out may go, a fact put in another's place may not); it is never far longer than
// its input either. An edit carries out an instruction (refusal phrases and the facts, as far as
// the instruction leaves them).
enum class Zweck : quint8 { politur, eigenerStil, bearbeitung };

enum class Mangel : quint8 {
    keiner,
    abgeschnitten, // the server stopped the model before its end ("length", a content filter)
    leer,          // nothing but thinking, or nothing at all
    meta,          // the guard: a reply, a refusal or a comment instead of the text
    endlos,        // far longer than its input: the model repeated itself or ran on
    faktVerloren,  // a fact of the input went missing or changed (`faktenVerloren`)
    angehalten,    // the check stopped half-way: nobody waits for it any more (never acted on)
};

struct Befund {
    QString text; // the answer without its thinking, as `aufbereiten` left it
    Mangel mangel = Mangel::keiner;
    // For the log, never a word of the text: "length", "zahl,negation", "12 → 48 Wörter", "23 → 1000012
    // Zeichen".
    QString grund;
    // `faktVerloren`: the kinds of the facts, in the order found ("zahl", "uhrzeit", "negation",
    // "tag", "monat", "name"), so that a message can name them.
    QStringList faktArten;
};

struct Auftrag {
    QString eingabe; // what the model was given to work on: the transcript, the segment, the selection
    QString sprache; // the dictation language
    Zweck zweck = Zweck::politur;
    // An edit's instruction, or the style sentence of the user's own mode: what it asks to shorten,
    // delete or rephrase may go, and the numbers (an edit's also the negations) it speaks of are
    // the user's to change.
    QString anweisung;
    // The route's own clean-up of an answer once its thinking is gone (the local model's preamble
    // and copied examples); none: the answer as it came.
    std::function<QString(const QString&)> aufbereiten;
};

Befund pruefen(const Modellantwort& antwort, const Auftrag& auftrag);
// The same on the check's own thread (`Pruefstelle`), so that no answer holds the caller's thread
// however long it is; none when `abbruch` or the program's end comes first. `auftrag.aufbereiten`
// must own what it reads.
QCoro::Task<std::optional<Befund>> pruefenAbseits(Modellantwort antwort, Auftrag auftrag, Abbruch abbruch);

// ---- The steps ----

// Without the thinking a reasoning model writes before its answer: the "<think>…</think>" blocks
// at its start (and the blanks after them), and everything up to a "</think>" that no "<think>"
// opened (a server whose template opens the block in the prompt sends only its end). An opened
// block that never closes is all thinking. Any other text comes back unchanged.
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
// Whether an answer has far more characters than its input. A polish: more than 1.5 times as many
// and 40 more (written-out abbreviations and a letter's frame stay well within that). An edit:
// more than twice as many and a thousand more, since an instruction may ask for more words
// ("ausführlicher"), never for a megabyte.
bool zuVieleZeichen(const QString& antwort, const QString& eingabe, Zweck zweck);
// The characters as this check counts them: code points, so that a joiner or a selector counts
// although it hides in the character before it.
qsizetype zeichenZaehlen(QStringView text);
// The words as this check counts them: the pieces between blanks that hold a letter or a digit
// ("E-Mail-Adresse", "1.250" and "14:30" one each, a list's dash none).
qsizetype woerterZaehlen(const QString& text);
// The facts of `eingabe` that `antwort` lost or changed, as the tone stage's fact check names them
// ("zahl:1250", "uhrzeit:halb drei", "negation:1→0", "name:Schneider", `TonStufe2::faktenPruefen`).
// Only what the speaker let stand is compared: nothing before a self-correction, no number
// corrected on the spot ("zwei äh drei"). Every answer is compared, however short and whatever
// language a recogniser would guess for it; only where `anweisung` asks for a translation is an
// answer in another language than its input left uncompared. For an edit and for the user's own
// mode, `anweisung` may release facts: what it names (`TonStufe2::freigabeAus`: the times, dates,
// values of a unit or thing, bare values, weekdays and months it speaks of; never the other facts
// of the text), an edit's negations when it speaks of one, and, when it asks to shorten, delete or
// rephrase (the style sentence of the user's own mode always does), whatever the answer leaves
// out, though never a fact put in another's place or a negation turned round.
QStringList faktenVerloren(const QString& eingabe, const QString& antwort, const QString& sprache,
                           const QString& anweisung = QString(), Zweck zweck = Zweck::politur);
// Whether an instruction asks to shorten, delete or rephrase: "Fass das in einem Satz zusammen",
// "Lösch den mittleren Satz", "Formuliere das positiv", "kürzer".
bool verlangtWeglassen(const QString& anweisung);
// Whether an instruction asks for a translation: "Übersetze das", "auf Englisch", "ins
// Französische", "translate". A request its clause negates is none: "übersetze keine
// Fachbegriffe", "nichts übersetzen", "ohne Übersetzung", "don't translate".
bool verlangtUebersetzung(const QString& anweisung);

} // namespace Antwortpruefung
