#pragma once

#include "diktat/MacAXIdentitaet.h"
#include "diktat/MacZielApp.h"
#include "diktat/MacZielLesezweck.h"
#include "diktat/MacZielstand.h"

#include <QCoroTask>
#include <QRectF>
#include <QString>

#include <optional>

// Reading other programs' fields through the accessibility interface. The reads run off the main
// thread with a time limit per message; the calls are made and awaited on the main thread and never
// fail (a failed read is a none or false).
class Bedienungshilfen {
public:
    virtual ~Bedienungshilfen() = default;

    // Whether reading other programs is switched on for the session.
    virtual QCoro::Task<bool> vertraut() = 0;
    // Whether the keyboard focus lies in a password field (of the given frontmost program, when the
    // session reports no focus of its own).
    virtual QCoro::Task<bool> sichereEingabe(std::optional<qint32> vordergrundPid) = 0;
    // The capture of the target field.
    virtual QCoro::Task<MacZielstand<MacAXIdentitaet>> feldErfassen(MacZielApp app, MacZielLesezweck zweck) = 0;
    // The bounds of the caret or selection of the focused field in screen pixels (origin top left);
    // none when they cannot be read.
    virtual QCoro::Task<std::optional<QRectF>> caretRechteck(std::optional<qint32> vordergrundPid) = 0;
    // The title of the program's focused window, trimmed; none when empty or unreadable.
    // `kurzesLimit`: each message waits at most 0.25 s, else the longer limit of 1.25 s.
    virtual QCoro::Task<std::optional<QString>> fenstertitel(MacZielApp app, bool kurzesLimit) = 0;
};
