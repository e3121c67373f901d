// dataset-build against its references, measured side by side in one run on
// the same photographs and the same cores.
//
// 64 photographs of 2400 x 1800 (textured, so that decoding costs what it
// costs on real ones), once with a centred pinhole camera (used as they are:
// thumbnails only) and once with an OPENCV camera (undistorted copies).
// References: `djpeg -scale 1/8` of every file, and a full `djpeg | cjpeg` of
// every file, each run with as many processes at once as there are cores.
// Goals: thumbnails >= 0.8 x the scaled-decode rate; a second run over the
// same inputs <= 5 % of the first. The second run is mostly the program's
// start (loading its libraries), so it is shown beside `dataset-build --help`.
//
// Every figure is the median of three runs after one untimed run, so that all
// sides find their files in the page cache.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

constexpr int photoCount = 64;
constexpr int width = 2400, height = 1800;

double medianSeconds(const std::function<void()> &prepare, const std::function<void()> &work)
{
    prepare();
    work();
    std::vector<double> seconds;
    for (int i = 0; i < 3; ++i) {
        prepare();
        QElapsedTimer clock;
        clock.start();
        work();
        seconds.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[1];
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A textured picture: smooth gradients with fine noise, different for every photograph.
QImage picture(int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int n = int(state >> 27);
            row[x] = qRgb((x / 9 + seed * 13 + n) & 255, (y / 7 + n) & 255, ((x + y) / 11 + 3 * n) & 255);
        }
    }
    return image;
}

// A text sparse model of photoCount cameras in a row, all of one camera.
void writeModel(const QString &folder, const QString &camera)
{
    QDir().mkpath(folder);
    QFile cameras(folder + QStringLiteral("/cameras.txt"));
    cameras.open(QIODevice::WriteOnly);
    QTextStream(&cameras) << "1 " << camera << '\n';
    QFile images(folder + QStringLiteral("/images.txt"));
    images.open(QIODevice::WriteOnly);
    QTextStream m(&images);
    for (int i = 0; i < photoCount; ++i)
        m << i + 1 << " 1 0 0 0 " << -i << " 0 0 1 photo_" << i << ".jpg\n" << 100 << ' ' << 100 << ' ' << i % 50 << '\n';
    QFile points(folder + QStringLiteral("/points3D.txt"));
    points.open(QIODevice::WriteOnly);
    QTextStream p(&points);
    for (int i = 0; i < 2000; ++i)
        p << i << ' ' << i % 40 << ' ' << (i / 40) % 10 << ' ' << 5 + i % 7 << " 120 130 140 0.5\n";
}

// Every file through a command line, as many at once as there are cores.
void eachFile(const QStringList &files, int cores, const QString &shellCommand)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("-c"),
                          QStringLiteral("printf '%s\\n' \"$@\" | xargs -P %1 -I{} sh -c '%2'").arg(cores).arg(shellCommand),
                          QStringLiteral("bash")};
    process.start(QStringLiteral("bash"), arguments + files);
    process.waitForFinished(-1);
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/dataset-build/dataset-build");
    if (!QFile::exists(program)) {
        std::fprintf(stderr, "bench_dataset_build: %s not built\n", qPrintable(program));
        return 1;
    }
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    QTemporaryDir dir;
    const QString images = dir.filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    QStringList files;
    for (int i = 0; i < photoCount; ++i) {
        files << images + QStringLiteral("/photo_%1.jpg").arg(i);
        picture(i).save(files.back(), "JPEG", 90);
    }
    const double f = 0.9 * width;
    writeModel(dir.filePath(QStringLiteral("pinhole")),
               QStringLiteral("SIMPLE_PINHOLE %1 %2 %3 %4 %5").arg(width).arg(height).arg(f).arg(width / 2).arg(height / 2));
    writeModel(dir.filePath(QStringLiteral("opencv")),
               QStringLiteral("OPENCV %1 %2 %3 %3 %4 %5 -0.1 0.02 0.001 -0.001").arg(width).arg(height).arg(f).arg(width / 2 + 3).arg(height / 2 - 2));
    const QString out = dir.filePath(QStringLiteral("out"));
    const auto clean = [&] { QDir(out).removeRecursively(); };
    const auto build = [&](const QString &model) {
        if (!run(program, {dir.filePath(model), out, QStringLiteral("--images"), images}))
            std::fprintf(stderr, "bench_dataset_build: the build of %s failed\n", qPrintable(model));
    };

    const double thumbnails = medianSeconds(clean, [&] { build(QStringLiteral("pinhole")); });
    const double secondRun = medianSeconds([] {}, [&] { build(QStringLiteral("pinhole")); });
    const double undistorted = medianSeconds(clean, [&] { build(QStringLiteral("opencv")); });
    const double start = medianSeconds([] {}, [&] { run(program, {QStringLiteral("--help")}); });
    const double scaled = medianSeconds([] {}, [&] { eachFile(files, cores, QStringLiteral("djpeg -scale 1/8 {} > /dev/null")); });
    const double full = medianSeconds([] {}, [&] { eachFile(files, cores, QStringLiteral("djpeg {} | cjpeg -quality 92 > /dev/null")); });

    const auto rate = [](double seconds) { return photoCount / seconds; };
    std::printf("dataset-build on %d photographs of %d x %d, %d cores (medians of 3 runs)\n", photoCount, width, height, cores);
    std::printf("%-44s %10s %12s\n", "", "seconds", "photos/s");
    std::printf("%-44s %10.3f %12.1f\n", "dataset-build, thumbnails only (pinhole)", thumbnails, rate(thumbnails));
    std::printf("%-44s %10.3f %12.1f\n", "dataset-build, undistorted copies (OPENCV)", undistorted, rate(undistorted));
    std::printf("%-44s %10.3f %12.1f\n", "dataset-build, second run (pinhole)", secondRun, rate(secondRun));
    std::printf("%-44s %10.3f\n", "dataset-build --help (the program's start)", start);
    std::printf("%-44s %10.3f %12.1f\n", "djpeg -scale 1/8", scaled, rate(scaled));
    std::printf("%-44s %10.3f %12.1f\n", "djpeg | cjpeg", full, rate(full));
    std::printf("thumbnails / scaled decode: %.2f (goal >= 0.80)\n", rate(thumbnails) / rate(scaled));
    std::printf("undistorted / full decode and encode: %.2f\n", rate(undistorted) / rate(full));
    std::printf("second run / first run: %.1f %% (goal <= 5 %%)\n", 100 * secondRun / thumbnails);
    return 0;
}
