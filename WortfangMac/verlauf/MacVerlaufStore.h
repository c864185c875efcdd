#pragma once

#include "verlauf/MacVerlaufEintrag.h"

#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class LieferSchlange;

// The history: every finished dictation and edit, newest first, mirrored in "verlauf.json". The
// list is the truth; callers change it and then call `sichern`, which hands a copy to the writer
// thread and returns at once. Writes run one after the other in the order they were asked for and
// replace the file atomically. When the store goes the main thread waits for every queued write.
//
// The file is read on the writer's thread, so a long history never holds up the start: until it
// is in, the list holds only what was added meanwhile (the file's entries then follow, as the older
// ones), and saves wait for it. `abwarten` takes it over at once.
//
// At the application's end (`beimBeenden`, on the application's aboutToQuit) only what must be
// written is waited for, and the event loop turns meanwhile (the overlay paints, the watchdog sees
// the main thread): a reading still under way is stopped, what was added meanwhile is written in
// front of the file's entries as they stand, without reading them, and of the saves still queued
// only the last.
//
// Nothing is replaced that merely could not be read: entries that do not read (a damaged byte
// included) are written aside, as they stood, into "verlauf.json.unlesbar-<time>" (a JSON array
// of them) and the others are kept; a file that is no JSON array at all, or of which no entry
// reads, is renamed aside whole. The user is told once
// (`Speicherwarnung`), and so when a save fails; a failed save leaves the file as it was.
//
// One shared instance on the main thread; tests make their own on a file of their choice.
class MacVerlaufStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MacVerlaufEintrag> eintraege READ eintraege WRITE setEintraege NOTIFY eintraegeGeaendert)
public:
    static constexpr int obergrenze = 500;

    // Reads `Werksvorgaben::verlaufURL()` at its first use.
    static MacVerlaufStore& shared();

    explicit MacVerlaufStore(const QString& datei, QObject* parent = nullptr);
    ~MacVerlaufStore() override;

    const QList<MacVerlaufEintrag>& eintraege() const { return m_eintraege; }
    void setEintraege(QList<MacVerlaufEintrag> eintraege);

    // Queues one write of the current list.
    void sichern();
    // Replaces `poliert` and `modus` of the first entry with this id and saves; nothing without one.
    // Only a language model's text comes here (a re-polish), so the entry is marked as such.
    void aktualisieren(const QUuid& id, const QString& poliert, const QString& modus);

    // Blocks until the file is read and taken over, and every write queued so far has finished. At
    // the end of the application, as `beimBeenden`.
    void abwarten();
    // The application ends: waits, turning the event loop, until what must be written is written.
    void beimBeenden();
    // The file is still being read.
    bool laedt() const { return m_laedt; }

    const QString& datei() const { return m_datei; }
    // Where unreadable entries (or the whole unreadable file) were put aside at loading; none when
    // there were none.
    const std::optional<QString>& beiseite() const { return m_beiseite; }

Q_SIGNALS:
    void eintraegeGeaendert();

private:
    struct Ladung;
    struct Vorspann;
    static Ladung dateiLesen(const QString& datei, const std::atomic<bool>& abbruch);
    void ladungUebernehmen();
    static QString beiseiteStempel();
    void eintraegeBeiseite(const QByteArrayList& schlecht);
    void unlesbarBeiseite(const QString& grund);
    // What was added while the file was being read, written in front of its entries.
    void vorneEinfuegen();
    // Until every job queued so far has run, the event loop turning.
    void schreiberAbwartenImLauf();

    const QString m_datei;
    QList<MacVerlaufEintrag> m_eintraege;
    std::optional<QString> m_beiseite;
    bool m_laedt = true;
    bool m_sichernNachLaden = false;
    bool m_beendet = false;
    // Set by the end of the application: the reading stops and is never taken over, and of the saves
    // still queued only the last is written.
    std::shared_ptr<std::atomic<bool>> m_leseAbbruch = std::make_shared<std::atomic<bool>>(false);
    // Counts the saves asked for.
    std::shared_ptr<std::atomic<quint64>> m_sicherungen = std::make_shared<std::atomic<quint64>>(0);
    // The writer's: where the file's own entries begin after what was written in front of them.
    std::shared_ptr<Vorspann> m_vorspann;
    // Written by the writer's thread, taken over on the main thread.
    std::shared_ptr<Ladung> m_ladung;
    // An unreadable file that could not be moved aside stays untouched for this process.
    bool m_schreibenGesperrt = false;
    std::unique_ptr<LieferSchlange> m_schreiber;
};
