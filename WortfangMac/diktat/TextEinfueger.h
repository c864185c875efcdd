#pragma once

#include "diktat/Ablage.h"
#include "diktat/AblageElement.h"
#include "diktat/AblageSicherung.h"
#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacAutoReturnFolge.h"
#include "diktat/MacZielstand.h"
#include "diktat/Zustellstand.h"
#include "grund/Abbruch.h"

#include <QCoroTask>
#include <QList>
#include <QRectF>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AblageLesung;
class Stufenzeiten;
class Uhr;

// Puts a finished text into the focused field of the frontmost program the way a user would: the
// text goes onto the clipboard marked as transient, Ctrl+V is pressed, Return follows when the text
// is to be sent, and the user's own clipboard comes back afterwards. Around every step the target is
// checked against the one captured at the start, so nothing lands in a window the user switched to.
//
// Everything here runs on the main thread; the accessibility reads and the clipboard backup run on
// worker threads and are awaited. What a paste leaves behind goes into the caller's `Zustellstand`.
namespace TextEinfueger {

using Ziel = MacZielstand<MacAXIdentitaet>;

// The one automatic-send sequence, made on first use.
MacAutoReturnFolge& autoReturnFolge();

// Fixed delays.
inline constexpr std::chrono::milliseconds schreibPause{60};
inline constexpr std::chrono::milliseconds returnVerzug{600};
// The restore after a text fetched in time; a target that has not fetched by then is told so.
inline constexpr std::chrono::milliseconds rueckgabeVerzug{1500};
// How long a target may take to fetch a pasted text, or to answer a copy, after the keystroke: a
// busy office window, a remote session or a swapping machine takes seconds. Until then the pasted
// text stays on the clipboard, so a late fetch gets the text and never the user's own content.
inline constexpr std::chrono::milliseconds abholFrist{8000};
// How long after its keystroke a target that had not fetched by `abholFrist` may still answer it:
// until then what that program fetches may be that answer, so it gets neither the user's content
// nor another paste's text, and a new paste into it waits (its keystroke could not be told from the
// late one). Its answer, its end, or a request of it stamped after the keystroke ends this sooner.
inline constexpr std::chrono::milliseconds schuldFrist{16000};
inline constexpr std::chrono::milliseconds zielGedaechtnis{90000};
inline constexpr std::chrono::milliseconds sicherungsFrist{1000};
// How long a keystroke waits for a held key to come up: this many questions, one each `loslassTakt`.
inline constexpr int loslassAbfragen = 50;
inline constexpr std::chrono::milliseconds loslassTakt{20};

// Insertion --------------------------------------------------------------------------------------

// Pastes `text` and notes the paste (or the warning it showed) in `stand`, which the follow-ups
// (the target's expiry, the automatic Return) keep. `ziel`: the target captured at dictation or edit start; none
// captures the current one. `kopierText`: what goes onto the clipboard when no paste is attempted and what "Text
// kopieren" copies (none: `text`). `autoSend`: press Return after the paste. `ersetzen`: the paste
// replaces a selection (an edit): strict target comparison, no sentence record. `stufen`: the
// dictation's stage times, which get the target checks, the clipboard, the pause and the keystrokes;
// it must outlive the await. `abbruch` discards the paste: before its write nothing is written,
// after its keystroke no Return follows and no late fetch finds the text or the user's content. One
// paste at a time: while another holds the clipboard, or the target still owes the answer to an
// earlier paste's keystroke (`schuldFrist`), this one waits before it writes, and says so.
// True when the target's program fetched the text after Ctrl+V (within `abholFrist`), or in
// copy-only mode. Never throws; a refused paste, or one the target did not take in time, shows its
// own hint.
QCoro::Task<bool> einfuegen(std::shared_ptr<Zustellstand> stand, QString text, std::optional<Ziel> ziel,
                            std::optional<QString> kopierText, bool autoSend, bool ersetzen,
                            Abbruch abbruch = Abbruch::nie(), Stufenzeiten* stufen = nullptr);

// Waits while a paste holds the clipboard (`Einfuegung`): its target may still answer its keystroke,
// and whatever the clipboard holds then is what it pastes. Shows `meldung` when it waits. False when
// `abbruch` was cancelled or the program ends (also when its end has only begun).
QCoro::Task<bool> ablageFreiAbwarten(std::shared_ptr<Zustellstand> stand, Abbruch abbruch, QString meldung);
// As `ablageFreiAbwarten`, and then for the automatic Return of the paste before: what that Return
// does (a sent message is not continued) decides how the next text joins it.
QCoro::Task<bool> vorigesAbwarten(std::shared_ptr<Zustellstand> stand, Abbruch abbruch, QString meldung);

// The program ends (on the application's aboutToQuit, before the event loop's waits are woken): no
// paste writes or presses a key from now on, and no Return follows. A paste whose target may still
// answer its keystroke (one that waits for its fetch, or a discarded one whose clipboard holds
// nothing to paste) is waited for, with the event loop turning, until it has ended and released the
// clipboard or its bound for a late fetch has passed; one that has not pressed its key yet stops
// and gives the clipboard back. Then the user's content is written back at once: what this process
// owns on the clipboard at its end is what a clipboard manager keeps, and that must be the user's,
// not a paste's. Main thread; returns at once when no paste is open.
void programmendeAbwarten(const std::shared_ptr<Zustellstand>& stand);

// The paste-last and copy-last commands of the hotkeys and the menu: the last polished text of
// `stand`. `ziel`: the target to paste into; none captures the one in front. While a paste of the
// same text waits for its target, paste-last says so and pastes nothing: it would land twice.
void letztesDiktatEinfuegen(const std::shared_ptr<Zustellstand>& stand, std::optional<Ziel> ziel = std::nullopt);
void letztesDiktatKopieren(const Zustellstand& stand);

// Where the "Text kopieren" action of a warning puts the text: on the clipboard, and for a target
// that pastes only the primary selection (xterm) there too.
enum class Kopierziel { zwischenablage, auchAuswahl };

// The current target: the frontmost program's field, captured for `bearbeitung` when `ersetzen`,
// else for `identitaet`. None without a frontmost program.
QCoro::Task<std::optional<Ziel>> zielErfassen(bool ersetzen);
// Whether the frontmost program is still the target's (false when it is this application).
bool vordergrundPasst(const std::optional<Ziel>& ziel);
// Ctrl+V (Ctrl+Shift+V in a terminal); true when it was sent.
bool befehlVSenden();
// The clipboard's keys of a program by its app id: Ctrl+V and Ctrl+C, a terminal's Ctrl+Shift+V and
// Ctrl+Shift+C, or none where no key pastes the clipboard (xterm: Ctrl+Shift+V types ^V into the
// shell, Ctrl+Shift+C interrupts it).
enum class Ablagetasten { strg, strgUmschalt, keine };
Ablagetasten ablagetasten(const std::optional<QString>& appID);
// How a wait for this program's shortcut keys ended: none down any more, one still down after the
// last question, or cancelled (also by the program's end).
enum class Loslassen { frei, gehalten, ende };
// Waits until no key of this program's own shortcuts (`Kuerzeltasten`) is down, for at most
// `loslassAbfragen` questions. A shortcut fires on its press; while its key is down its grab takes
// every keystroke, the synthetic ones too, away from the focused window. Any other key held (a
// stuck one, another program's) takes nothing from us and is not waited for. A wait that ran out is
// logged.
QCoro::Task<Loslassen> loslassenAbwarten(Abbruch abbruch);
// The caret bounds of the focused field, in Qt's global coordinates; none when unreadable.
QCoro::Task<std::optional<QRectF>> zustellortErmitteln();
// Whether a password field holds the keyboard.
QCoro::Task<bool> sichereEingabeAktiv();
// The program holding secure input; always none here (a password field has no owner to name).
std::optional<QString> sichereEingabeBesitzer();
// The target warning with its "Text kopieren" action.
void zielUnsicherMelden(Zustellstand& stand, const QString& kopierText, const QString& grund,
                        Kopierziel kopierziel = Kopierziel::zwischenablage);
// The automatic Return after a paste, run by `autoReturnFolge`.
QCoro::Task<> autoReturnSchritt(std::shared_ptr<Zustellstand> stand, quint64 zaehler, std::optional<Ziel> erwartet);

// Backup and restore of the user's clipboard ----------------------------------------------------

using Sicherung = AblageSicherung;

// Checks the markers and copies the clipboard on a worker thread within `sicherungsFrist`; an owner
// that does not deliver in time is logged and leaves nothing to restore, as does content that
// changes while it is copied. Main thread.
QCoro::Task<Sicherung> sicherungAnstossen(Ablage& ablage, Abbruch abbruch = Abbruch::nie());
// The backup a paste or a selection copy starts from: while a paste's restore is still owed and
// its text still holds the clipboard, that restore's backup (the user's content, never the transient
// text); else a new backup. Main thread.
QCoro::Task<Sicherung> sicherungNehmen(std::shared_ptr<Zustellstand> stand, Ablage& ablage,
                                       Abbruch abbruch = Abbruch::nie());
// The restore owed for the write at `zaehler`, now, by the rules of `zurueckschreiben`; nothing when
// a later paste has taken it over or it ran already.
void rueckgabeAusfuehren(Zustellstand& stand, Ablage& ablage, quint64 zaehler);
// The same, also where another program has taken over the paste's own content meanwhile (a
// clipboard manager keeping it alive, `verwahrt`): that is not the user's, and the user's comes back.
QCoro::Task<> rueckgabeNachholen(std::shared_ptr<Zustellstand> stand, quint64 zaehler);
// Whether the clipboard's owner offers a paste's own content: the marks of a text to paste or of a
// discarded paste's placeholder, or the pasted `text` itself. Read on a worker within
// `sicherungsFrist`; false when the owner does not deliver.
QCoro::Task<bool> verwahrt(Ablage& ablage, QString text);
// The same decision on content already read.
bool eigenerInhalt(const AblageElement& inhalt, const QString& text);
// The reading part: markers, then every item. Blocks; worker thread.
Sicherung sichten(AblageLesung& lesung);
// Every item of the clipboard, each copied target by target (X11 has one item).
QList<AblageElement> alleElementeKopieren(AblageLesung& lesung);
// A copy of the item behind `typen`: the targets that deliver data, in order; none without any.
std::optional<AblageElement> elementKopieren(AblageLesung& lesung, const QStringList& typen);
// Writes the backup back (empties the clipboard when it was empty) unless "zwischenablageBehalten"
// is on, the content was another program's marked content, someone wrote after `zaehler`, or the
// backup failed. A target that still owes an answer gets none of it (`Ausgabe::ohneSchuldner`).
void zurueckschreiben(Ablage& ablage, quint64 zaehler, const Sicherung& sicherung);
// The items of a backup as one content (X11 has one selection owner).
AblageElement zusammenfassen(const QList<AblageElement>& elemente);

// How long a write that took nothing is tried again (`schreibenUebernehmen`).
inline constexpr std::chrono::milliseconds uebernahmeFrist{1000};
// Writes `inhalt` and answers whether this process now holds the clipboard. Another program's copy
// can reach this process's own view of the clipboard before the toolkit that writes has read it;
// until it has, the toolkit asks for the clipboard with an older time and the server ignores it.
// So a write that took nothing is tried again after the event loop has turned, every 50 ms within
// `uebernahmeFrist`, as long as no one else has taken the clipboard meanwhile (what they wrote
// stays) and `abbruch` has not ended the wait. Main thread.
QCoro::Task<bool> schreibenUebernehmen(Ablage& ablage, Uhr& uhr, AblageElement inhalt, Ausgabe ausgabe,
                                       Abbruch abbruch = Abbruch::nie());

} // namespace TextEinfueger
