#pragma once
// An offscreen compatibility-profile context drawing into a square framebuffer
// object, for tests that check the pixels a model draws. Kept apart from GLEW,
// whose header Qt's GL headers cannot follow.
#include <QColor>

#include <memory>
#include <vector>

class OffscreenFrame {
public:
    explicit OffscreenFrame(int side);
    ~OffscreenFrame();

    // Creates the context, makes it current and binds the framebuffer.
    bool create();
    // Makes the context current again and binds the framebuffer, after another
    // context was used.
    bool makeCurrent();
    int side() const { return side_; }

    // Reads the framebuffer back; false when the read raised a GL error.
    bool readBack();
    // Pixel (x, y) of the last read-back, y counted from the bottom row.
    QColor at(int x, int y) const;
    int count(const QColor &color) const;

private:
    struct Gl;
    int side_;
    std::unique_ptr<Gl> gl_;
    std::vector<unsigned char> pixels_;
};
