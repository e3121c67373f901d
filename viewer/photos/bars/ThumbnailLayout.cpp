#include "ThumbnailLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Levels are built at most this many, and no farther out than this x.
constexpr std::size_t levelLimit = 500;
constexpr float farthestX = 10;
// Just outside the view: where thumbnails beyond the built levels wait.
constexpr float offViewX = 1.1f;
// Depth of a slot: farther out is farther back; a thumbnail alone in its slot
// comes this much forward, in front of every group member of its level.
constexpr float depthOffset = 0.6f;
constexpr float aloneForward = 0.39f;
// A group's members shrink by up to this share of the slot width, reached at
// groupFullSpread other members; the leader sits at fanStart of the fan.
constexpr float groupShrink = 0.3f;
constexpr float groupFullSpread = 5;
constexpr float fanStart = 0.4f;

}

float ThumbnailLayout::r() const
{
    return width == 0 ? 0.0f : float(height) / float(width) * slotAspect;
}

int ThumbnailLayout::rowsAt(float x) const
{
    const int rows = std::min(maxRows, int(std::fabs(x) * rowFactor * float(maxRows - minRows) + float(minRows)));
    // A level holds at least one row, so that the walks over it move on.
    return std::max(rows, 1);
}

void ThumbnailLayout::build()
{
    levelCenter.clear();
    levelLower.clear();
    levelUpper.clear();
    rowHeight.clear();
    levelX.clear();
    completeLevels = 0;
    capacity = 0;
    if (width == 0)
        return;
    const float ratio = r();
    float x = 0;
    for (int k = 0; levelCenter.size() <= levelLimit && x < farthestX; ++k) {
        const float lo = float(lower.yAtX(std::fabs(x)));
        const float up = float(upper.yAtX(std::fabs(x)));
        levelLower.push_back(lo);
        levelUpper.push_back(up);
        const int s = rowsAt(x);
        const float h = (up - lo) / (float(s) + float(s - 1) * spacing);
        levelX.push_back(x);
        rowHeight.push_back(h);
        const float gap = ratio * h * spacing * 0.5f;
        if (k != 0)
            x += gap;
        float w = ratio * h;
        if (k == 0) {
            // The middle level extends to both sides of 0.
            levelCenter.push_back(x);
            w *= 0.5f;
        } else {
            levelCenter.push_back(x + w * 0.5f);
        }
        const float step = gap + w;
        x += step;
        // The next level of the same size would still end inside the view.
        if (x + step < 1) {
            ++completeLevels;
            capacity = unsigned(double(capacity) + double(s) * std::ldexp(1.0, s - 1));
        }
    }
}

int ThumbnailLayout::levelSlots(int L) const
{
    return L < levelCount() ? rowsAt(levelX[std::size_t(L)]) : std::max(maxRows, 1);
}

ThumbnailRect ThumbnailLayout::slotRect(int L, int row) const
{
    const int level = std::abs(L);
    if (level >= levelCount())
        return {L < 0 ? -offViewX : offViewX, 0, 0, 0, 0};
    const std::size_t i = std::size_t(level);
    const float h = rowHeight[i];
    ThumbnailRect rect;
    rect.x = (L < 0 ? -1.0f : 1.0f) * levelCenter[i];
    rect.y = levelLower[i] + h * 0.5f + float(row) * (1 + spacing) * h;
    rect.z = std::fabs(rect.x) - depthOffset;
    rect.w = r() * h;
    rect.h = h;
    return rect;
}

ThumbnailRect ThumbnailLayout::groupSlotRect(int L, int row, int index, int count) const
{
    ThumbnailRect rect = slotRect(L, row);
    if (count == 0) {
        rect.z -= aloneForward;
        return rect;
    }
    const float shrink = rect.w * groupShrink * std::min(1.0f, std::sqrt(float(count) / groupFullSpread));
    rect.w -= shrink;
    const float ratio = r();
    rect.h = ratio > 0 ? rect.w / ratio : 0;
    const float t = float(index) / float(count) - fanStart;
    rect.x += (L < 0 ? -1.0f : 1.0f) * t * shrink;
    rect.y += ratio > 0 ? t * shrink / ratio : 0;
    rect.z += t;
    return rect;
}

bool ThumbnailLayout::contains(float xn, float yn) const
{
    const float ratio = r();
    const float distance = std::fabs(xn);
    for (std::size_t i = 0; i < levelCenter.size(); ++i)
        if (distance < levelCenter[i] + ratio * rowHeight[i] * 0.5f)
            return levelLower[i] <= yn && yn <= levelUpper[i];
    return false;
}
