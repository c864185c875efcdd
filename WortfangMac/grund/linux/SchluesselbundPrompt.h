#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

// The Secret Service's unlock of objects, spoken on the bus directly so that the caller knows
// when a person sees the keyring's prompt and notices a daemon that leaves while it is shown.
// Nothing here dismisses a prompt. Runs on a call's own thread, whose default main context must
// be its own: the prompt's answer is delivered there.
namespace SchluesselbundPrompt {

struct Anfrage {
    bool alleOffen = false; // the daemon unlocked every object without asking anyone
    std::string prompt;     // the prompt it wants shown for the rest; empty when none
};

// Asks the daemon to unlock these objects; none when it refused or did not answer.
std::optional<Anfrage> anfragen(GDBusConnection* bus, const std::string& daemon, const std::vector<std::string>& pfade);

// Shows the prompt and waits for its end: true when the person unlocked, false when they
// dismissed it, the daemon refused to show it or left the bus. `gezeigt` runs once the prompt is
// up, before the wait for the person.
bool zeigen(GDBusConnection* bus, const std::string& daemon, const std::string& prompt,
            const std::function<void()>& gezeigt);

} // namespace SchluesselbundPrompt
