#pragma once
// The bottom and the top thumbnail bar of a dataset as the scene renderer
// holds them: made and sized with the view, stepped and drawn every frame,
// and handed the mouse, wheel and key input that belongs to them. Pointer
// positions are pixels, y counted upwards from the bottom of the view. The
// input target is the scene renderer's: bottom and top name the bars, other
// values something else. GUI thread.
#include "ThumbnailBar.h"

#include <array>
#include <memory>
#include <vector>

class ThumbnailBars {
public:
    static constexpr int bottom = 0;
    static constexpr int top = 1;

    // Null when the dataset has no collection on that bar.
    ThumbnailBar *bar(int b) const { return bars[std::size_t(b)].get(); }
    // Makes bar b as tall as `heightShare` of the view, at most half of it.
    ThumbnailBar *create(int b, int viewWidth, int viewHeight, float heightShare);
    void clear();
    void resize(int viewWidth, int viewHeight, const std::array<float, 2> &heightShares);

    // Steps every bar; whether any still moves.
    bool animationStep();
    // Every bar; the one named `filtered` dims the photographs missing from
    // `visible` (-1: none does).
    void draw(int filtered, const std::vector<int> &visible);
    void setEmphasizedPreview(bool status);

    // The bar that takes the press or move, -1 when none: a press goes to the
    // top bar in the upper half of the view and else to the bottom bar, if
    // they accept it; a move goes to the bar that has the input, or, without a
    // button or with the right one only, to the bar of the half it is in.
    int mousePress(int x, int y, int button, int viewHeight);
    int mouseMove(int x, int y, int buttons, int viewHeight, int target);
    // Whether the bar that has the input took the event.
    bool mouseRelease(int target, int x, int y, int button);
    // Whether the bar that has the input took the wheel; a turn without a
    // vertical part (a sideways trackpad scroll) is taken and moves nothing.
    bool wheel(int target, int angleDeltaY);
    bool keyPress(int target, int key);

private:
    // The bar named by the input target, null when it names none.
    ThumbnailBar *targetBar(int target) const;

    std::array<std::unique_ptr<ThumbnailBar>, 2> bars;
};
