// Frame times of a large model, drawn as the viewer draws it: through the
// patch pipeline from a Tessary file, and whole from the PLY file it was
// built from.
//
// A rippled, coloured grid of TRIANGLES triangles (default 2,000,000) is
// written as a binary PLY file and built into a raw Tessary file by the
// builder's library (the build time is printed). Both are seen whole in a
// WIDTH x HEIGHT (default 1024 x 640) offscreen frame.
// Tessary: one frame after another as the viewer draws them (beginFrame,
// walks, drawing, endFrame through TessaryModel3D::render, then the
// controller's streaming question): the first frame's time, the time until
// the answer is false (the cut is stable and an idle viewer would stop
// repainting), then, drawing on, the time until the frame-rate loop keeps
// its target error, and that loop's frame rate and target error.
// PLY: load time through PolyModel3D, first frame, then its frame rate.
// Every frame ends with glFinish, so the GL work is counted. Prints the ratio
// of the settled Tessary frame rate to the PLY one. Run under a display (Xvfb).
#include "BumpyGrid.h"

#include <Controller.h>
#include <InputModelReader.h>
#include <InputModelWriter.h>
#include <TessaryBuilder.h>
#include <models/PolyModel3D.h>
#include <models/TessaryModel3D.h>
#include <scene/SceneSurfaceFormat.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

// Fixed-function GL 1 only: the pipeline loads the newer entry points itself.
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Time limits of the measured phases, in seconds.
constexpr double settleLimit = 180;
constexpr double rateSeconds = 5;
// Frames in a row with the same target error that count as a settled loop.
constexpr int steadyFrames = 15;

struct Options {
    long triangles = 2000000;
    int width = 1024;
    int height = 640;
};

bool parse(int argc, char **argv, Options &options)
{
    if (argc > 4)
        return false;
    char *end = nullptr;
    if (argc > 1)
        options.triangles = std::strtol(argv[1], &end, 10);
    if (argc > 1 && (*end != 0 || options.triangles < 2 || options.triangles > 50000000))
        return false;
    if (argc > 2)
        options.width = int(std::strtol(argv[2], &end, 10));
    if (argc > 2 && (*end != 0 || options.width < 16 || options.width > 4096))
        return false;
    if (argc > 3)
        options.height = int(std::strtol(argv[3], &end, 10));
    return argc <= 3 || (*end == 0 && options.height >= 16 && options.height <= 4096);
}

// A compatibility context drawing into a framebuffer of the frame's size.
class Frame {
public:
    Frame(int width, int height) : width(width), height(height) {}

    bool create()
    {
        const QSurfaceFormat format = sceneSurfaceFormat();
        context.setFormat(format);
        surface.setFormat(format);
        surface.create();
        if (!context.create() || !context.makeCurrent(&surface))
            return false;
        fbo = std::make_unique<QOpenGLFramebufferObject>(width, height, QOpenGLFramebufferObject::Depth);
        return fbo->bind();
    }

    // One frame of the model seen whole, obliquely from above; seconds
    // taken, the GL work included.
    double draw(Model3D &model)
    {
        QElapsedTimer timer;
        timer.start();
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, double(width) / height, 0.05, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, -0.9, 0.9, 0, 0, 0, 0, 1, 0);
        model.render();
        glFinish();
        return double(timer.nsecsElapsed()) / 1e9;
    }

    int width;
    int height;

private:
    QOpenGLContext context;
    QOffscreenSurface surface;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};

// Frames drawn for a while and their rate.
struct Rate {
    int frames = 0;
    double seconds = 0;
    double fps() const { return seconds > 0 ? frames / seconds : 0; }
};

template <class Step>
Rate measureRate(Step step)
{
    Rate rate;
    while (rate.seconds < rateSeconds) {
        rate.seconds += step();
        ++rate.frames;
    }
    return rate;
}

// Reads the PLY file as tessary-build does and builds the Tessary file.
bool buildTessary(const QString &ply, const QString &output, tessary::BuildSummary &summary)
{
    tessary::InputModel model;
    QString error;
    QString warning;
    if (!tessary::readInputModel(ply, model, error, warning)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(ply), qPrintable(error));
        return false;
    }
    if (!tessary::buildTessary(model, output, tessary::BuildOptions{}, summary, error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(output), qPrintable(error));
        return false;
    }
    return true;
}

struct TessaryFigures {
    double firstFrame = 0;
    // Until the first false answer.
    double stableSeconds = 0;
    int stableFrames = 0;
    bool stable = false;
    quint64 stableTriangles = 0;
    float stableError = 0;
    // Until the frame-rate loop keeps its error, drawing on.
    double loopSeconds = 0;
    bool loopSettled = false;
    // The settled loop.
    Rate rate;
    int streamingFrames = 0;
    float error = 0;
    quint64 triangles = 0;
};

