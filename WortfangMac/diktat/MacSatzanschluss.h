#pragma once

#include "diktat/MacZielstand.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What the last paste left behind, so the next dictation into the same place can continue its
// sentence. Written by the text insertion; read by the delivery. Main thread.
template <typename Element>
struct MacSatzanschluss {
    struct Letzte {
        MacZielstand<Element> ziel; // the expected target of the paste
        QString text;               // what was pasted
        QDateTime zeit;             // when

        friend bool operator==(const Letzte&, const Letzte&) = default;
    };

    std::optional<Letzte> letzte;
};
