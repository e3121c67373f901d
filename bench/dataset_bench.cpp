// The whole viewer on datasets of many photographs, driven as a host drives
// it: the main window gets "LOAD <index>" and is left to run its own event
// loop, GL view, bars, minimap and photo caches, with the budgets the
// settings give by default.
//
// bench_dataset [N ...] [--load-only N ...]
// Each N runs in a process of its own (so that memory figures start from the
// same empty viewer): a dataset of N photographs is written by the sample
// tool into a temporary folder, and the run prints its figures; the parent
// prints them as one table with the growth from the first N to the second.
// A load-only N stops after the first frame.
//
// A frame's time runs from the window's update request to the view's swap:
// painting, composing and the driver's work of that frame.
// Run under a display (Xvfb).
#include "FrameTimes.h"
#include "ResidentMemory.h"

#include <PhotoSetGenerator.h>

#include <dataset/MFileSource.h>
#include <dataset/lumifoldIndexRead.h>
#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/cache/PCController.h>
#include <photos/bars/ThumbnailBar.h>
#include <scene/GLWidget.h>
#include <scene/SceneSurfaceFormat.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>
#include <shell/MainWindow.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

constexpr quint64 seed = 20250602;
constexpr int ramMegabytes = 1024;
constexpr int gpuMegabytes = 256;
constexpr QSize windowSize(1200, 900);
// A view is at rest once it has drawn nothing for this long and its caches are idle.
constexpr qint64 restMs = 500;
constexpr qint64 phaseLimitMs = 120000;
constexpr int settledFrames = 30;
constexpr int scrollPositions = 100;
constexpr int cpuWindowMs = 5000;

// Times every frame of the main window's view.
class FrameClock : public QObject {
public:
    FrameClock(QWidget *window, QOpenGLWidget *view)
    {
        window->installEventFilter(this);
        connect(view, &QOpenGLWidget::frameSwapped, this, [this] {
            if (started)
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
            started = false;
            ++swaps;
            sinceSwap.start();
        });
        sinceSwap.start();
    }

    // Milliseconds of each frame since the last call.
    std::vector<double> take() { return std::exchange(times, {}); }
    int swaps = 0;
    QElapsedTimer sinceSwap;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            timer.start();
            started = true;
        }
        return false;
    }

private:
    QElapsedTimer timer;
    bool started = false;
    std::vector<double> times;
};

// Runs the event loop for `ms`, sleeping while nothing happens.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds, looking every few milliseconds;
// false when `limitMs` passed first.
bool runUntil(const std::function<bool()> &done, qint64 limitMs)
{
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        runFor(2);
    }
    return true;
}

// Whether every thumbnail the bars draw shows its photograph's own picture.
bool thumbnailsShown(const scene_renderer &scene)
{
    for (int b = 0; b < 2; ++b)
        if (const ThumbnailBar *bar = scene.photos().bars().bar(b); bar && !bar->showsAllDrawnPictures())
            return false;
    return true;
}

// Frames drawn nothing for a while and nothing left to load.
bool atRest(FrameClock &clock, PCController *caches)
{
    return clock.sinceSwap.elapsed() >= restMs && (!caches || caches->isIdle());
}

// After `action`, its frames until the view is at rest again. The view asks
// for its frames once it has drawn the first, as after the user's input.
std::vector<double> framesOf(FrameClock &clock, QWidget *view, PCController *caches,
                             const std::function<void()> &action)
{
    clock.take();
    const int swaps = clock.swaps;
    action();
    view->update();
    runUntil([&] { return clock.swaps > swaps; }, 10000);
    runUntil([&] { return atRest(clock, caches); }, phaseLimitMs);
    return clock.take();
}

