#pragma once
// The display list of a photo rectangle's outline, shared by every photo and
// scaled per photo: normal (0, 0, 1) and one quadrilateral from (-1, -1, -1) to
// (1, 1, -1), counter-clockwise seen from the camera. It sets no colour.
// A list name belongs to the share group of the context that compiled it, so
// one is kept per share group and a group that is gone takes its list along.
// GUI thread only.
class OutlineList {
public:
    // The list of the current context's share group, compiled on first use
    // there; 0 (no list) when no context is current.
    static unsigned int ensure();
};
