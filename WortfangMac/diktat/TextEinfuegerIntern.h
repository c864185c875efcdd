#pragma once

#include "diktat/Ablage.h"
#include "diktat/Einfuegung.h"
#include "diktat/Hinweisart.h"
#include "diktat/TextEinfueger.h"
#include "diktat/Zustellstand.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class Uhr;

// What the text insertion's files share: its hints, and the wait for a paste's fetch after its
// keystroke with what follows from how that wait ended. Main thread; only for the insertion.
namespace TextEinfueger::intern {

QString uebersetzt(const char* text);
void hinweis(const QString& text, HinweisArt art, std::optional<OverlayAktion> aktion = std::nullopt);
// A warning, kept in `stand` for the tray's status lines.
void warnen(Zustellstand& stand, const QString& text, std::optional<OverlayAktion> aktion = std::nullopt);
void kopiertMelden();
// "Text kopieren" of a warning: the text without markers, for the user to paste himself.
OverlayAktion kopierAktion(const QString& kopierText, Kopierziel kopierziel);
// Tells the user where the text is when its target has gone: on the clipboard (`inAblage`, then
// the caller has put it there) or, when another program's newer content holds the clipboard, only
// in the history with the copy action.
void zielWegMelden(Zustellstand& stand, const QString& kopierText, bool inAblage);

// How the wait for the target's fetch ended.
enum class Ende { abgeholt, zielWeg, verdraengt, verworfen, frist, programmende };

// Waits at most `frist` for the fetch of the text written at `zaehler` to be decided: fetched by the
// target's program, the target gone, the text replaced, the paste discarded (`verwerfen`) or the
// program ending. On X11 the target asks for the clipboard only when it handles the keystroke: one
// that never asks (a read-only field, a program that took the keys for something else) got nothing,
// and content restored before it asks would be pasted in place of the dictation.
QCoro::Task<Ende> abholungAbwarten(Ablage& ablage, Uhr& uhr, quint64 zaehler, std::chrono::milliseconds frist,
                                   Abbruch verwerfen);
// The keystroke of the write at `zaehler` is no longer taken to be answerable `rest` from now.
QCoro::Task<> schuldAblaufen(quint64 zaehler, std::chrono::milliseconds rest);
// The target as the clipboard matches fetches against it: its window and process.
Abholer abholerVon(const std::optional<Ziel>& ziel);
// Waits while the target's program owes the answer to an earlier paste's keystroke
// (`Ablage::schuldet`): until that answer has come, the program has ended or the keystroke is no
// longer waited for (`schuldFrist`). A paste waiting so waits its turn. False when `halt` ends it.
QCoro::Task<bool> schuldAbwarten(std::shared_ptr<Zustellstand> stand, Abholer ziel, Abbruch halt);
// Another owner took the clipboard before the target fetched. When it offers the paste's own content
// (a clipboard manager keeping it alive), that is not the user's new content: the restore is still
// owed, at that owner's change count.
QCoro::Task<bool> verwahrtErkennen(std::shared_ptr<Zustellstand> stand, quint64 zaehler, QString text);
// The wait for a fetch that goes to the program keeping the text (`verwahrtErkennen`): unseen, so it
// lasts to the bound unless the paste is discarded, the program ends, the target ends, or the
// clipboard changes again.
QCoro::Task<Ende> verwahrtAbwarten(std::shared_ptr<Zustellstand> stand, std::optional<Ziel> erwartet,
                                   std::chrono::nanoseconds gedrueckt, Abbruch verwerfen);
// The paste's text was not fetched: how it ended decides what becomes of the clipboard and what the
// user is told. `rest`: what is left of the bound for a late fetch.
void nichtAbgeholt(const std::shared_ptr<Zustellstand>& stand, const std::shared_ptr<Einfuegung>& einfuegung, Ende ende,
                   const QString& fuerNutzer, std::chrono::milliseconds rest);

} // namespace TextEinfueger::intern
