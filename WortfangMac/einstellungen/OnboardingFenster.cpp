#include "einstellungen/OnboardingFenster.h"

bool OnboardingFenster::istSchluesselfenster()
{
    // No onboarding window exists yet in this build.
    return false;
}
