// The photo cache controller on a large dataset of 10,000 photos (two JPEG
// tokens each, with paths as long as a dataset's usual ones).
//
// (a) One priority update, as a thumbnail bar sends one at every step of its
//     animation: the visibility of every photo is handed over and the
//     controller writes the next priority of all 20,000 tokens and hands them
//     to the chain. Median and best of many runs, against the 2 ms target.
// (b) Heap bytes per photo of its two tokens and of the controller's
//     bookkeeping (token lists, base priorities, the chain's queue), against
//     the 2 KB that a photo may take in all (camera and texts included).
// The workers are paused, so that nothing loads meanwhile.
#include <photos/images/ImageToken.h>
#include <photos/cache/PCController.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <malloc.h>

namespace {

constexpr int photoCount = 10000;
constexpr int updates = 300;
constexpr double targetMs = 2.0;
constexpr double targetBytesPerPhoto = 2048;

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

QString photoPath(int i, const char *kind)
{
    return QStringLiteral("http://photos.example.org/datasets/harbour-survey/%1/IMG_%2.jpg")
        .arg(QLatin1String(kind))
        .arg(i, 5, 10, QLatin1Char('0'));
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    PCController controller;
    controller.init(256, 256, nullptr);
    controller.setPaused(true);

    const size_t before = heapInUse();
    std::vector<std::unique_ptr<ImageToken>> tokens;
    tokens.reserve(2 * photoCount);
    for (int i = 0; i < photoCount; ++i) {
        tokens.push_back(std::make_unique<ImageToken>(photoPath(i, "thumbnails"), 4));
        tokens.push_back(std::make_unique<ImageToken>(photoPath(i, "images"), 0));
        controller.addPhoto(tokens[tokens.size() - 2].get(), tokens.back().get());
    }
    controller.forceVisibleHiRes_A(0); // queues every token
    const double bytesPerPhoto = double(heapInUse() - before) / photoCount;

    std::vector<float> visibility(photoCount);
    std::vector<double> times;
    times.reserve(updates);
    for (int run = 0; run < updates; ++run) {
        for (int i = 0; i < photoCount; ++i)
            visibility[size_t(i)] = float((i + run) % 100) / 100.0f;
        QElapsedTimer timer;
        timer.start();
        controller.setImagesPriorities_A(visibility);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];

    std::printf("photo cache controller, %d photos (%d tokens)\n", photoCount, 2 * photoCount);
    std::printf("(a) priority update: median %.3f ms, best %.3f ms; target %.1f ms, ratio %.3f\n", median, times.front(),
                targetMs, median / targetMs);
    std::printf("(b) heap per photo (2 tokens + bookkeeping): %.0f bytes; target %.0f bytes for everything, ratio %.3f\n",
                bytesPerPhoto, targetBytesPerPhoto, bytesPerPhoto / targetBytesPerPhoto);
    controller.stopAndFlush();
    return 0;
}
