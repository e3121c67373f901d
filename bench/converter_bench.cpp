// The converter against its references, measured side by side in one run.
//
// Photo sizes: 100 cameras whose photographs are 4000 x 3000 JPEGs. Reading the
// NVM file (image sizes from the headers, a tiny cloud written) against fully
// decoding the same 100 files. Target: decoding / reading >= 100.
//
// Point cloud: 200,000 points of 4 measurements each (800,000 vertices). Reading
// the NVM file and writing its PLY against one buffered write of as many bytes
// as the PLY holds. Target: reading and writing / plain write <= 3.
//
// Every figure is the median of several repetitions, taken after one untimed
// run so that both sides start with the page cache and their files in place.
// The argument "points" or "photos" runs one part only.
#include <nvm_reader.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int photoCount = 100;
constexpr int pointCount = 200000;
constexpr int measurementsPerPoint = 4;

// `prepare` runs untimed before every run of `work`.
double medianSeconds(int repetitions, const std::function<void()> &prepare, const std::function<void()> &work)
{
    prepare();
    work();
    std::vector<double> seconds;
    for (int i = 0; i < repetitions; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        seconds.push_back(timer.nsecsElapsed() * 1e-9);
    }
    std::nth_element(seconds.begin(), seconds.begin() + repetitions / 2, seconds.end());
    return seconds[std::size_t(repetitions / 2)];
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString photoName(int i)
{
    return QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
}

// A photograph-like picture: smooth shading with some noise, so the JPEG has real content.
QImage photograph()
{
    QImage picture(4000, 3000, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int noise = int(random() % 24);
            line[x] = qRgb((x / 16 + noise) & 0xff, (y / 12 + noise) & 0xff, ((x + y) / 28) & 0xff);
        }
    }
    return picture;
}

std::size_t readNvmFile(const QString &path)
{
    std::vector<Dataset> datasets;
    QStringList problems;
    if (!readNvm(path, PhotoLocator(path), datasets, problems, problems) || !problems.isEmpty()) {
        std::fprintf(stderr, "reading %s failed: %s\n", qPrintable(path), qPrintable(problems.join(u'\n')));
        std::exit(1);
    }
    return datasets.empty() ? 0 : datasets[0].shots.size() + datasets[0].mesh.vertices.size();
}

void photoSizes(const QTemporaryDir &dir)
{
    const QString first = dir.filePath(photoName(0));
    if (!photograph().save(first, "JPEG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(first));
        std::exit(1);
    }
    QByteArray nvm = "NVM_V3\n\n" + QByteArray::number(photoCount) + '\n';
    for (int i = 0; i < photoCount; ++i) {
        if (i > 0)
            QFile::copy(first, dir.filePath(photoName(i)));
        nvm += photoName(i).toLatin1() + "\t3200.5 0.9238795 0.3826834 0 0 1.5 2.5 3.5 -0.05 0\n";
    }
    nvm += "\n0\n\n0\n\n";
    const QString nvmPath = dir.filePath(QStringLiteral("photos.nvm"));
    writeFile(nvmPath, nvm);

    const double reading = medianSeconds(5, [] {}, [&] { readNvmFile(nvmPath); });
    const double decoding = medianSeconds(1, [] {}, [&] {
        for (int i = 0; i < photoCount; ++i) {
            if (QImage(dir.filePath(photoName(i))).isNull())
                std::exit(1);
        }
    });
    std::printf("photo sizes: %d cameras of %lld-byte 4000x3000 JPEGs\n", photoCount,
                QFile(first).size());
    std::printf("  read NVM (header sizes)   %10.3f ms\n", reading * 1e3);
    std::printf("  decode the photographs    %10.3f ms\n", decoding * 1e3);
    std::printf("  ratio decode / read       %10.1f   (target >= 100)\n", decoding / reading);
}

QByteArray pointNvm()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-50.0, 50.0);
    QByteArray nvm = "NVM_V3\n\n1\nIMG_0001.jpg\t3200.5 0.9238795 0.3826834 0 0 1.5 2.5 3.5 -0.05 0\n\n";
    nvm += QByteArray::number(pointCount) + '\n';
    nvm.reserve(pointCount * 150);
    char line[256];
    for (int p = 0; p < pointCount; ++p) {
        int length = std::snprintf(line, sizeof line, "%.6g %.6g %.6g %d %d %d %d", coordinate(random),
                                   coordinate(random), coordinate(random), int(random() % 256),
                                   int(random() % 256), int(random() % 256), measurementsPerPoint);
        for (int m = 0; m < measurementsPerPoint; ++m)
            length += std::snprintf(line + length, sizeof line - std::size_t(length), " %d %d %.4f %.4f",
                                    int(random() % 100), int(random() % 20000), coordinate(random) * 30,
                                    coordinate(random) * 20);
        nvm.append(line, length);
        nvm += '\n';
    }
    return nvm + "\n0\n\n0\n\n";
}

void pointCloud(const QTemporaryDir &dir)
{
    const QByteArray nvm = pointNvm();
    const QString nvmPath = dir.filePath(QStringLiteral("points.nvm"));
    writeFile(nvmPath, nvm);

    // Both sides write a new file every time: overwriting one whose pages are
    // still being written back costs a varying wait that would decide the ratio.
    const QString plyPath = nvmPath + QStringLiteral("_0.ply");
    std::size_t vertices = 0;
    const double converting =
        medianSeconds(11, [&] { QFile::remove(plyPath); }, [&] { vertices = readNvmFile(nvmPath) - 1; });
    const qint64 plyBytes = QFile(plyPath).size();

    const QByteArray sameBytes(plyBytes, 'x');
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));
    const double writing =
        medianSeconds(11, [&] { QFile::remove(plainPath); }, [&] { writeFile(plainPath, sameBytes); });

    std::printf("point cloud: %d points x %d measurements = %zu vertices, NVM %lld bytes, PLY %lld bytes\n",
                pointCount, measurementsPerPoint, vertices, qint64(nvm.size()), plyBytes);
    std::printf("  read NVM + write PLY      %10.3f ms\n", converting * 1e3);
    std::printf("  one buffered write        %10.3f ms\n", writing * 1e3);
    std::printf("  ratio convert / write     %10.2f   (target <= 3)\n", converting / writing);
}

}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // "points" or "photos" runs one part only.
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (only != "photos")
        pointCloud(dir);
    if (only != "points")
        photoSizes(dir);
    return 0;
}
