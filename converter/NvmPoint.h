#pragma once
// One point line of an NVM file: x y z, r g b, the number of measurements m,
// then the measurements (four numbers each: image, feature, x, y). Pieces are
// cut at single blanks, so two blanks in a row make an empty piece.
#include "Dataset.h"

#include <cstdint>
#include <string_view>

struct NvmPoint {
    // Position and colour, as the cloud holds them.
    MyVertex vertex;
    // The point is added to the cloud once per measurement. The count is
    // believed only as far as the rest of the line has room for measurements,
    // so that a line cannot ask for more vertices than the file could describe.
    int measurements = 0;

    // Fills the point in place, so that it is never gathered from scattered fields.
    void read(std::string_view line);
};

// Truncated toward zero and reduced to its low 8 bits (300 gives 44, -1 gives 255).
std::uint8_t lowByte(double value);
