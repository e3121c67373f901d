// Multiresolution model figures.
//
// (a) Face reordering: a grid of 999,424 triangles cut into 122 patches of
//     65 x 65 vertices, each patch's triangles shuffled, reordered patch by
//     patch. Triangles per second against the 10 M/s target, beside a plain
//     memcpy of the same face bytes. Median of 15 passes.
// (b) One walk of a 100,000-node patch graph (a quadtree over a square with
//     errors halving at every level, seen obliquely from above) by
//     MetricTraversal with the default target error; its cut is about 2,000
//     nodes. Median time per walk against the 1 ms target, beside one pass of
//     the metric over every node, which is what the walk avoids.
// (c) Decoding compressed patches: a height field of 1,002,528 triangles built
//     into a compressed Tessary file by the builder's library, then every patch
//     stream decoded with decodePatch. Triangles per second against the 2 M/s
//     target and output MB/s, beside a plain memcpy of the same output bytes.
//     Median of 7 passes; the build time is printed once.
#include "ViewMatrices.h"

#include <FaceReordering.h>
#include <MetricTraversal.h>
#include <PatchDecoder.h>
#include <Tessary.h>
#include <TessaryBuilder.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds taken by work(), median of passes runs; before() is not timed.
template <class Before, class Work>
double medianSeconds(int passes, Before before, Work work)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int pass = 0; pass < passes; ++pass) {
        before();
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(times);
}

// The faces of a side x side vertex grid, shuffled.
std::vector<quint16> shuffledGridPatch(int side, std::mt19937 &random)
{
    std::vector<std::array<quint16, 3>> triangles;
    for (int row = 0; row + 1 < side; ++row)
        for (int column = 0; column + 1 < side; ++column) {
            const int v = row * side + column;
            triangles.push_back({quint16(v), quint16(v + 1), quint16(v + side)});
            triangles.push_back({quint16(v + 1), quint16(v + side + 1), quint16(v + side)});
        }
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<quint16> faces;
    for (const auto &t : triangles)
        faces.insert(faces.end(), t.begin(), t.end());
    return faces;
}

void faceReordering()
{
    constexpr int side = 65;
    constexpr int patchCount = 122;
    constexpr int patchTriangles = 2 * (side - 1) * (side - 1);
    constexpr int passes = 15;
    constexpr double target = 10e6;

    std::mt19937 random(3);
    std::vector<quint16> stored;
    for (int p = 0; p < patchCount; ++p) {
        const std::vector<quint16> patch = shuffledGridPatch(side, random);
        stored.insert(stored.end(), patch.begin(), patch.end());
    }
    const std::size_t bytes = stored.size() * sizeof(quint16);
    std::vector<quint16> faces(stored.size());

    const double copySeconds = medianSeconds(
        passes, [] {}, [&] { std::memcpy(faces.data(), stored.data(), bytes); });
    int refused = 0;
    const double reorderSeconds = medianSeconds(
        passes, [&] { std::memcpy(faces.data(), stored.data(), bytes); },
        [&] {
            for (int p = 0; p < patchCount; ++p)
                refused += !tessary::reorderFaces(faces.data() + std::size_t(p) * patchTriangles * 3, patchTriangles,
                                                  side * side, 24);
        });

    const double triangles = double(patchCount) * patchTriangles;
    const double rate = triangles / reorderSeconds;
    std::printf("face reordering, %.0f triangles in %d shuffled grid patches of %d, median of %d\n", triangles,
                patchCount, patchTriangles, passes);
    std::printf("  reorder  %8.3f ms  %6.1f M triangles/s  (%.2f x the 10 M/s target)%s\n", reorderSeconds * 1e3,
                rate / 1e6, rate / target, refused ? "  SOME PATCHES REFUSED" : "");
    std::printf("  memcpy   %8.3f ms  %6.1f M triangles/s  (reorder takes %.0f x the copy)\n", copySeconds * 1e3,
                triangles / copySeconds / 1e6, reorderSeconds / copySeconds);
}

