// Navigation with ten thousand photographs: the neighbour table of the arrow
// keys (random cameras, and a survey line where the table never fills, its
// worst case), the hover pick of a GL view over a 100 x 100 grid of
// photographs, and the search for the photographs that see a point of a wall
// behind that grid, with its geometry alone. Prints the times against their
// targets (1 s, 15 ms and 50 ms). Run under a display (Xvfb).
#include "BenchSceneView.h"

#include <photos/collection/ImageCollectionRenderer.h>
#include <scene/PhotoNeighbours.h>
#include <scene/PhotoPointSearch.h>
#include <scene/scene_renderer.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

constexpr int photoCount = 10000;
constexpr int gridSide = 100;
constexpr double tableTargetSeconds = 1.0;
constexpr double pickTargetMs = 15.0;
constexpr double searchTargetMs = 50.0;
// The wall the search looks at, parallel to the frames and behind them, within
// twice the photographs' depth.
constexpr float wallZ = 1;

korm::Shotf cameraAt(float x, float y, float z, double yaw)
{
    korm::Shotf shot;
    shot.FocalMm = 35;
    shot.ViewportPx = korm::Point2i(640, 480);
    shot.PixelSizeMm = korm::Point2<float>(0.05f, 0.05f);
    shot.viewpoint = korm::Point3f(x, y, z);
    shot.rotation(0, 0) = float(std::cos(yaw));
    shot.rotation(0, 2) = float(-std::sin(yaw));
    shot.rotation(2, 0) = float(std::sin(yaw));
    shot.rotation(2, 2) = float(std::cos(yaw));
    return shot;
}

double tableSeconds(const QVector<korm::Shotf> &cameras, const std::vector<int> &sems)
{
    QElapsedTimer timer;
    timer.start();
    const std::vector<PhotoNeighbours::Record> table = PhotoNeighbours::build(cameras, sems);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return table.size() == std::size_t(cameras.size()) ? seconds : -1;
}

void benchTable()
{
    QRandomGenerator random(7);
    QVector<korm::Shotf> scattered, line;
    std::vector<int> sems(photoCount);
    std::iota(sems.begin(), sems.end(), 0);
    std::shuffle(sems.begin(), sems.end(), random);
    for (int i = 0; i < photoCount; ++i) {
        scattered << cameraAt(float(random.bounded(100.0)), float(random.bounded(10.0)), float(random.bounded(100.0)),
                              random.bounded(2 * M_PI));
        line << cameraAt(float(i), 0, 0, 0);
    }
    std::vector<int> lineSems(photoCount);
    std::iota(lineSems.begin(), lineSems.end(), 0);
    std::printf("neighbour table, %d photographs: scattered %.3f s, survey line %.3f s (target < %.1f s)\n",
                photoCount, tableSeconds(scattered, sems), tableSeconds(line, lineSems), tableTargetSeconds);
}

QByteArray camera(const char *element, float x, float y, float z)
{
    return benchCamera(element, x, y, z, QSize(640, 480), 0.05f);
}

// A grid of photographs looking along -z whose frames tile the plane z = 5
// (no picture files: the frames are all a pick needs), with `model` as its model.
QByteArray gridIndex(const QByteArray &model)
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<scene>\n <model filename=\"" + model + "\"/>\n <camera>\n  " +
                      camera("StartCam", 0, 0, 10) +
                      "\n </camera>\n <collection thumbnailBar=\"bottom\" shotColor=\"1 1 1\">\n";
    for (int i = 0; i < photoCount; ++i) {
        const QByteArray id = QByteArray::number(i);
        text += "  <shot id=\"" + id + "\" sem=\"" + id + "\" colormap=\"./p.jpg\" thumbnail=\"./t.jpg\" projectable=\"true\" depth=\"5\" longitude=\"E 8d 0m 0.0s\" latitude=\"N 39d 0m 0.0s\" altitude=\"1.0 m\""
                " time=\"2010:01:01 10:00:00\">" +
                camera("KormCamera", float(i % gridSide) * 0.5f, float(i / gridSide) * 0.5f, 10) + "</shot>\n";
    }
    return text + " </collection>\n</scene>\n";
}

