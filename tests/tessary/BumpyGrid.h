#pragma once
// A detailed mesh to build Tessary files from: a side x side grid over
// [-0.5, 0.5]^2, displaced in z by ripples so that no two levels of detail
// look alike, with colours that follow the height.
#include <InputModel.h>

#include <cmath>

namespace BumpyGrid {

inline tessary::InputModel mesh(int side)
{
    tessary::InputModel model;
    const std::size_t vertices = std::size_t(side) * std::size_t(side);
    model.positions.reserve(vertices);
    model.colours.reserve(vertices);
    model.faces.reserve(std::size_t(side - 1) * std::size_t(side - 1) * 6);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float u = float(x) / float(side - 1) - 0.5f;
            const float v = float(y) / float(side - 1) - 0.5f;
            const float height = 0.04f * std::sin(u * 40) * std::cos(v * 30) + 0.01f * std::sin((u + v) * 170);
            model.positions.push_back({u, v, height});
            const auto level = quint8(128 + height * 2500);
            model.colours.push_back({level, quint8(255 - level), 96, 255});
        }
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side; ++x) {
            const quint32 a = quint32(y * side + x);
            const quint32 up = a + quint32(side);
            model.faces.insert(model.faces.end(), {a, a + 1, up, a + 1, up + 1, up});
        }
    return model;
}

}
