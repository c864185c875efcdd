#pragma once

#include <QDateTime>

#include <optional>

class Uhr;
class UserDefaults;

// The heartbeat every running copy writes every 5 s into a suite of its own, so a later start can
// tell a live copy from a hung one. The suite's file lives in the runtime folder and is replaced
// without a disk sync: it is read only while this login runs, and a lost beat costs nothing, while
// a synced write every 5 s would keep a laptop's disk awake.
struct Herzschlag {
    qint32 pid = 0;
    QDateTime zeit;

    friend bool operator==(const Herzschlag&, const Herzschlag&) = default;

    static QString suitenName() { return QStringLiteral("de.lorvanke.tondeck.mac.herzschlag"); }
    // The suite: "<suitenName>.json" in the runtime folder, made on first use.
    static UserDefaults& suite();

    // Writes one heartbeat now and then every 5 s on the main thread, until `anhalten`.
    static void starten(Uhr& uhr);
    // Writes no more: the program's end has begun, and a new copy's heartbeat must not be overwritten.
    static void anhalten();
    static void schreiben(UserDefaults& suite, qint32 pid, const QDateTime& zeit);
    static void schreiben();
    static std::optional<Herzschlag> lesen(const UserDefaults& suite);
    static std::optional<Herzschlag> lesen();
};
