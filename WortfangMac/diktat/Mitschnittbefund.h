#pragma once

#include "audio/DictationAudioFile.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// Whether a recording file holds what was recorded, and the sentence that tells the user what is
// missing and why. The audio chain notes what interrupted or ended a recording (`Stoerung`); the
// finish weighs that with the closed file's summary and the recording's length. A value.
class Mitschnittbefund {
    Q_DECLARE_TR_FUNCTIONS(Mitschnittbefund)

public:
    // What interrupted or ended a recording, as far as it is known.
    enum class Ursache { mikrofonWeg, tonserverWeg, speicherVoll, dateiFehler };
    struct Stoerung {
        Ursache ursache = Ursache::mikrofonWeg;
        bool beendet = false; // the recording was ended for it, not by the user
        // The end of the recording never reached the file (its source could not hand it over).
        bool schlussFehlt = false;
        // Seconds the file lacked already when it happened: what is missing then is not its doing.
        double schonFehlend = 0;
        bool operator==(const Stoerung&) const = default;
    };

    // Seconds a file may lack against the recording (its start, the last buffers in flight)
    // before the user is told.
    static constexpr double luecke = 2.0;
    // The same where the chain knows of an interruption, or saw its streams run without samples:
    // what the file lacks then is no start latency.
    static constexpr double bemerkteLuecke = 0.5;

    // `dauer`: the recording's length. `laufzeit`: the time from its first stream's start to the
    // stop (`dauer` when not given), what the file could hold. Both on the monotonic clock, which
    // stands still while the machine sleeps: a sleep is no time the user spoke in. `fehlzeit`:
    // seconds in which the chain's streams ran and no samples came (a source suspended or stalled,
    // whoever made nothing): missing like any other, and a sign that the file's shortfall is one.
    static Mitschnittbefund pruefen(const DictationAudioFile::Bilanz& bilanz, double dauer,
                                    const std::optional<Stoerung>& stoerung, double fehlzeit = 0,
                                    std::optional<double> laufzeit = std::nullopt);
    // Why a file lost buffers: a full file system, or the file itself.
    static Ursache verlustUrsache(const DictationAudioFile::Bilanz& bilanz);
    // "Mikrofon weggefallen", "Tonserver weggefallen", "Speicherplatz voll", …
    static QString ursacheText(Ursache ursache);

    // The finish could not use the whole recording: the file lacks more than `luecke` seconds
    // (`bemerkteLuecke` after an interruption) or its end, lost buffers, or a failure ended the
    // recording.
    bool unvollstaendig() const;
    // A failure, not the user, ended the recording.
    bool vorzeitigBeendet() const;
    // The file holds no audio at all (it could not be written from the start).
    bool leer() const;
    // What the user is told: "Speicherplatz voll — die Aufnahme endete nach 4 s.", "Aufnahme
    // unvollständig — 3 s nicht aufgenommen (Mikrofon weggefallen).", "Speicherplatz voll — nichts
    // aufgenommen."
    QString satz() const;

    std::optional<Stoerung> stoerung;
    double aufnahmeSekunden = 0;
    double dateiSekunden = 0;
    // The time the file could hold (`laufzeit`) minus what it holds; never below 0.
    double fehlendeSekunden = 0;
    // What the chain saw its streams run without samples.
    double fehlzeit = 0;
    int verlorenePuffer = 0;
};
