// Frame times of the viewer's GL view while 200 photographs stream through
// the photo caches, against the same view once nothing streams.
//
// A dataset is written to a temporary folder: one index with 200 shots in
// the bottom collection (a 20 x 10 grid of cameras looking along -z), each
// with its own 1600 x 1200 JPEG and 200 x 150 thumbnail, and a one-quad PLY
// model behind them. The budgets are large enough for every picture and
// thumbnail to be held in RAM and on the GPU at once.
// The dataset is opened in a shown GL widget painting as the viewer does
// (clear, camera, scene). The caches are paused while it opens, so that the
// memory figure after opening holds no pictures; then every photograph is
// made wanted and frames are painted at the viewer's pace for a still view
// (a few a second), each one a turn of the event loop and a repaint ending
// with glFinish, until every full picture is
// on the GPU and the caches have been idle at two checks 50 ms apart (or
// 120 s have passed). Then 100 frames of the same view with nothing
// streaming. Prints the frame times of both phases, the ratio of the
// streaming p95 to the idle p50 against its target of 1.5, and the resident
// memory before opening, after opening and after streaming.
// Run under a display (Xvfb).
#include "BenchSceneView.h"
#include "FrameTimes.h"
#include "ResidentMemory.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <photos/images/ImageToken.h>
#include <photos/cache/PCController.h>
#include <scene/FramePacer.h>
#include <scene/scene_renderer.h>
#include <shell/GlobalOptions.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>


namespace {

constexpr int photoCount = 200;
constexpr int gridColumns = 20;
constexpr QSize photoSize(1600, 1200);
constexpr QSize thumbnailSize(200, 150);
// Half of each goes to its cache: 2 GiB of pictures in RAM (200 x 7.7 MB
// decoded, plus thumbnails) and 2.5 GiB on the GPU (a third more with mipmaps).
constexpr int ramMegabytes = 4096;
constexpr int gpuMegabytes = 5120;
constexpr int viewWidth = 1024;
constexpr int viewHeight = 768;
constexpr qint64 streamingLimitMs = 120000;
constexpr qint64 idleCheckMs = 50;
constexpr int idleFrames = 100;
constexpr double targetRatio = 1.5;

QByteArray camera(const char *element, float x, float y, float z)
{
    return benchCamera(element, x, y, z, photoSize, 0.02f);
}

// Shot i on a grid of cameras at z = 10, a minute of a day apart.
QByteArray index()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<scene>\n <model filename=\"./model.ply\"/>\n <camera>\n  " +
                      camera("StartCam", 9.5f, 4.5f, 30) + "\n </camera>\n"
                      " <collection thumbnailBar=\"bottom\" shotColor=\"1 1 1\">\n";
    for (int i = 0; i < photoCount; ++i) {
        const QByteArray id = QByteArray::number(i);
        const QByteArray minute = QByteArray::number(i % 60).rightJustified(2, '0');
        const QByteArray hour = QByteArray::number(10 + i / 60);
        text += "  <shot id=\"" + id + "\" sem=\"" + id + "\" colormap=\"./p" + id + ".jpg\" thumbnail=\"./t" + id +
                ".jpg\" projectable=\"true\" depth=\"5\" longitude=\"E 8d 0m " + id +
                ".0s\" latitude=\"N 39d 0m 0.0s\" altitude=\"10.0 m\" time=\"2010:01:01 " + hour + ':' + minute +
                ":00\">\n   " + camera("KormCamera", float(i % gridColumns), float(i / gridColumns), 10) +
                "\n  </shot>\n";
    }
    return text + " </collection>\n</scene>\n";
}

