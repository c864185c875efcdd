#pragma once

// The owner of the first-run onboarding window. For now only the question the delivery asks: the
// window itself comes with the onboarding. Main thread.
class OnboardingFenster {
public:
    // Whether the onboarding window is open and is the key window; the delivery pastes nothing then.
    static bool istSchluesselfenster();
};
