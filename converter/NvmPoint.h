#pragma once
// One point line of an NVM file: x y z, r g b, the number of measurements m,
// then the measurements (four numbers each: image, feature, x, y). Pieces are
// cut at single blanks, so two blanks in a row make an empty piece.
#include <korm/Point3.h>

#include <array>
#include <cstdint>
#include <string_view>

struct NvmPoint {
    korm::Point3f position;
    std::array<std::uint8_t, 4> color{0, 0, 0, 255};
    // The point is added to the cloud once per measurement. The count is
    // believed only as far as the rest of the line has room for measurements,
    // so that a line cannot ask for more vertices than the file could describe.
    int measurements = 0;

    static NvmPoint parse(std::string_view line);
};

// Truncated toward zero and reduced to its low 8 bits (300 gives 44, -1 gives 255).
std::uint8_t lowByte(double value);
