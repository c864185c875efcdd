#pragma once

#include "diktat/Klangspieler.h"

typedef struct ca_context ca_context;

// Plays the desktop sound theme's event sounds through libcanberra (the freedesktop theme as the
// fallback). A missing sound or a missing sound card is silence, never an error. Main thread.
class CanberraSpieler final : public Klangspieler {
public:
    CanberraSpieler();
    ~CanberraSpieler() override;

    void spielen(const QString& name, double lautstaerke) override;

private:
    ca_context* m_kontext = nullptr;
};
