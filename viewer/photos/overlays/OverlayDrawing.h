#pragma once
// What an overlay draws in its corner of the view, free of OpenGL so that it
// can be checked without a context; OverlayPainter puts it on the screen.
// Coordinates are those of the overlay's area (the minimap's metric frame,
// the pad's -1 ... 1 square); colours are RGBA.
#include "ViewRect.h"

#include <array>
#include <vector>

struct OverlayVertex {
    double x = 0;
    double y = 0;
    std::array<float, 4> colour{};
};

// A smoothed point (the first vertex, `size` pixels across) or a triangle
// with a colour per vertex; both blended.
struct OverlayMark {
    enum Shape { Point, Triangle };
    Shape shape = Point;
    float size = 1;
    std::array<OverlayVertex, 3> vertices{};
};

// An axis-aligned rectangle of the area.
struct OverlayArea {
    double left = -1;
    double right = 1;
    double bottom = -1;
    double top = 1;
};

struct OverlayDrawing {
    // Nothing is drawn outside it.
    ViewRect viewport;
    // Shown across the viewport.
    OverlayArea area;
    // Where the picture lies, and its opacity.
    OverlayArea pictureArea;
    float pictureOpacity = 1;
    // Drawn over the picture in this order.
    std::vector<OverlayMark> marks;
    // A light tab in the bottom-left corner, this share of the side (0: none).
    int cornerTabParts = 0;
    // The yellow dot under the mouse, in the viewport's -1 ... 1 square.
    bool showKnob = false;
    float knobX = 0;
    float knobY = 0;
};
