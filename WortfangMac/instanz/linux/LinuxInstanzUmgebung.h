#pragma once

#include "instanz/EinzelInstanz.h"

// The single-instance guard's view of a Linux session: the other copy is the owner of our name on
// the session bus; process facts come from /proc; quitting is SIGTERM, forcing is SIGKILL.
class LinuxInstanzUmgebung final : public InstanzUmgebung {
public:
    std::optional<InstanzKandidat> andereKopie() override;
    std::optional<QDateTime> startzeit(qint32 pid) override;
    bool laeuftNoch(qint32 pid) override;
    bool istUnsereAnwendung(qint32 pid) override;
    void beendenBitten(qint32 pid) override;
    void beendenErzwingen(qint32 pid) override;
    void uebergeben() override;
    QString eigenerPfad() override;
    QString heimOrdner() override;
    std::optional<Herzschlag> herzschlag() override;
    QDateTime jetzt() override;
    void schlafen(std::chrono::milliseconds dauer) override;

    // The executable of a process, or empty.
    static QString programmVon(qint32 pid);
    static bool istZombie(qint32 pid);
};
