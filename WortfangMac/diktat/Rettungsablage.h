#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Uhr;

// The two folders where the controller keeps recordings it could not turn into text: rescued
// recordings (a failed finish, a quit while recording, a crashed run's leftovers), kept as
// "gerettet-<zeitstempel>.m4a" with the newest `hoechstens` of them, and discarded ones that could
// hold speech, kept for 24 hours as "verworfen-<zeitstempel>.m4a". Main thread; failures are logged
// and leave the recording where it was.
class Rettungsablage {
public:
    // Rescued recordings kept, the newest first.
    static constexpr int hoechstens = 20;

    // What the dictation was doing when the program ended and its recording was kept; `unbekannt`
    // for a recording a crash left behind.
    enum class Anlass { aufnahme, verarbeitung, unbekannt };
    struct Vorgemerkt {
        QString pfad;
        Anlass anlass = Anlass::unbekannt;
        bool operator==(const Vorgemerkt&) const = default;
    };

    explicit Rettungsablage(Uhr& uhr);

    // Moves a recording into the rescue folder under the time of `zeit` (now when invalid), never
    // over an earlier one, and thins the folder out. Its path, or none (logged; the recording then
    // stays where it was). Earlier versions kept one rescue as "letzte-aufnahme.m4a"; that file is
    // left alone.
    std::optional<QString> retten(const QString& aufnahme, const QDateTime& zeit = QDateTime()) const;
    // Moves a discarded recording into the discard folder; its path, or none (logged).
    std::optional<QString> verworfenAblegen(const QString& aufnahme) const;
    // Every recording a run that never ended left in the recording folder, or in the runtime folder
    // where earlier versions wrote them, is rescued under the time it was last written, and noted.
    void liegengebliebeneRetten() const;
    // Notes a rescue nobody could be told of (the program was ending, during `anlass`): the next
    // start tells it.
    void vormerken(const QString& gerettet, Anlass anlass = Anlass::unbekannt) const;
    // The noted rescues still in the rescue folder, oldest first; the note is gone afterwards.
    QList<Vorgemerkt> vorgemerkteNehmen() const;

    // Shows the file selected in the file manager (through the shared Arbeitsflaeche).
    static void zeigen(const QString& datei);
    // Removes kept discards older than 24 hours, then the oldest beyond 12 files or 60 MB.
    static void verworfeneAufraeumen();
    static void verworfeneAufraeumen(const QString& ordner, const QDateTime& jetzt);
    // "yyyy-MM-dd-HHmmss" in local time.
    static QString zeitstempel(const QDateTime& zeit);
    // In the data folder.
    static QString verworfenOrdner();
    static QString rettungsOrdner();

private:
    Uhr* m_uhr;
};
