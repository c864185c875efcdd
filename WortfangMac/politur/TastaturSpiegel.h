#pragma once

#include <QString>

#include <functional>

// The settings mirror: derived keys ("cleanup_active", "kb_…", "funk_aktiviert") written for
// another component and never read here, plus the custom modes' "styleAddon." keys and the
// clean-up of a stale "eigener_modus_aktiv".
namespace Einstellungen {

struct SpiegelEingaben {
    bool chatgptNutzbar = false;    // refresh token present and the route not switched off remotely
    bool eigenerSchluessel = false; // a key usable for polishing is stored
    bool geraeteModell = false;     // the local language model is available
    // Whether a style sentence parses into form rules or maps to a local tone preset for the
    // language and mode id; none counts as no.
    std::function<bool(const QString& satz, const QString& sprache, const QString& modusId)> formOderVoreinstellung;
};

// The inputs as the subsystems report them now.
SpiegelEingaben spiegelEingabenAktuell();
// Rewrites the whole set in the standard domain from the current inputs. Main thread.
void tastaturSpiegelSchreiben();
void tastaturSpiegelSchreiben(const SpiegelEingaben& eingaben);

} // namespace Einstellungen
