#include "ThumbnailStrip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

constexpr int widestShift = 31;

// Whether the list names each of 0 ... n-1 exactly once.
bool isPermutation(const std::vector<int> &list, int n)
{
    if (int(list.size()) != n)
        return false;
    std::vector<bool> seen(std::size_t(n), false);
    for (int photo : list) {
        if (photo < 0 || photo >= n || seen[std::size_t(photo)])
            return false;
        seen[std::size_t(photo)] = true;
    }
    return true;
}

// The rounded base-2 logarithm of the mean sem step from `first` to `last`
// over n >= 2 positions. Sems that do not grow along the strip have no step
// to measure: every bucket starts at one sem value.
int meanStepExponent(int first, int last, int n)
{
    const long long step = (static_cast<long long>(last) - first + n / 2) / (n - 1);
    return step > 0 ? int(std::floor(std::log2(double(step)) + 0.5)) : 0;
}

// The pixels a drawn rectangle covers along one axis of `pixels` pixels
// spanning -1 ... 1: the first and one past the last pixel centre inside.
std::array<long, 2> pixelSpan(float centre, float half, unsigned int pixels)
{
    const double scale = pixels * 0.5;
    return {std::lround((double(centre) - half + 1) * scale), std::lround((double(centre) + half + 1) * scale)};
}

}

ThumbnailStrip::ThumbnailStrip() = default;
ThumbnailStrip::~ThumbnailStrip() = default;

void ThumbnailStrip::setup(int n, const std::vector<int> &orderList, const std::vector<int> &semList)
{
    n = std::max(n, 0);
    const std::size_t count = std::size_t(n);
    thumbnails.clear();
    thumbnails.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        thumbnails.push_back(std::make_unique<Thumbnail>());
    if (isPermutation(orderList, n)) {
        order = orderList;
    } else {
        order.resize(count);
        std::iota(order.begin(), order.end(), 0);
    }
    positions.assign(count, 0);
    byPosition.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t photo = std::size_t(order[p]);
        positions[photo] = int(p);
        byPosition[p] = thumbnails[photo].get();
        byPosition[p]->sem = semList.size() == count ? semList[photo] : int(p);
    }
    groups.assign(count, Group());
    m_current = n / 2;
    m_groupOffset = n > 1 ? meanStepExponent(at(0).sem, at(n - 1).sem, n) : 1;
    relayout();
    for (Thumbnail *t : byPosition)
        t->snap();
}

bool ThumbnailStrip::setCurrent(int position)
{
    if (position < 0 || position >= size() || position == m_current)
        return false;
    m_current = position;
    relayout();
    return true;
}

int ThumbnailStrip::positionOf(int photo) const
{
    return photo >= 0 && photo < size() ? positions[std::size_t(photo)] : -1;
}

Thumbnail *ThumbnailStrip::thumbnail(int photo) const
{
    return photo >= 0 && photo < size() ? thumbnails[std::size_t(photo)].get() : nullptr;
}

void ThumbnailStrip::relayout()
{
    if (size() < 1)
        return;
    assignGroups();
    assignRows();
    computeTargets();
}

int ThumbnailStrip::groupingShift(int L) const
{
    const int e = m_layout.levelSlots(L) - 1;
    // Single-row levels do not coarsen.
    if (e <= 0)
        return 0;
    const unsigned int n = unsigned(size());
    const unsigned int m = m_layout.visibleCount() / 2;
    // Positions towards the farther end of the strip.
    const unsigned int d = unsigned(m_current) < n / 2 ? n - unsigned(m_current) : unsigned(m_current);
    // Neither an empty side nor a layout without levels reaches a logarithm
    // of 0 or a division by 0; the shift stays within the bits of an int.
    const double v = std::log(double(std::max(d, 1u)) / double(std::max(m, 1u))) + 0.5;
    const double w = v >= 0 ? std::ceil(v) : std::floor(v);
    return int(std::clamp(double(m_groupOffset) + e + w, 0.0, double(widestShift)));
}

// From the current position outwards, first to the left, then to the right:
// each level takes `slots` groups per side (the middle level one), and a
// group gathers the neighbours in the same sem bucket. The current position
// leads a group on both sides; its members count on from the left side's.
void ThumbnailStrip::assignGroups()
{
    const int n = size();
    for (int side : {-1, 1}) {
        int leader = m_current;
        int level = 0;
        int shift = groupingShift(0);
        bool open = false;
        int key = 0;
        int slot = -1;
        int previous = m_current;
        for (int p = m_current; p >= 0 && p < n; p += side) {
            Thumbnail &t = at(p);
            Group &g = groups[std::size_t(p)];
            if (open && (t.sem >> shift) == key) {
                g = {leader, ++groups[std::size_t(leader)].count, 0};
                t.cover = previous;
            } else {
                g = {p, 0, side == 1 && p == m_current ? g.count : 0};
                t.cover = p;
                if (++slot >= m_layout.levelSlots(std::abs(level))) {
                    level += side;
                    shift = groupingShift(std::abs(level));
                    slot = 0;
                }
                key = t.sem >> shift;
                leader = p;
                open = true;
            }
            t.level = level;
            previous = p;
        }
    }
}

