#pragma once

#include "grund/Abbruch.h"

#include <memory>

#include <QCoroTask>
#include <QRectF>
#include <QString>

#include <optional>

struct Zustellstand;

// Reads the text selected in the frontmost program for the edit mode: presses Ctrl+C, waits for the
// clipboard to change, takes the text and puts the user's clipboard content back. A copy that comes
// after the wait, from a busy program, is given back too when it comes within
// `TextEinfueger::abholFrist` of the keystroke. Main thread.
class AuswahlKopierer {
public:
    struct Ergebnis {
        enum class Art {
            text,        // the copied text, exactly as the clipboard held it
            keine,       // nothing usable (no or blank text, wrong program, cancelled)
            zuLang,      // longer than 8000 characters
            ohneAntwort, // Ctrl+C went out and nothing came within the wait: nothing selected, or busy
        };
        Art art = Art::keine;
        QString text;

        static Ergebnis keine() { return {}; }
        friend bool operator==(const Ergebnis&, const Ergebnis&) = default;
    };

    // `erwartetePid`: the process the edit started in; a different frontmost program, or one without
    // a key that copies to the clipboard, gives `keine` without a keystroke. `stand`: the pastes'
    // state, whose restore a copy right after a paste starts from. Never throws.
    static QCoro::Task<Ergebnis> kopiereAuswahl(std::shared_ptr<Zustellstand> stand, std::optional<qint32> erwartetePid,
                                                Abbruch abbruch = Abbruch::nie());

    static constexpr int maxZeichen = 8000;
    static constexpr int maxAbfragen = 20;
};

// Whether two rectangles differ by more than half a point in x, y, width or height; a pair with an
// infinite or undefined value is skipped.
bool rechteckeWeichenAb(const QRectF& a, const QRectF& b);
