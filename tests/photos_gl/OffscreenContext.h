#pragma once
// A compatibility-profile context made current on an offscreen surface. Kept
// apart from GLEW, whose header Qt's GL headers cannot follow.
#include <memory>

class OffscreenContext {
public:
    OffscreenContext();
    ~OffscreenContext();

    // Creates the context and makes it current; false when either fails.
    bool create();

private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
};