// A quadtree over the square [0, 1024]^2 in breadth-first order, cut at
// nodeCount - 1 real nodes, plus the sink: node i has children 4i + 1 .. 4i + 4,
// or four references to the sink where those do not exist.
void buildQuadtree(tessary::Tessary &t, quint32 nodeCount)
{
    constexpr float size = 1024;
    const quint32 sink = nodeCount - 1;
    t.nodes.assign(nodeCount, tessary::Node());
    t.patches.clear();
    quint32 levelStart = 0, levelSize = 1;
    for (int depth = 0; levelStart < sink; ++depth) {
        const float cell = size / float(1 << depth);
        for (quint32 j = 0; j < levelSize && levelStart + j < sink; ++j) {
            // j is the cell's Morton code: x and y bits interleaved.
            quint32 x = 0, y = 0;
            for (int bit = 0; bit < depth; ++bit) {
                x |= ((j >> (2 * bit)) & 1u) << bit;
                y |= ((j >> (2 * bit + 1)) & 1u) << bit;
            }
            const quint32 n = levelStart + j;
            tessary::Node &node = t.nodes[n];
            node.center[0] = (float(x) + 0.5f) * cell;
            node.center[1] = (float(y) + 0.5f) * cell;
            node.center[2] = 0;
            node.radius = cell * 0.7072f;
            node.error = cell / 4;
            node.first = quint32(t.patches.size());
            for (quint32 c = 1; c <= 4; ++c) {
                const quint64 child = 4ull * n + c;
                t.patches.push_back({child < sink ? quint32(child) : sink, quint32(t.patches.size())});
            }
            node.last = quint32(t.patches.size());
        }
        levelStart += levelSize;
        levelSize *= 4;
    }
    t.state = tessary::Tessary::Ready;
}

// From above the near edge of the square, looking at its middle 45 degrees down.
void setObliqueView(tessary::FrustumMetric &metric)
{
    const ViewMatrices::Matrix projection = ViewMatrices::perspective(60, 1.5f, 1, 4000);
    const float eye[3] = {512, -300, 600};
    const float c = std::sqrt(0.5f);
    // Camera axes in model coordinates: x along x, up and back tilted by 45 degrees.
    const float right[3] = {1, 0, 0}, up[3] = {0, c, c}, back[3] = {0, -c, c};
    ViewMatrices::Matrix modelview = ViewMatrices::identity();
    for (int i = 0; i < 3; ++i) {
        modelview[4 * i + 0] = right[i];
        modelview[4 * i + 1] = up[i];
        modelview[4 * i + 2] = back[i];
    }
    for (int row = 0; row < 3; ++row) {
        const float *axis = row == 0 ? right : row == 1 ? up : back;
        modelview[12 + row] = -(axis[0] * eye[0] + axis[1] * eye[1] + axis[2] * eye[2]);
    }
    const int viewport[4] = {0, 0, 1200, 800};
    metric.getView(projection.data(), modelview.data(), viewport);
}

void metricWalk()
{
    constexpr quint32 nodeCount = 100000;
    constexpr int passes = 501;
    constexpr double target = 1e-3;

    tessary::Tessary t;
    buildQuadtree(t, nodeCount);
    tessary::MetricTraversal walk;
    setObliqueView(walk.metric);

    walk.traverse(&t); // the first walk sizes the bit sets and the heap
    const double walkSeconds = medianSeconds(
        passes, [] {}, [&] { walk.traverse(&t); });
    const auto visited = std::count(walk.visited.begin(), walk.visited.end(), true);
    const auto queued = std::count(walk.queued.begin(), walk.queued.end(), true);

    float sum = 0;
    const double scanSeconds = medianSeconds(
        passes, [] {},
        [&] {
            for (quint32 n = 0; n + 1 < nodeCount; ++n)
                sum += walk.priority(n);
        });

    std::printf("metric walk of a %u-node graph, target error %.1f, median of %d walks\n", nodeCount,
                double(walk.targetError), passes);
    std::printf("  walk           %8.3f ms  (%.2f of the 1 ms target)  %lld nodes expanded, %lld evaluated\n",
                walkSeconds * 1e3, walkSeconds / target, static_cast<long long>(visited),
                static_cast<long long>(queued));
    std::printf("  metric of all  %8.3f ms  (the walk takes %.2f of it; checksum %g)\n", scanSeconds * 1e3,
                walkSeconds / scanSeconds, double(sum));
}


