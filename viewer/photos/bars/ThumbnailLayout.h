#pragma once
// The shape of a thumbnail bar's strip and its precomputed levels: columns of
// slots that hold one row in the middle of the view and more, lower rows
// towards the sides, between a lower and an upper outline. Levels are built
// from the middle outwards, well beyond the view, for thumbnails that slide
// in from the sides. Plain data and arithmetic; no window, no GL.
#include "BezierCurve.h"
#include "ThumbnailRect.h"

#include <vector>

class ThumbnailLayout {
public:
    // Rebuilds the levels from the shape and the size below.
    void build();

    // Slots (rows) of level L >= 0; levels beyond the built ones have maxRows.
    int levelSlots(int L) const;
    // The slot of a signed level (its sign is the side) and row; a level
    // beyond the built ones gives a point just outside the view.
    ThumbnailRect slotRect(int L, int row) const;
    // Member `index` of a group of count + 1 thumbnails in that slot, fanned
    // outward and upward from the leader; count 0 is a thumbnail alone in its
    // slot, drawn in front of every group member of its level.
    ThumbnailRect groupSlotRect(int L, int row, int index, int count) const;
    // Whether a point in bar space lies on the strip.
    bool contains(float xn, float yn) const;

    // Converts a height in y units into the matching width in x units.
    float r() const;
    int levelCount() const { return int(levelCenter.size()); }
    unsigned int visibleCount() const { return 2 * capacity - 1; }
    unsigned int completeLevelCount() const { return completeLevels; }
    unsigned int slotCapacity() const { return capacity; }
    const std::vector<float> &centers() const { return levelCenter; }
    const std::vector<float> &lowerOutline() const { return levelLower; }
    const std::vector<float> &upperOutline() const { return levelUpper; }
    const std::vector<float> &rowHeights() const { return rowHeight; }
    const std::vector<float> &sampleX() const { return levelX; }

    // The shape, in pixels where it says so.
    float slotAspect = 4.0f / 3.0f;
    BezierCurve upper{{0.05, 1}, {0.1, 0}, {0.5, 0.5}, {0.8, 1}};
    BezierCurve lower{{0, -1}, {1, -1}, {0, -1}, {1, -1}};
    int maxRows = 5;
    int minRows = 1;
    float rowFactor = 1.0f;
    unsigned int width = 800;
    unsigned int height = 100;
    unsigned int minHeight = 10;
    unsigned int maxHeight = 200;
    // Gap between rows and between levels, as a fraction of the row height.
    float spacing = 0.05f;

private:
    // Rows of a level sampled at x.
    int rowsAt(float x) const;

    // Levels that end inside the view, and the thumbnails they hold at most.
    unsigned int completeLevels = 0;
    unsigned int capacity = 0;
    std::vector<float> levelCenter;
    std::vector<float> levelLower;
    std::vector<float> levelUpper;
    std::vector<float> rowHeight;
    std::vector<float> levelX;
};
