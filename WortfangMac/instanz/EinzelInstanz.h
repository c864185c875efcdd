#pragma once

#include "instanz/Herzschlag.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// One running copy of the application other than this one.
struct InstanzKandidat {
    qint32 pid = 0;
    std::optional<QString> pfad; // its executable
    bool beendet = false;
    friend bool operator==(const InstanzKandidat&, const InstanzKandidat&) = default;
};

// What the guard needs of the system; the Linux implementation asks the session bus and /proc.
class InstanzUmgebung {
public:
    virtual ~InstanzUmgebung() = default;
    virtual std::optional<InstanzKandidat> andereKopie() = 0;
    virtual std::optional<QDateTime> startzeit(qint32 pid) = 0;
    virtual bool laeuftNoch(qint32 pid) = 0;
    // The process still runs our executable (not another program that got the id).
    virtual bool istUnsereAnwendung(qint32 pid) = 0;
    virtual void beendenBitten(qint32 pid) = 0;
    virtual void beendenErzwingen(qint32 pid) = 0;
    // Tells the running copy to show its settings and come to the front.
    virtual void uebergeben() = 0;
    virtual QString eigenerPfad() = 0;
    virtual QString heimOrdner() = 0;
    virtual std::optional<Herzschlag> herzschlag() = 0;
    virtual QDateTime jetzt() = 0;
    virtual void schlafen(std::chrono::milliseconds dauer) = 0;
};

// Only one copy runs per login. A second start hands over to the running copy and ends, unless
// that copy hangs (heartbeat older than 60 s) or is a disposable copy while this one is installed.
// Another program that holds our name is no copy: this start runs without the name (and says
// so), unless a copy of ours already runs without it (its heartbeat is fresh); then this start
// ends as a second one, with nobody to hand over to.
namespace EinzelInstanz {

// `weiterOhneName`: this start runs, but the name belongs to another program.
enum class Ergebnis { weiter, beenden, weiterOhneName };

// The decision, with all its waiting and log lines. `beenden`: the caller exits with code 0.
// `fremderName`, when given, takes the sentence for the user at `weiterOhneName`, about the holder
// the decision saw.
Ergebnis sicherstellen(InstanzUmgebung& umgebung, std::optional<QString>* fremderName = nullptr);
// For the application: runs the guard on the real system and exits the process when it hands over.
// What the user is to be told of it, when anything: that another program holds the name.
std::optional<QString> sicherstellen();
// The sentence for the user when the program `programm` (its executable) with `pid` holds our name.
QString fremderNameText(const QString& programm, qint32 pid);
// For the application's end, before it waits for what still runs: this copy stops being the running
// one (gives up its name on the session bus, writes no more heartbeats), so a start meanwhile runs
// instead of handing over to a copy that is going.
void abtreten();

bool istWegwerfPfad(const QString& pfad);
bool istInstalliert(const QString& pfad, const QString& heimOrdner);
bool laeuftAusserhalbProgrammeOrdner(const QString& eigenerPfad, const QString& heimOrdner);
bool laeuftAusserhalbProgrammeOrdner();
// Polls every 50 ms until the copy has ended or the deadline passed.
bool warteAufEnde(InstanzUmgebung& umgebung, qint32 pid, std::chrono::milliseconds frist);

} // namespace EinzelInstanz
