#pragma once
// Shared by the converter's tests: sample datasets, NVM texts parsed without
// touching the disk, files read whole, and pictures made on the spot.
#include <Dataset.h>
#include <NvmCamera.h>
#include <nvm_reader.h>

#include "TestFiles.h"

#include <QImage>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

namespace ConverterTest {

using TestFiles::fileBytes;
using TestFiles::writeFile;

inline QByteArray fixture(const char *name)
{
    return fileBytes(QStringLiteral(TORVEX_TEST_DATA "/converter/") + QLatin1String(name));
}

inline bool makePicture(const QString &path, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return picture.save(path, "JPEG");
}

// The cameras of the fixtures small.plexa and IMG_1.xml.
inline Dataset sampleDataset()
{
    Dataset d;
    d.plyName = QStringLiteral("scene.nvm_0.ply");
    korm::Shotd first;
    first.viewpoint = {1, 2, 3};
    first.rotation = nvmRotation(1, 0, 0, 0);
    first.FocalMm = 1234.5;
    first.ViewportPx = {640, 480};
    first.CenterPx = {320, 240};
    first.PixelSizeMm = {1, 1};
    korm::Shotd second;
    second.viewpoint = {-4, 0.5, 6};
    second.FocalMm = 800;
    second.PixelSizeMm = {1, 1};
    d.shots = {first, second};
    d.imageNames = {QStringLiteral("IMG_1.jpg"), QStringLiteral("photos/IMG_2.jpg")};
    d.imageFolders = {QString(), QString()};
    return d;
}

// Parses an NVM text; every photograph is missing except "big.jpg" (4001 x 3001).
struct Parsed {
    explicit Parsed(const std::string &text, const QString &argument = QStringLiteral("scene.nvm"))
    {
        const auto lookup = [](const QString &name) {
            Photo photo;
            if (name == QLatin1String("big.jpg")) {
                photo.folder = QStringLiteral(".");
                photo.size = QSize(4001, 3001);
            }
            return photo;
        };
        parseNvm(text, argument, lookup, [&](const Dataset &d) { completed.push_back(d.plyName); }, datasets);
    }

    std::vector<Dataset> datasets;
    std::vector<QString> completed; // plyName of every model handed on, in order
};

inline bool near(double a, double b, double tolerance = 1e-6)
{
    return std::abs(a - b) <= tolerance * std::max(1.0, std::abs(b));
}

}
