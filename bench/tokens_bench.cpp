// Photo token figures, on a 12-megapixel JPEG (4000 x 3000, quality 90) drawn
// here with a photo-like mix of smooth shading, texture and grain.
//
// (a) RAM load of the full image (JPG::loadRam, what the token's RAM load
//     runs: read the file, decode it into the upload's layout) against djpeg decoding the same file to
//     /dev/null, one thread each. djpeg runs as a process: its CPU time (user
//     + system, from wait4) less that of a djpeg run on an 8 x 8 JPEG (start-up
//     and library loading) is its decode; ours is the thread's CPU time. Best
//     of a few runs each; the wall times are printed too.
// (b) The thumbnail token (level 4) of the same photo: its budget in bytes
//     (with the mipmaps the upload generates) and its decode time against (a).
// (c) For reference, Qt's own decoding of the same bytes (QImage::loadFromData).
#include <photos/images/JPG.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int repetitions = 7;

struct Times {
    double cpu = std::numeric_limits<double>::max(); // seconds
    double wall = std::numeric_limits<double>::max();
    void keepBest(double c, double w)
    {
        cpu = std::min(cpu, c);
        wall = std::min(wall, w);
    }
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// A deterministic picture with the statistics of a photograph: broad shading,
// edges and texture at several scales, and sensor grain.
QImage photoLikePicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    quint32 grain = 12345;
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const double v = double(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double shade = 0.5 + 0.3 * std::sin(6.0 * u + 2.0 * v) * std::cos(4.0 * v - u);
            const double texture = 0.08 * std::sin(0.21 * x + 0.13 * y) * std::sin(0.05 * x - 0.17 * y);
            const double edge = ((x / 173 + y / 131) % 3 == 0) ? 0.12 : 0.0;
            grain = grain * 1664525u + 1013904223u;
            const int noise = int(grain >> 28) - 8;
            const int base = int(255 * std::clamp(shade + texture + edge, 0.0, 1.0));
            row[x] = qRgb(std::clamp(base + noise, 0, 255), std::clamp(base * 7 / 8 + 20 + noise, 0, 255),
                          std::clamp(base * 3 / 4 + 30 - noise, 0, 255));
        }
    }
    return picture;
}

// CPU and wall seconds of one djpeg run decoding path to /dev/null; negative
// CPU when it could not run.
std::pair<double, double> runDjpeg(const QByteArray &path)
{
    const char *argv[] = {"djpeg", "-outfile", "/dev/null", path.constData(), nullptr};
    QElapsedTimer wall;
    wall.start();
    pid_t child = 0;
    if (posix_spawnp(&child, "djpeg", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        return {-1, 0};
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), double(wall.nsecsElapsed()) * 1e-9};
}

bool timeDjpeg(const QByteArray &path, Times &times)
{
    for (int i = 0; i < repetitions; ++i) {
        const auto [cpu, wall] = runDjpeg(path);
        if (cpu < 0)
            return false;
        times.keepBest(cpu, wall);
    }
    return true;
}

bool timeInProcess(const std::function<bool()> &work, Times &times)
{
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuSeconds();
        if (!work())
            return false;
        times.keepBest(threadCpuSeconds() - cpu, double(wall.nsecsElapsed()) * 1e-9);
    }
    return true;
}

bool timeLoad(JPG &jpg, int level, Times &times)
{
    return timeInProcess(
        [&] {
            const bool loaded = jpg.loadRam(level);
            jpg.dropRam(level);
            return loaded;
        },
        times);
}

void print(const char *what, const Times &times)
{
    std::printf("%-44s cpu %7.1f ms   wall %7.1f ms\n", what, times.cpu * 1e3, times.wall * 1e3);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString photo = folder.filePath(QStringLiteral("photo.jpg"));
    const QString tiny = folder.filePath(QStringLiteral("tiny.jpg"));
    if (!photoLikePicture(4000, 3000).save(photo, "JPG", 90) || !photoLikePicture(8, 8).save(tiny, "JPG", 90)) {
        std::printf("cannot write the test JPEGs\n");
        return 1;
    }
    QFile file(photo);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    std::printf("photo: 4000 x 3000, quality 90, %.2f MB; best of %d runs each\n", bytes.size() / 1048576.0,
                repetitions);

    Times djpeg, startup, full, thumbnail, qt;
    if (!timeDjpeg(QFile::encodeName(photo), djpeg) || !timeDjpeg(QFile::encodeName(tiny), startup)) {
        std::printf("djpeg did not run (is libjpeg-turbo-progs installed?)\n");
        return 1;
    }
    constexpr int thumbnailLevel = 4;
    JPG jpg(photo);
    QImage reference;
    if (!timeLoad(jpg, 0, full) || !timeLoad(jpg, thumbnailLevel, thumbnail)
        || !timeInProcess([&] { return reference.loadFromData(bytes); }, qt)) {
        std::printf("the photo did not decode\n");
        return 1;
    }
    const double djpegDecode = djpeg.cpu - startup.cpu;
    print("djpeg to /dev/null", djpeg);
    print("djpeg on an 8 x 8 JPEG (start-up)", startup);
    print("(a) JPG::loadRam, full image", full);
    print("(b) JPG::loadRam, thumbnail", thumbnail);
    print("(c) QImage::loadFromData", qt);
    std::printf("(a) ratio to djpeg's decode (cpu %.1f ms): %.2f (target <= 1.25); wall, start-up included: %.2f\n",
                djpegDecode * 1e3, full.cpu / djpegDecode, full.wall / djpeg.wall);
    std::printf("(c) ratio of Qt's decoding to djpeg's decode: %.2f\n", qt.cpu / djpegDecode);

    const int width = jpg.width(thumbnailLevel), height = jpg.height(thumbnailLevel);
    std::printf("(b) thumbnail %d x %d, budget %lld bytes with generated mipmaps (target < 300 KB = %d)\n", width,
                height, static_cast<long long>(textureBytes(width, height, true)), 300 * 1024);
    std::printf("(b) full image budget for comparison: %lld bytes with mipmaps\n",
                static_cast<long long>(textureBytes(4000, 3000, true)));
    std::printf("(b) thumbnail decode time / full decode time: %.2f (full / thumbnail: %.2f)\n",
                thumbnail.cpu / full.cpu, full.cpu / thumbnail.cpu);
    return 0;
}
