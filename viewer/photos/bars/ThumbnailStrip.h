#pragma once
// The thumbnails of one bar in strip order and where each one goes: the
// current position in the middle at full height, the others grouped into
// buckets of their sem values, which coarsen with the distance from it, and
// placed into the levels' slots, towards which they glide. A position is a
// place in the strip; a photograph is a thumbnail's own number, which the
// order list names for every position. Plain arithmetic on the thumbnails:
// no window, no GL, no signals.
#include "Thumbnail.h"
#include "ThumbnailLayout.h"

#include <array>
#include <memory>
#include <utility>
#include <vector>

class ThumbnailStrip {
public:
    struct Group {
        int leader = 0; // position of the group's first member
        int index = 0;  // 0 for the leader, 1, 2, ... for the others
        int count = 0;  // on the leader: the number of other members
    };

    ThumbnailStrip();
    ~ThumbnailStrip();

    // n thumbnails, one per photograph. orderList[p] is the photograph at
    // position p when it lists each of 0 ... n-1 once, else position p shows
    // photograph p; semList[photo] is a photograph's grouping key when it has
    // n entries, else a photograph's key is its position. The middle position
    // becomes current, and the first frame shows the layout without gliding.
    void setup(int n, const std::vector<int> &orderList, const std::vector<int> &semList);
    int size() const { return int(byPosition.size()); }

    ThumbnailLayout &layout() { return m_layout; }
    const ThumbnailLayout &layout() const { return m_layout; }

    int current() const { return m_current; }
    // False, and nothing changes, for a position outside the strip or the current one.
    bool setCurrent(int position);
    // Groups, rows and targets for the present current position and levels.
    void relayout();

    // Positions: 0 <= position < size(); photographs: 0 <= photo < size().
    Thumbnail &at(int position) const { return *byPosition[std::size_t(position)]; }
    int photoAt(int position) const { return order[std::size_t(position)]; }
    // -1 for a photograph outside the strip.
    int positionOf(int photo) const;
    Thumbnail *thumbnail(int photo) const;
    const Group &group(int position) const { return groups[std::size_t(position)]; }

    // Base-2 exponent of the finest grouping bucket: the rounded logarithm of
    // the mean sem step along the strip.
    int groupOffset() const { return m_groupOffset; }
    // Low bits of sem ignored when grouping in level L >= 0, 0 ... 31.
    int groupingShift(int L) const;
    // Share of the thumbnail at `position` that shows: neither hidden behind
    // the thumbnail in front of it nor beyond the sides of the view.
    float visibility(int position) const;
    // The first position whose drawn rectangle holds the point, unless its
    // cover is drawn over it there; -1 when none or outside the bar.
    int thumbnailAt(float xn, float yn) const;
    // Every thumbnail one step of the given fraction towards its target;
    // whether any moved.
    bool animate(float factor);
    // The positions worth drawing in a bar `layout().width` by
    // `layout().height` pixels, in strip order: those on the view, less the
    // group members that add little to the fan in front of them. A member is
    // drawn when one of its edges lies at least fanStepPixels away from the
    // nearest member drawn in front of it; so a group shows about as many
    // members as its fan has steps, however many it holds.
    void listWorthDrawing(std::vector<int> &positions) const;
    static constexpr long fanStepPixels = 3;

private:
    // Pixel columns and rows of a drawn rectangle: first and one past the last.
    using PixelBox = std::array<long, 4>;
    // Whether the thumbnail at `position` has a picture on the view; its pixels in `box`.
    bool onView(int position, PixelBox &box) const;

    void assignGroups();
    void assignRows();
    void computeTargets();

    ThumbnailLayout m_layout;
    std::vector<std::unique_ptr<Thumbnail>> thumbnails;
    std::vector<Thumbnail *> byPosition;
    std::vector<int> order;
    // Per position, during listWorthDrawing: the pixels of the nearest member drawn in front.
    mutable std::vector<PixelBox> frontBoxes;
    std::vector<int> positions;
    std::vector<Group> groups;
    int m_current = 0;
    int m_groupOffset = 0;
    // Reused by assignRows: (height, position) of one level's group leaders.
    std::vector<std::pair<float, int>> leaders;
};
