#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

// Daily transcript files ("Format v1"): when switched on, every delivered dictation in the modes
// note, AI prompt and raw is appended as a Markdown entry to "<yyyy-MM-dd>-mac.md" in the chosen
// folder. Files are only created and appended to, owner only (0600); the default folder is private
// (0700) like the program's other data folders. An append that fails part-way is taken back, so
// the file keeps its old bytes. The chosen folder may be one others can write to: a day file is
// made only where nothing stands, and appended to only when it is a regular file of the user's own
// with no other name, opened without following a link and without blocking; anything else at the
// name (a link, a FIFO, a directory, another user's file) gets nothing, and the failure says why.
// `schreiben` formats on the main thread and appends on a writer thread of its own; at the
// application's end the main thread waits at most 3 s for it, and only when this process wrote
// anything.
namespace Mitschrift {

// "mitschriftAus" / "mitschriftHerkunftAus": on only when stored as the Boolean false.
bool aktiv();
bool herkunftAktiv();

// "mitschriftOrdner" when it holds a non-empty text, else `standardOrdner`. Read at every call.
QString ordner();
// "Wortfang" in the desktop's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), computed
// once per process.
QString standardOrdner();
// The mode ids that get entries: "note", "ai_prompt", "raw".
const QSet<QString>& modi();

// Appends one entry for the dictation that ended at `zeit`, in the day file of `zeit`. `modus` is
// the mode's fixed German name. A text of only blanks writes nothing. Main thread; returns at once.
void schreiben(const QString& text, const QString& modus, const std::optional<QString>& herkunft,
               const QDateTime& zeit);
// Makes `ordner` ready for the day files: the default folder, or one that is missing, is made
// private (0700, with what lies above it); a folder the user chose keeps its mode. False when it
// cannot be had.
bool ordnerBereit(const QString& ordner);
// The work item of the writer thread: folder, header for a new file, then the entry.
void anhaengen(const QString& ordner, const QString& datei, const QString& kopf, const QString& eintrag);

// Entries in the day file of `tag` (local time); 0 when missing or unreadable.
int eintraege(const QDateTime& tag);
// The error text of the last failed write, cleared by the next good one. Main thread.
std::optional<QString> letzterFehler();
// Whether everything queued before the call was written within `hoechstens` seconds.
bool schreibwegLeeren(double hoechstens);

// Formatting.
QString tagesSchluessel(const QDateTime& zeit, const QTimeZone& zone);
QString uhrzeit(const QDateTime& zeit, const QTimeZone& zone);
QString kopf(const QDateTime& tag, const QString& geraet, const QTimeZone& zone);
// Line breaks become blanks, trimmed, at most 60 characters (then cut at the last blank, " …").
std::optional<QString> ortBereinigen(const std::optional<QString>& herkunft);
// A backslash before lines that Markdown would read as a heading or a rule.
QString textMaskieren(const QString& text);
bool brauchtMaske(const QString& rest);
int eintragAnzahl(const QString& dateiText);
// The entry as appended: heading, blank line, escaped text, blank line.
QString eintrag(const QString& text, const QString& modus, const std::optional<QString>& herkunft,
                const QDateTime& zeit, const QTimeZone& zone);

} // namespace Mitschrift
