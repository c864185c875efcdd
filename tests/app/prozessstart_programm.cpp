// Prints how long ago this program was started, by its own count, as the first thing it does.
#include "app/linux/Prozessstart.h"

#include <cstdio>

int main()
{
    std::printf("%lld\n", static_cast<long long>(Prozessstart::msSeitStart()));
    return 0;
}
