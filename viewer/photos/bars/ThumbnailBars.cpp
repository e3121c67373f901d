/*
 * Keeps up to two bars in fixed slots, either of which may be empty, and passes the view's size,
 * frames and input on to them. Bars are made one at a time and then resized, stepped and drawn
 * together. Presses and moves choose a bar by pointer position and report which one took them; the
 * caller hands that number back as the target of later events.
 */
#include "ThumbnailBars.h"

namespace {

constexpr float fitFactor = 0.5f;

int barHeight(int viewHeight, float share)
{
    // The cast drops the fraction: a share of 0.25 of 1001 pixels gives 250.
    return int(share * float(viewHeight));
}

}

ThumbnailBar *ThumbnailBars::create(int b, int viewWidth, int viewHeight, float heightShare)
{
    auto made = std::make_unique<ThumbnailBar>();
    made->setMaxHeight(viewHeight / 2);
    made->setSize(viewWidth, barHeight(viewHeight, heightShare));
    ThumbnailBar::setThumbnailFitFactor(fitFactor);
    if (b == top)
        made->setTopBar();
    // A bar already in this slot is destroyed here, so pointers to it from an earlier call dangle.
    bars[std::size_t(b)] = std::move(made);
    return bar(b);
}

void ThumbnailBars::clear()
{
    for (auto &b : bars)
        b.reset();
}

void ThumbnailBars::resize(int viewWidth, int viewHeight, const std::array<float, 2> &heightShares)
{
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (!bars[b])
            continue;
        bars[b]->setMaxHeight(viewHeight / 2);
        bars[b]->setSize(viewWidth, barHeight(viewHeight, heightShares[b]));
    }
}

bool ThumbnailBars::animationStep()
{
    bool moving = false;
    for (auto &b : bars)
        if (b)
            moving |= b->animationStep();
    return moving;
}

void ThumbnailBars::draw(int filtered, const std::vector<int> &visible)
{
    for (std::size_t b = 0; b < bars.size(); ++b) {
        if (!bars[b])
            continue;
        if (int(b) == filtered)
            bars[b]->draw(visible);
        else
            bars[b]->draw();
    }
}

void ThumbnailBars::setEmphasizedPreview(bool status)
{
    for (auto &b : bars)
        if (b)
            b->setEmphasizedPreview(status);
}

int ThumbnailBars::mousePress(int x, int y, int button, int viewHeight)
{
    // A press the top bar refuses still falls through to the bottom bar.
    if (y > viewHeight / 2 && bars[top] && bars[top]->mousePress(x, y, button))
        return top;
    if (bars[bottom] && bars[bottom]->mousePress(x, y, button))
        return bottom;
    return -1;
}

int ThumbnailBars::mouseMove(int x, int y, int buttons, int viewHeight, int target)
{
    const bool hovering = buttons == Qt::NoButton || buttons == Qt::RightButton;
    int chosen = -1;
    // Exactly at half height, y 300 of 600, a hover picks neither bar.
    if (target == top || (y > viewHeight / 2 && hovering))
        chosen = top;
    else if (target == bottom || (y < viewHeight / 2 && hovering))
        chosen = bottom;
    if (chosen == -1 || !bars[std::size_t(chosen)] || !bars[std::size_t(chosen)]->mouseMove(x, y, buttons))
        return -1;
    return chosen;
}

ThumbnailBar *ThumbnailBars::targetBar(int target) const
{
    // The target is checked first because bar() indexes the array unchecked.
    return target == bottom || target == top ? bar(target) : nullptr;
}

bool ThumbnailBars::mouseRelease(int target, int x, int y, int button)
{
    ThumbnailBar *b = targetBar(target);
    return b && b->mouseRelease(x, y, button);
}

bool ThumbnailBars::wheel(int target, int angleDeltaY)
{
    ThumbnailBar *b = targetBar(target);
    if (!b)
        return false;
    b->wheel(angleDeltaY);
    return true;
}

bool ThumbnailBars::keyPress(int target, int key)
{
    ThumbnailBar *b = targetBar(target);
    return b && b->keyPress(key);
}