// One grey quad behind the cameras.
QByteArray model()
{
    return "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
           "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 2\n"
           "property list uchar int vertex_indices\nend_header\n"
           "-10 -10 0 128 128 128\n30 -10 0 128 128 128\n30 20 0 128 128 128\n-10 20 0 128 128 128\n"
           "3 0 1 2\n3 0 2 3\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture of its own for every photograph: a gradient in its own hues under
// a few hundred shapes, so that it compresses and decodes like a photograph
// rather than a flat colour.
void paintPhoto(QImage &picture, int i)
{
    QRandomGenerator random(quint32(i + 1));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, picture.width(), picture.height());
    gradient.setColorAt(0, QColor::fromHsv((i * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 160, 90));
    painter.fillRect(picture.rect(), gradient);
    for (int shape = 0; shape < 300; ++shape) {
        painter.setPen(QPen(QColor::fromHsv(random.bounded(360), 180, random.bounded(256)), random.bounded(1, 6)));
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256), 160));
        const int x = random.bounded(picture.width());
        const int y = random.bounded(picture.height());
        painter.drawEllipse(x, y, random.bounded(10, 200), random.bounded(10, 200));
    }
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("Sans"), 120, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i));
}

// The pictures are painted into one buffer, reused: only the files remain.
bool writeDataset(const QTemporaryDir &folder)
{
    if (!writeFile(folder.filePath("model.ply"), model()) || !writeFile(folder.filePath("set.qdx"), index()))
        return false;
    QImage picture(photoSize, QImage::Format_RGB32);
    for (int i = 0; i < photoCount; ++i) {
        paintPhoto(picture, i);
        const QString name = QString::number(i) + ".jpg";
        if (!picture.save(folder.filePath("p" + name), "JPG", 90))
            return false;
        const QImage thumbnail = picture.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!thumbnail.save(folder.filePath("t" + name), "JPG", 90))
            return false;
    }
    return true;
}

// One turn of the GUI thread: the events that came in (the caches' texture
// announcements among them), then a frame, then the rest of the frame slot
// as the viewer's pacing of a still view leaves it to the loaders.
// Milliseconds of the frame.
double frame(BenchSceneView &view)
{
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::processEvents();
    view.repaint();
    const qint64 nanoseconds = timer.nsecsElapsed();
    const qint64 rest = FramePacer::arrivalIntervalMs - timer.elapsed();
    if (rest > 0)
        QThread::msleep(quint64(rest));
    return double(nanoseconds) / 1e6;
}

int onGpu(const ImageCollectionRenderer &photos, ImageToken *(ImageCollectionRenderer::*token)(int) const)
{
    int count = 0;
    for (int i = 0; i < photos.photoCount(); ++i)
        count += (photos.*token)(i)->isOnGpu() ? 1 : 0;
    return count;
}

struct Streaming {
    std::vector<double> frames;
    // Until every full picture was on the GPU; negative when that never happened.
    double allOnGpuSeconds = -1;
    double seconds = 0;
    bool settled = false;
    int images = 0;
    int thumbnails = 0;
};