// A square wall under the whole grid.
QByteArray wallPly()
{
    const QByteArray z = QByteArray::number(wallZ);
    return "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 2\nproperty list uchar int vertex_indices\nend_header\n"
           "-10 -10 " + z + "\n60 -10 " + z + "\n60 60 " + z + "\n-10 60 " + z + "\n3 0 1 2\n3 0 2 3\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Opens the grid in a 1024 x 768 view whose moves jump; false with a message.
bool openGrid(scene_renderer &renderer, BenchSceneView &view, const QString &index)
{
    if (!view.showAndWait())
        return false;
    QObject::connect(&renderer, &scene_renderer::error, [](const QString &title, const QString &message) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    });
    renderer.open(index);
    if (!renderer.photos().activeRenderer() || renderer.photos().activeRenderer()->photoCount() != photoCount) {
        std::fprintf(stderr, "the grid did not open\n");
        return false;
    }
    QKeyEvent jumps(QEvent::KeyRelease, Qt::Key_I, Qt::NoModifier);
    renderer.keyRelease(&jumps);
    view.grabFramebuffer();
    view.grabFramebuffer();
    return true;
}

void printTimes(const char *what, std::vector<double> times, double targetMs, const QByteArray &more)
{
    std::sort(times.begin(), times.end());
    std::printf("%s, %d photographs in a 1024 x 768 view: median %.2f ms, p95 %.2f ms, max %.2f ms (target < %.0f ms; "
                "%s)\n",
                what, photoCount, times[times.size() / 2], times[times.size() * 95 / 100], times.back(), targetMs,
                more.constData());
}

int benchPick()
{
    QTemporaryDir folder;
    const QString index = folder.filePath("grid.qdx");
    if (!folder.isValid() || !writeFile(index, gridIndex("multi_model")))
        return 1;
    scene_renderer renderer;
    BenchSceneView view(renderer, QSize(1024, 768));
    if (!openGrid(renderer, view, index))
        return 1;

    std::vector<double> times;
    QElapsedTimer timer;
    int hits = 0;
    for (int i = 0; i < 200; ++i) {
        const QPointF at(20 + (i * 37) % 980, 20 + (i * 53) % 720);
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        timer.restart();
        renderer.mouseMove(&move);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        hits += renderer.photos().activeRenderer()->highlighted() != -1 ? 1 : 0;
    }
    printTimes("hover pick", times, pickTargetMs,
               QByteArray::number(hits) + " of " + QByteArray::number(qsizetype(times.size())) +
                   " picks hit a photograph");
    return 0;
}

// The whole search as a Ctrl+click runs it: the depth read, the point, every
// camera tested and the matches ranked. Between searches a frame completes
// the jump to the best photograph.
int benchSearch()
{
    QTemporaryDir folder;
    const QString index = folder.filePath("wall.qdx");
    if (!folder.isValid() || !writeFile(folder.filePath("wall.ply"), wallPly()) ||
        !writeFile(index, gridIndex("./wall.ply")))
        return 1;
    scene_renderer renderer;
    BenchSceneView view(renderer, QSize(1024, 768));
    if (!openGrid(renderer, view, index))
        return 1;
    std::vector<double> times;
    QElapsedTimer timer;
    qint64 found = 0;
    for (int i = 0; i < 200; ++i) {
        timer.restart();
        found += qint64(renderer.findPhotos(20 + (i * 37) % 980, 20 + (i * 53) % 720).size());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        view.grabFramebuffer();
    }
    printTimes("point search", times, searchTargetMs,
               QByteArray::number(double(found) / double(times.size()), 'f', 0) + " photographs found on average");

    // The geometry alone, at the middle of the wall under the grid.
    const ImageCollectionRenderer &photos = *renderer.photos().activeRenderer();
    const PhotoPointSearch search({25, 25, wallZ}, {0, 0, 1}, {25, 25, 10});
    std::vector<double> geometry;
    std::size_t matches = 0;
    for (int i = 0; i < 50; ++i) {
        timer.restart();
        matches = search.find(photos.shots(), photos.projectionDepths()).size();
        geometry.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(geometry.begin(), geometry.end());
    std::printf("point search geometry alone, %d photographs: median %.3f ms (%zu match)\n", photoCount,
                geometry[geometry.size() / 2], matches);
    return 0;
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchTable();
    const int pick = benchPick();
    return pick != 0 ? pick : benchSearch();
}
