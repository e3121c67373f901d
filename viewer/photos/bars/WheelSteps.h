#pragma once
// Turns wheel angle deltas (eighths of a degree, 120 to a notch) into whole
// steps. A high-resolution wheel or a trackpad sends parts of a notch, which
// add up until they make one; turning the other way drops what was gathered
// so that a change of mind is not swallowed by the remainder.
class WheelSteps {
public:
    static constexpr int notch = 120;

    // The steps that `angleDelta` completes, positive away from the user;
    // 0 gathers nothing.
    int add(int angleDelta);

private:
    int gathered = 0;
};
