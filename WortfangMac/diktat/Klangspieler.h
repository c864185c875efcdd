#pragma once

#include <QString>

// Plays a named sound of the desktop's sound theme. Main thread; never fails towards the caller.
class Klangspieler {
public:
    virtual ~Klangspieler() = default;
    // `lautstaerke` from 0 to 1.
    virtual void spielen(const QString& name, double lautstaerke) = 0;
};