void printFrames(const char *name, const std::vector<double> &times)
{
    std::printf("%s_frames %zu\n%s_p50_ms %.2f\n%s_p95_ms %.2f\n%s_max_ms %.2f\n", name, times.size(), name,
                quantile(times, 0.5), name, quantile(times, 0.95), name, quantile(times, 1.0));
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// One dataset of `count` photographs; figures as "name value" lines.
int runOne(int count, bool loadOnly)
{
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!folder.isValid() || !PhotoSetGenerator(seed, count).run(folder.path(), error)) {
        std::fprintf(stderr, "cannot write the dataset: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("written_s %.1f\n", double(timer.elapsed()) / 1000);
    const QString index = folder.filePath(QStringLiteral("sample.qdx"));

    {
        MFileSource file(index);
        int size = 0;
        char *bytes = file.loadAll(size);
        lumifoldIndexRead reader;
        timer.start();
        if (!reader.readIndex(bytes, size, index))
            return 1;
        std::printf("index_read_ms %.1f\n", double(timer.nsecsElapsed()) / 1e6);
    }

    QSurfaceFormat::setDefaultFormat(sceneSurfaceFormat());
    GlobalOptions::ramUsageMB = ramMegabytes;
    GlobalOptions::gpuUsageMB = gpuMegabytes;
    static char program[] = "viewer";
    static char *arguments[] = {program, nullptr};
    MainWindow window(1, arguments);
    window.resize(windowSize);
    window.show();
    GLWidget *view = window.view();
    if (!runUntil([view] { return view->isValid(); }, 10000)) {
        std::fprintf(stderr, "no GL view (run under a display)\n");
        return 1;
    }
    scene_renderer &scene = scene_renderer::instance();
    FrameClock clock(&window, view);
    runUntil([&] { return clock.sinceSwap.elapsed() >= restMs; }, 10000);
    const qint64 empty = residentBytes();

    bool loaded = false;
    int swapsAtLoad = 0;
    QObject::connect(&scene, &scene_renderer::loaded, [&] {
        loaded = true;
        swapsAtLoad = clock.swaps;
    });
    QElapsedTimer sinceLoad;
    sinceLoad.start();
    window.read_message(QStringLiteral("LOAD ") + index);
    if (!runUntil([&] { return loaded && clock.swaps > swapsAtLoad; }, phaseLimitMs)) {
        std::fprintf(stderr, "no first frame\n");
        return 1;
    }
    std::printf("first_frame_ms %.1f\n", double(sinceLoad.nsecsElapsed()) / 1e6);
    clock.take();
    const bool allThumbnails = runUntil([&] { return thumbnailsShown(scene); }, phaseLimitMs);
    std::printf("thumbnails_ms %.1f\n", allThumbnails ? double(sinceLoad.nsecsElapsed()) / 1e6 : -1.0);
    const qint64 afterLoad = residentBytes();
    std::printf("rss_load_mb %.1f\n", megabytes(afterLoad - empty));
    if (loadOnly)
        return 0;

    PCController *caches = scene.photos().cacheController();
    runUntil([&] { return atRest(clock, caches); }, phaseLimitMs);
    printFrames("streaming", clock.take());
    const qint64 afterStreaming = residentBytes();
    const qint64 cached = qint64(caches->ramUsed() + caches->gpuUsed());
    const qint64 budgets = qint64(caches->ramCapacity() + caches->gpuCapacity());
    std::printf("rss_streamed_mb %.1f\ncached_mb %.1f\nbudgets_mb %.1f\nbeyond_budgets_per_photo_b %.0f\n",
                megabytes(afterStreaming - empty), megabytes(cached), megabytes(budgets),
                double(afterStreaming - empty - budgets) / count);

    for (int i = 0; i < settledFrames; ++i) {
        const int swaps = clock.swaps;
        view->update();
        runUntil([&] { return clock.swaps > swaps; }, 10000);
    }
    printFrames("settled", clock.take());

    printFrames("scrolling", framesOf(clock, view, caches, [&scene] {
        if (ThumbnailBar *bar = scene.photos().bars().bar(0))
            bar->shiftCurrent(scrollPositions);
    }));
    // Across the dataset: the photograph half the collection away.
    printFrames("gliding", framesOf(clock, view, caches, [&scene] {
        if (const ImageCollectionRenderer *photos = scene.photos().activeRenderer())
            scene.go_to_id((photos->current() + photos->photoCount() / 2) % photos->photoCount());
    }));

    const double cpu = cpuSeconds();
    const int swaps = clock.swaps;
    runFor(cpuWindowMs);
    std::printf("settled_cpu_s %.3f\nsettled_swaps %d\n", cpuSeconds() - cpu, clock.swaps - swaps);
    return 0;
}

struct Figure {
    const char *key;
    const char *label;
};

// The rows of the table, in order.
const Figure figures[] = {
    {"index_read_ms", "index read (ms)"},
    {"first_frame_ms", "LOAD to first frame (ms)"},
    {"thumbnails_ms", "LOAD to every visible thumbnail (ms)"},
    {"streaming_p50_ms", "streaming frame p50 (ms)"},
    {"streaming_p95_ms", "streaming frame p95 (ms)"},
    {"streaming_max_ms", "streaming frame max (ms)"},
    {"settled_p50_ms", "settled frame p50 (ms)"},
    {"scrolling_p50_ms", "bar scroll frame p50 (ms)"},
    {"scrolling_p95_ms", "bar scroll frame p95 (ms)"},
    {"scrolling_max_ms", "bar scroll frame max (ms)"},
    {"gliding_p50_ms", "glide frame p50 (ms)"},
    {"gliding_p95_ms", "glide frame p95 (ms)"},
    {"gliding_max_ms", "glide frame max (ms)"},
    {"rss_load_mb", "resident after load (MB)"},
    {"rss_streamed_mb", "resident after streaming (MB)"},
    {"cached_mb", "held by the photo caches (MB)"},
    {"budgets_mb", "the caches' two budgets (MB)"},
    {"beyond_budgets_per_photo_b", "resident beyond the budgets per photo (B)"},
    {"settled_cpu_s", "settled CPU over 5 s (s)"},
    {"settled_swaps", "settled frames over 5 s"},
};

using Figures = QMap<QString, double>;

Figures runChild(const QString &program, int count, bool loadOnly)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--one"), QString::number(count)};
    if (loadOnly)
        arguments << QStringLiteral("--load-only");
    child.start(program, arguments);
    child.waitForFinished(-1);
    Figures result;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            result.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    if (child.exitCode() != 0)
        std::fprintf(stderr, "the run with %d photographs failed\n", count);
    return result;
}

void printTable(const std::vector<int> &counts, const std::vector<Figures> &runs)
{
    std::printf("%-42s", "figure");
    for (int n : counts)
        std::printf(" %12d", n);
    if (counts.size() >= 2)
        std::printf(" %10s", "growth");
    std::printf("\n");
    for (const Figure &f : figures) {
        std::printf("%-42s", f.label);
        for (const Figures &run : runs) {
            if (run.contains(QLatin1String(f.key)))
                std::printf(" %12.2f", run.value(QLatin1String(f.key)));
            else
                std::printf(" %12s", "-");
        }
        const QString key = QLatin1String(f.key);
        if (runs.size() >= 2 && runs[0].contains(key) && runs[1].contains(key) && runs[0].value(key) > 0)
            std::printf(" %9.2fx", runs[1].value(key) / runs[0].value(key));
        std::printf("\n");
    }
    // The goal: resident memory within the two budgets plus 2 KB per photograph.
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].contains(QStringLiteral("beyond_budgets_per_photo_b")))
            std::printf("%d photographs: %s the budgets plus 2 KB per photograph\n", counts[i],
                        runs[i].value(QStringLiteral("beyond_budgets_per_photo_b")) <= 2048 ? "within" : "beyond");
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("--one"))
        return runOne(arguments[1].toInt(), arguments.contains(QStringLiteral("--load-only")));

    std::vector<int> counts;
    std::vector<bool> loadOnly;
    bool only = false;
    for (const QString &a : arguments) {
        bool number = false;
        const int n = a.toInt(&number);
        if (a == QLatin1String("--load-only"))
            only = true;
        else if (number && n >= PhotoSetGenerator::fewestPhotos && n <= PhotoSetGenerator::mostPhotos) {
            counts.push_back(n);
            loadOnly.push_back(only);
        } else {
            std::fprintf(stderr, "usage: bench_dataset [N ...] [--load-only N ...]\n");
            return 2;
        }
    }
    if (counts.empty()) {
        counts = {1000, 10000, 100000};
        loadOnly = {false, false, true};
    }
    std::vector<Figures> runs;
    for (std::size_t i = 0; i < counts.size(); ++i)
        runs.push_back(runChild(app.applicationFilePath(), counts[i], loadOnly[i]));
    std::printf("window %d x %d; budgets %d MB RAM, %d MB GPU (half of each per cache)\n", windowSize.width(),
                windowSize.height(), ramMegabytes, gpuMegabytes);
    printTable(counts, runs);
    return 0;
}
