#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

// The Secret Service's unlock of objects and its prompts, spoken on the bus directly so that the
// caller knows when a person sees a prompt and notices a daemon that leaves while it is shown.
// Nothing here dismisses a prompt. Runs on a call's own thread, whose default main context must be
// its own: the prompt's answer is delivered there.
namespace SchluesselbundPrompt {

// One prompt of a daemon (by its unique bus name) at a time: GNOME Keyring fails on unlocks that
// overlap. Callable from any thread.
class Reihe {
public:
    enum class Zug {
        eigener,  // this call may show a prompt; it ends its turn with beenden()
        gewartet, // another call's prompt was open and has ended
        besetzt,  // another call's prompt is open, and this call does not wait for it
    };

    // `warten`: a call the user asked for waits for an open prompt, whose answer may be its own
    // too; `wartetAufPerson` tells so, and `nochGewollt` false ends the wait.
    Zug beginnen(const std::string& daemon, bool warten, const std::function<void()>& wartetAufPerson,
                 const std::function<bool()>& nochGewollt);
    void beenden(const std::string& daemon);

private:
    std::mutex m_sperre;
    std::condition_variable m_bedingung;
    std::set<std::string> m_offen;
};

struct Anfrage {
    bool alleOffen = false; // the daemon unlocked every object without asking anyone
    std::string prompt;     // the prompt it wants shown for the rest; empty when none
};

// Asks the daemon to unlock these objects; none when it refused or did not answer.
std::optional<Anfrage> anfragen(GDBusConnection* bus, const std::string& daemon, const std::vector<std::string>& pfade);

// Shows the prompt and waits for its end: true when the person agreed, false when they dismissed
// it, the daemon refused to show it or left the bus. `unterwegs(true)` runs before the request to
// show it goes out, `gezeigt` once the prompt is up, and `unterwegs(false)` after the daemon's
// answer to that request, either way. When `unterwegs(true)` answers false (the caller has given
// up), nothing is shown and the answer is false. `ergebnis`, when given, takes what the prompt
// completed with.
bool zeigen(GDBusConnection* bus, const std::string& daemon, const std::string& prompt,
            const std::function<bool(bool)>& unterwegs, const std::function<void()>& gezeigt,
            GVariant** ergebnis = nullptr);

} // namespace SchluesselbundPrompt
