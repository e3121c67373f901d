// The thumbnail bar with many photographs, in a bar 1280 x 200 pixels (the
// bottom fifth of a 1280 x 1024 view):
// (a) setup of 10,000 thumbnails with the first layout (the thumbnails made,
//     grouped, placed and snapped), against its 20 ms target;
// (b) one animation step while every thumbnail glides, with the visibility of
//     all of them measured and reported, against its 1 ms target;
// (c) frames of a resting bar (the step, the drawing and glFinish) with 100
//     and with 10,000 photographs in an offscreen view: the thumbnails drawn
//     (one textured quad each; a fanned group member that would cover only
//     pixels of the one in front of it is left out), of those partly showing,
//     and the frame times, and the ratio of the 10,000-photograph frame to
//     the 100-photograph one.
// Medians of many runs. Sems grow by one per photograph. Run under a display (Xvfb).
#include <GL/glew.h>

#include <photos/bars/PlaceholderTexture.h>
#include <photos/bars/ThumbnailBar.h>
#include <scene/SceneSurfaceFormat.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int manyPhotos = 10000;
constexpr int fewPhotos = 100;
constexpr int viewWidth = 1280;
constexpr int viewHeight = 1024;
constexpr int barHeight = 200;
constexpr int setups = 30;
constexpr int steps = 200;
constexpr int frames = 200;
constexpr double setupTargetMs = 20;
constexpr double stepTargetMs = 1;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::vector<int> sems(int n)
{
    std::vector<int> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[std::size_t(i)] = i;
    return values;
}

void shape(ThumbnailBar &bar)
{
    bar.setMaxHeight(viewHeight / 2);
    bar.setSize(viewWidth, barHeight);
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double setupMs()
{
    std::vector<double> times;
    const std::vector<int> keys = sems(manyPhotos);
    for (int run = 0; run < setups; ++run) {
        ThumbnailBar bar;
        shape(bar);
        QElapsedTimer timer;
        timer.start();
        bar.setup(manyPhotos, {}, keys);
        times.push_back(elapsedMs(timer));
    }
    return median(times);
}

// Steps of a strip that glides from one end to the other, each one reported.
double stepMs(int &reports)
{
    ThumbnailBar bar;
    shape(bar);
    bar.setup(manyPhotos, {}, sems(manyPhotos));
    std::size_t received = 0;
    QObject::connect(&bar, &ThumbnailBar::thumbnailsVisibilityChanged,
                     [&received](std::vector<float> visibility) { received += visibility.size(); });
    bar.setCurrent(manyPhotos - 1);
    std::vector<double> times;
    reports = 0;
    for (int run = 0; run < steps; ++run) {
        const std::size_t before = received;
        QElapsedTimer timer;
        timer.start();
        bar.animationStep();
        times.push_back(elapsedMs(timer));
        reports += received != before;
    }
    return median(times);
}

struct FrameFigures {
    double ms = 0;
    std::size_t drawn = 0;
    // Thumbnails of which some share shows, by their visibility.
    int showing = 0;
};

// Frames of a resting bar whose current photograph is in the middle of the strip.
FrameFigures frameMs(int photos)
{
    ThumbnailBar bar;
    shape(bar);
    bar.setup(photos, {}, sems(photos));
    while (bar.animationStep()) {
    }
    std::vector<double> times;
    for (int run = 0; run < frames; ++run) {
        QElapsedTimer timer;
        timer.start();
        glViewport(0, 0, viewWidth, viewHeight);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        bar.animationStep();
        bar.draw();
        glFinish();
        times.push_back(elapsedMs(timer));
    }
    int showing = 0;
    for (int p = 0; p < photos; ++p)
        showing += bar.strip().visibility(p) > 0;
    return {median(times), bar.drawnPositions().size(), showing};
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const double setup = setupMs();
    int reports = 0;
    const double step = stepMs(reports);
    std::printf("thumbnail bar, %d photographs, bar %d x %d pixels\n", manyPhotos, viewWidth, barHeight);
    std::printf("(a) setup with the first layout: median %.2f ms; target %.0f ms, ratio %.3f\n", setup, setupTargetMs,
                setup / setupTargetMs);
    std::printf("(b) animation step with the visibility of all (%d of %d steps reported a change): median %.3f ms; "
                "target %.0f ms, ratio %.3f\n",
                reports, steps, step, stepTargetMs, step / stepTargetMs);

    const QSurfaceFormat format = sceneSurfaceFormat();
    QOpenGLContext context;
    QOffscreenSurface surface;
    context.setFormat(format);
    surface.setFormat(format);
    surface.create();
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context (run under a display)\n");
        return 1;
    }
    glewInit();
    QOpenGLFramebufferObject fbo(viewWidth, viewHeight, QOpenGLFramebufferObject::Depth);
    fbo.bind();
    ThumbnailBar::setPlaceholderTexture(PlaceholderTexture::ensure(QStringLiteral("Loading\nimage...")));
    const FrameFigures few = frameMs(fewPhotos);
    const FrameFigures many = frameMs(manyPhotos);
    std::printf("(c) resting frame (step, drawing, glFinish): %d photographs %.3f ms, %zu thumbnails drawn of %d "
                "partly showing; %d photographs %.3f ms, %zu thumbnails drawn of %d partly showing\n",
                fewPhotos, few.ms, few.drawn, few.showing, manyPhotos, many.ms, many.drawn, many.showing);
    std::printf("    ratio of the %d-photograph frame to the %d-photograph frame: %.2f (thumbnails drawn %.2f)\n",
                manyPhotos, fewPhotos, many.ms / few.ms, double(many.drawn) / double(few.drawn));
    return 0;
}