// An n x n height field over the unit square, two triangles per square.
tessary::InputModel heightField(int n)
{
    tessary::InputModel model;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = float(i) / n, y = float(j) / n;
            model.positions.emplace_back(x, y, 0.1f * std::sin(6 * x) * std::cos(5 * y));
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const quint32 a = quint32(i * (n + 1) + j), b = a + 1, c = a + quint32(n) + 1, d = c + 1;
            model.faces.insert(model.faces.end(), {a, c, b, b, c, d});
        }
    return model;
}

void patchDecoding()
{
    constexpr int side = 708;
    constexpr int passes = 7;
    constexpr double target = 2e6;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("field.tessary"));
    tessary::InputModel model = heightField(side);
    tessary::BuildSummary summary;
    QString error;
    QElapsedTimer buildTimer;
    buildTimer.start();
    if (!tessary::buildTessary(model, path, {true, 8192}, summary, error)) {
        std::printf("patch decoding: the build failed: %s\n", qPrintable(error));
        return;
    }
    const double buildSeconds = double(buildTimer.nsecsElapsed()) / 1e9;
    const std::size_t triangles = model.faceCount();
    model = tessary::InputModel();

    tessary::Tessary file;
    QFile bytes(path);
    if (!file.open(path, true) || !bytes.open(QIODevice::ReadOnly)) {
        std::printf("patch decoding: the built file cannot be read\n");
        return;
    }
    const QByteArray all = bytes.readAll();
    std::vector<QByteArray> streams;
    for (const tessary::PatchEntry &e : file.entries)
        streams.push_back(all.mid(qsizetype(e.fileOffset()), qsizetype(e.size)));

    std::size_t outputBytes = 0, decodedTriangles = 0;
    int failed = 0;
    const double decodeSeconds = medianSeconds(
        passes, [&] { outputBytes = decodedTriangles = 0; },
        [&] {
            for (const QByteArray &stream : streams) {
                int size = 0;
                const std::unique_ptr<char[]> patch(tessary::decodePatch(
                    stream.constData(), int(stream.size()), file.vertexSignature(), file.faceSignature(), size));
                if (!patch) {
                    ++failed;
                    continue;
                }
                quint16 nface;
                std::memcpy(&nface, patch.get() + 2, 2);
                outputBytes += std::size_t(size);
                decodedTriangles += nface;
            }
        });
    std::vector<char> source(outputBytes, 1), copy(outputBytes);
    const double copySeconds = medianSeconds(
        passes, [] {}, [&] { std::memcpy(copy.data(), source.data(), outputBytes); });

    const double rate = double(decodedTriangles) / decodeSeconds;
    std::printf("patch decoding, %zu triangles built in %.2f s into %u patches (%lld bytes compressed), median of %d\n",
                triangles, buildSeconds, summary.patches, static_cast<long long>(summary.bytes), passes);
    std::printf("  decode   %8.3f ms  %6.2f M triangles/s  %7.1f MB/s out  (%.2f x the 2 M/s target; %zu triangles "
                "with the coarser levels)%s\n",
                decodeSeconds * 1e3, rate / 1e6, double(outputBytes) / decodeSeconds / 1e6, rate / target,
                decodedTriangles, failed ? "  SOME PATCHES FAILED" : "");
    std::printf("  memcpy   %8.3f ms  %7.1f MB/s  (decoding takes %.0f x the copy of its %.1f MB)\n", copySeconds * 1e3,
                double(outputBytes) / copySeconds / 1e6, decodeSeconds / copySeconds, double(outputBytes) / 1e6);
}
}

int main()
{
    faceReordering();
    metricWalk();
    patchDecoding();
    return 0;
}