// Rows by the leaders' present heights, so that groups do not cross each
// other vertically while the strip moves.
void ThumbnailStrip::assignRows()
{
    const int n = size();
    for (int side : {-1, 1}) {
        int p = m_current;
        for (int L = 0; p >= 0 && p < n; ++L) {
            const int wanted = m_layout.levelSlots(L);
            leaders.clear();
            for (; p >= 0 && p < n && int(leaders.size()) < wanted; p += side)
                if (groups[std::size_t(p)].index == 0)
                    leaders.emplace_back(at(p).rect.y, p);
            std::sort(leaders.begin(), leaders.end());
            const int c = int(leaders.size());
            for (int k = 0; k < c; ++k)
                at(leaders[std::size_t(k)].second).row = k * wanted / c;
        }
    }
}

void ThumbnailStrip::computeTargets()
{
    for (int p = 0; p < size(); ++p) {
        const Group &g = groups[std::size_t(p)];
        const Thumbnail &leader = at(g.leader);
        at(p).target = m_layout.groupSlotRect(leader.level, leader.row, g.index, groups[std::size_t(g.leader)].count);
    }
}

float ThumbnailStrip::visibility(int position) const
{
    const Thumbnail &t = at(position);
    const ThumbnailRect &r = t.rect;
    const float area = r.w * r.h;
    if (!(area > 0))
        return 0;
    float uncovered = 1;
    if (t.cover != position) {
        const ThumbnailRect &c = at(t.cover).rect;
        const float ox = std::max(0.0f, r.w - std::fabs(r.x - c.x));
        const float oy = std::max(0.0f, r.h - std::fabs(r.y - c.y));
        uncovered = (area - ox * oy) / area;
    }
    const float onView = std::min(r.x + r.w / 2, 1.0f) - std::max(r.x - r.w / 2, -1.0f);
    return uncovered * std::clamp(onView / r.w, 0.0f, 1.0f);
}

int ThumbnailStrip::thumbnailAt(float xn, float yn) const
{
    if (xn < -1 || xn > 1 || yn < -1 || yn > 1)
        return -1;
    for (int p = 0; p < size(); ++p) {
        const Thumbnail &t = at(p);
        if (t.contains(xn, yn) && (t.cover == p || !at(t.cover).contains(xn, yn)))
            return p;
    }
    return -1;
}

bool ThumbnailStrip::animate(float factor)
{
    bool moved = false;
    for (Thumbnail *t : byPosition)
        moved |= t->animate(factor);
    return moved;
}

bool ThumbnailStrip::onView(int position, PixelBox &box) const
{
    const Thumbnail &t = at(position);
    const Thumbnail::Fit f = t.fit(m_layout.slotAspect);
    const std::array<long, 2> x = pixelSpan(t.rect.x, f.hw, m_layout.width);
    const std::array<long, 2> y = pixelSpan(t.rect.y, f.hh, m_layout.height);
    box = {x[0], x[1], y[0], y[1]};
    return f.hw > 0 && f.hh > 0 && t.rect.x + f.hw >= -1 && t.rect.x - f.hw <= 1;
}

// Covers are nearer the current position than their members: walking out
// from it on both sides meets every cover before its members.
void ThumbnailStrip::listWorthDrawing(std::vector<int> &positions) const
{
    positions.clear();
    const int n = size();
    if (n == 0)
        return;
    frontBoxes.resize(std::size_t(n));
    const auto visit = [&](int p) {
        PixelBox box;
        const bool shows = onView(p, box);
        const int cover = at(p).cover;
        bool stepsOut = true;
        if (cover != p) {
            const PixelBox &front = frontBoxes[std::size_t(cover)];
            long furthest = 0;
            for (std::size_t k = 0; k < box.size(); ++k)
                furthest = std::max(furthest, std::labs(box[k] - front[k]));
            stepsOut = furthest >= fanStepPixels;
        }
        if (shows && stepsOut)
            positions.push_back(p);
        frontBoxes[std::size_t(p)] = stepsOut ? box : frontBoxes[std::size_t(cover)];
    };
    for (int p = m_current; p >= 0; --p)
        visit(p);
    for (int p = m_current + 1; p < n; ++p)
        visit(p);
    std::sort(positions.begin(), positions.end());
}
