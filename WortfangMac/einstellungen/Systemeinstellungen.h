#pragma once

#include <QString>

// Opens the system's settings for a right the application needs. Main thread.
class Systemeinstellungen {
public:
    enum class Bereich { mikrofon, bedienungshilfen };

    // Accessibility: switches the session's accessibility bus on and tells the user that programs
    // started before must be restarted to be readable. Microphone: opens the sound settings of the
    // desktop when a known settings program is installed; otherwise the overlay says so.
    static void datenschutzOeffnen(Bereich bereich);

    // The hint shown after the accessibility bus was switched on.
    static QString neustartHinweis();
    // The hint shown when no sound settings program could be started.
    static QString keineKlangEinstellungenText();
};
