#pragma once

#include <QString>

#include <optional>

// The program whose window is active, and that window. Main thread.
class Vordergrund {
public:
    struct Programm {
        qint32 pid = 0;
        std::optional<QString> appID;
        std::optional<QString> name;
        // The active top-level window itself: another window of the same program is another target.
        std::optional<quint32> fenster;
    };

    virtual ~Vordergrund() = default;
    // None when no window is active or its process is unknown.
    virtual std::optional<Programm> aktuell() = 0;
    virtual qint32 eigenePid() const = 0;
    // Whether the process still runs (an ended one that its parent has not collected does not).
    virtual bool laeuft(qint32 pid) const = 0;
};