TessaryFigures measureTessary(Frame &frame, const QString &path)
{
    TessaryFigures figures;
    TessaryModel3D model;
    if (!model.load(path))
        return figures;
    model.prepare(nullptr);
    tessary::Controller &controller = tessary::Controller::instance();
    const auto step = [&] {
        const double seconds = frame.draw(model);
        return std::pair<double, bool>(seconds, controller.streaming());
    };
    auto [first, streaming] = step();
    figures.firstFrame = first;
    figures.stableSeconds = first;
    figures.stableFrames = 1;
    while (streaming && figures.stableSeconds < settleLimit) {
        const auto [seconds, more] = step();
        figures.stableSeconds += seconds;
        ++figures.stableFrames;
        streaming = more;
    }
    figures.stable = !streaming;
    figures.stableTriangles = controller.renderer.primitives;
    figures.stableError = controller.error;
    // Drawn on, as while the user looks around: the loop trades detail for speed.
    int steady = 0;
    while (steady < steadyFrames && figures.loopSeconds < settleLimit) {
        const float before = controller.error;
        figures.loopSeconds += step().first;
        steady = controller.error == before ? steady + 1 : 0;
    }
    figures.loopSettled = steady == steadyFrames;
    figures.rate = measureRate([&] {
        const auto [seconds, more] = step();
        figures.streamingFrames += more ? 1 : 0;
        return seconds;
    });
    figures.error = controller.error;
    figures.triangles = controller.renderer.primitives;
    return figures;
}

struct PlyFigures {
    double load = 0;
    double firstFrame = 0;
    Rate rate;
};

PlyFigures measurePly(Frame &frame, const QString &path)
{
    PlyFigures figures;
    QElapsedTimer timer;
    timer.start();
    PolyModel3D model;
    if (!model.load(path))
        return figures;
    figures.load = double(timer.nsecsElapsed()) / 1e9;
    model.prepare(nullptr);
    figures.firstFrame = frame.draw(model);
    figures.rate = measureRate([&] { return frame.draw(model); });
    return figures;
}

}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: bench_frames [TRIANGLES [WIDTH [HEIGHT]]]\n");
        return 2;
    }
    Frame frame(options.width, options.height);
    if (!frame.create()) {
        std::fprintf(stderr, "no OpenGL context with a framebuffer object (run under a display)\n");
        return 1;
    }
    QTemporaryDir folder;
    const QString ply = folder.filePath("ripples.ply");
    const QString tessaryFile = folder.filePath("ripples.tessary");

    // Side of a grid of about the number of triangles asked for.
    const int side = int(std::lround(std::sqrt(double(options.triangles) / 2))) + 1;
    {
        const tessary::InputModel mesh = BumpyGrid::mesh(side);
        std::printf("model: %zu triangles, %zu vertices; frame %d x %d\n", mesh.faceCount(), mesh.positions.size(),
                    options.width, options.height);
        if (!tessary::writeInputModel(mesh, ply)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(ply));
            return 1;
        }
    }
    QElapsedTimer timer;
    timer.start();
    tessary::BuildSummary summary;
    if (!buildTessary(ply, tessaryFile, summary))
        return 1;
    std::printf("tessary build: %.1f s (%u nodes, %u patches, %.1f MB)\n", double(timer.elapsed()) / 1000,
                summary.nodes, summary.patches, double(summary.bytes) / 1e6);

    const TessaryFigures t = measureTessary(frame, tessaryFile);
    std::printf("tessary: first frame %.1f ms\n", t.firstFrame * 1000);
    std::printf("tessary: cut %s after %.2f s, %d frames (target error %.2f, %llu triangles drawn)\n",
                t.stable ? "stable" : "still streaming", t.stableSeconds, t.stableFrames, t.stableError,
                static_cast<unsigned long long>(t.stableTriangles));
    std::printf("tessary: drawing on, the frame-rate loop %s after %.2f s more\n",
                t.loopSettled ? "keeps its target error" : "still adapts", t.loopSeconds);
    std::printf("tessary: settled loop %.1f fps (%.1f ms a frame; %d of %d frames streaming), target error %.2f, "
                "%llu triangles drawn\n",
                t.rate.fps(), t.rate.seconds * 1000 / std::max(t.rate.frames, 1), t.streamingFrames, t.rate.frames,
                t.error, static_cast<unsigned long long>(t.triangles));

    const PlyFigures p = measurePly(frame, ply);
    std::printf("ply: load %.2f s, first frame %.1f ms, %.2f fps (%.1f ms a frame)\n", p.load, p.firstFrame * 1000,
                p.rate.fps(), p.rate.seconds * 1000 / std::max(p.rate.frames, 1));
    std::printf("ratio settled tessary fps / ply fps: %.1f\n", p.rate.fps() > 0 ? t.rate.fps() / p.rate.fps() : 0.0);
    return 0;
}
