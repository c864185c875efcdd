#pragma once

#include <QString>

#include <memory>

// Keeps the machine from idle sleep while something long runs (a Whisper model load). The
// activity lasts as long as its object; ending it is destroying it. Without a session manager
// to ask, activities are empty and nothing is kept awake.
class SchlafSperre {
public:
    class Aktivitaet {
    public:
        virtual ~Aktivitaet() = default;
    };

    virtual ~SchlafSperre() = default;
    // Main thread.
    virtual std::unique_ptr<Aktivitaet> beginnen(const QString& grund) = 0;

    // logind's idle inhibitor on the system bus.
    static SchlafSperre& system();
};