Streaming stream(BenchSceneView &view, scene_renderer &renderer, const ImageCollectionRenderer &photos)
{
    Streaming result;
    result.frames.reserve(20000);
    PCController &caches = *renderer.photos().cacheController();
    QElapsedTimer clock;
    clock.start();
    caches.setImagesPriorities_A(std::vector<float>(photoCount, 1.0f));
    caches.setPaused(false);
    qint64 lastCheck = 0;
    int idleChecks = 0;
    while (clock.elapsed() < streamingLimitMs) {
        result.frames.push_back(frame(view));
        const bool allOnGpu = onGpu(photos, &ImageCollectionRenderer::imageToken) == photoCount;
        if (allOnGpu && result.allOnGpuSeconds < 0)
            result.allOnGpuSeconds = double(clock.nsecsElapsed()) / 1e9;
        if (clock.elapsed() - lastCheck >= idleCheckMs) {
            lastCheck = clock.elapsed();
            idleChecks = caches.isIdle() ? idleChecks + 1 : 0;
        }
        if (allOnGpu && idleChecks >= 2) {
            result.settled = true;
            break;
        }
    }
    result.seconds = double(clock.nsecsElapsed()) / 1e9;
    result.images = onGpu(photos, &ImageCollectionRenderer::imageToken);
    result.thumbnails = onGpu(photos, &ImageCollectionRenderer::thumbnailToken);
    return result;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    QElapsedTimer timer;
    timer.start();
    if (!folder.isValid() || !writeDataset(folder)) {
        std::fprintf(stderr, "cannot write the dataset\n");
        return 1;
    }
    std::printf("dataset: %d photographs of %d x %d (thumbnails %d x %d) written in %.1f s\n", photoCount,
                photoSize.width(), photoSize.height(), thumbnailSize.width(), thumbnailSize.height(),
                double(timer.elapsed()) / 1000);

    GlobalOptions::ramUsageMB = ramMegabytes;
    GlobalOptions::gpuUsageMB = gpuMegabytes;
    scene_renderer renderer;
    BenchSceneView view(renderer, QSize(viewWidth, viewHeight));
    if (!view.showAndWait())
        return 1;

    // Paused as soon as they exist, before the load hands them any photograph.
    const QMetaObject::Connection pause =
        QObject::connect(&renderer, &scene_renderer::set_progress_bar, &renderer, [&renderer] {
        if (renderer.photos().cacheController())
            renderer.photos().cacheController()->setPaused(true);
    });
    const qint64 beforeOpen = residentBytes();
    renderer.open(folder.filePath("set.qdx"));
    QObject::disconnect(pause);
    const ImageCollectionRenderer *photos = renderer.photos().activeRenderer();
    if (!renderer.photos().cacheController() || !photos || photos->photoCount() != photoCount) {
        std::fprintf(stderr, "the dataset did not open with its %d photographs\n", photoCount);
        return 1;
    }
    const qint64 afterOpen = residentBytes();

    Streaming streaming = stream(view, renderer, *photos);
    const qint64 afterStreaming = residentBytes();

    std::vector<double> idle;
    idle.reserve(idleFrames);
    for (int i = 0; i < idleFrames; ++i)
        idle.push_back(frame(view));

    std::vector<double> &busy = streaming.frames;
    std::sort(busy.begin(), busy.end());
    std::sort(idle.begin(), idle.end());
    const double idleMedian = quantile(idle, 0.5);
    const double busyP95 = quantile(busy, 0.95);

    std::printf("view %d x %d; budgets %d MB RAM, %d MB GPU (half of each per cache)\n", viewWidth, viewHeight,
                ramMegabytes, gpuMegabytes);
    std::printf("loaded: %d of %d full pictures, %d thumbnails on the GPU\n", streaming.images, photoCount,
                streaming.thumbnails);
    if (streaming.allOnGpuSeconds >= 0)
        std::printf("time to load all: %.2f s (caches %s after %.2f s)\n", streaming.allOnGpuSeconds,
                    streaming.settled ? "idle" : "still busy", streaming.seconds);
    else
        std::printf("time to load all: not within %.0f s\n", double(streamingLimitMs) / 1000);
    std::printf("streaming: %zu frames, p50 %.1f ms, p95 %.1f ms, max %.1f ms\n", busy.size(), quantile(busy, 0.5),
                busyP95, busy.empty() ? 0.0 : busy.back());
    std::printf("idle: %zu frames, p50 %.1f ms, p95 %.1f ms\n", idle.size(), idleMedian, quantile(idle, 0.95));
    std::printf("ratio p95 streaming / p50 idle: %.2f (target <= %.1f)\n", idleMedian > 0 ? busyP95 / idleMedian : 0.0,
                targetRatio);
    std::printf("resident memory: before open %.1f MB, after open %.1f MB, after streaming %.1f MB\n",
                megabytes(beforeOpen), megabytes(afterOpen), megabytes(afterStreaming));
    // The model, the time filter and the rest of a load count here as well.
    std::printf("resident bytes per photograph without pictures (the load's fixed cost included): %.0f\n",
                double(afterOpen - beforeOpen) / photoCount);
    return 0;
}
