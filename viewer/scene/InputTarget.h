#pragma once
// What the mouse works on; the bars' values are their indices.
enum class InputTarget { BottomBar = 0, TopBar = 1, Scene = 2, Minimap = 3, NavigationSlider = 4 };

inline bool isBar(InputTarget target)
{
    return target == InputTarget::BottomBar || target == InputTarget::TopBar;
}
