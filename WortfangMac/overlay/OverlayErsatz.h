#pragma once

#include "diktat/MacDiktatPhase.h"
#include "overlay/Mitteilungen.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class HinweisArt;
struct OverlayAktion;
class Uhr;

// What reaches the user while no overlay panel can show it (none installed yet, no display for
// it): warnings and failed phases become desktop notifications with the overlay's own text and
// button; information hints stay in the overlay. The same text is not sent twice within 10 s
// (a key pressed again, a hint followed by its error phase). Main thread; owned by the overlay.
class OverlayErsatz {
public:
    // Sends through the notifications installed with `setDienst`; the system clock unless a test
    // gives its own.
    explicit OverlayErsatz(Uhr* uhr = nullptr);

    void hinweis(const QString& text, HinweisArt art, const std::optional<OverlayAktion>& aktion);
    // A failed phase with a text, with the button the controller staged for it.
    void phase(const MacDiktatPhase& phase, const std::optional<OverlayAktion>& fehlerKnopf);

    // The notifications of the whole process: the application installs the desktop's at start, a
    // test its double; none (null, the default) sends nothing.
    static void setDienst(Mitteilungen* dienst);

    static constexpr std::chrono::milliseconds wiederholungsSperre{10000};

private:
    void senden(const QString& text, bool dringend, const std::optional<OverlayAktion>& aktion);

    Uhr* m_uhr;
    QString m_letzterText;
    std::optional<std::chrono::nanoseconds> m_letzteZeit;
};
