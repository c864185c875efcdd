#pragma once

#include <QString>

// One status row of the onboarding and the Whisper card: a status and its text. The status words
// are those of the settings' status rows: done, in progress, needs attention, not set up.
struct OnboardingZeile {
    enum class Stand { gut, laeuft, problem, offen };
    Stand stand = Stand::offen;
    QString titel;
    friend bool operator==(const OnboardingZeile&, const OnboardingZeile&) = default;
};
