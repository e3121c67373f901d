#include "WheelSteps.h"

int WheelSteps::add(int angleDelta)
{
    if (angleDelta == 0)
        return 0;
    if ((gathered < 0) != (angleDelta < 0))
        gathered = 0;
    // Gathered parts stay within one notch, so the sum cannot overflow.
    const long long total = static_cast<long long>(gathered) + angleDelta;
    const long long steps = total / notch;
    gathered = static_cast<int>(total - steps * notch);
    return static_cast<int>(steps);
}
