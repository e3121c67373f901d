#include "nvm_reader.h"

#include "NvmCamera.h"
#include "NvmPoint.h"
#include "NvmText.h"
#include "PointCloudWriter.h"

#include <QFile>

#include <algorithm>

namespace {

// A count line, believed only as far as one line per remaining byte.
int boundedCount(int count, std::size_t remainingBytes)
{
    return int(std::min<std::size_t>(std::size_t(std::max(count, 0)), remainingBytes));
}

void readCameras(nvm::LineCursor &lines, int count, const PhotoLookup &lookup, Dataset &dataset)
{
    for (int i = 0; i < count; ++i) {
        const NvmCamera camera = NvmCamera::parse(lines.next());
        const QString name = QFile::decodeName(QByteArray(camera.name.data(), qsizetype(camera.name.size())));
        const Photo photo = lookup(name);
        dataset.imageNames.append(name);
        dataset.imageFolders.append(photo.folder);
        dataset.shots.push_back(camera.shot(photo.size));
    }
}

// The shortest point line that adds a vertex: six blanks, a count digit, room
// for one measurement and a line feed.
constexpr std::size_t smallestMeasuredPoint = 16;

// The points are parsed once into a compact list, so that the cloud is
// allocated once at its exact size and then filled.
void readPoints(nvm::LineCursor &lines, int count, PointMesh &mesh)
{
    std::vector<NvmPoint> measured;
    measured.reserve(std::min(std::size_t(count), lines.remainingBytes() / smallestMeasuredPoint));
    std::size_t vertices = 0;
    for (int i = 0; i < count && !lines.atEnd(); ++i) {
        NvmPoint &point = measured.emplace_back();
        point.read(lines.next());
        if (point.measurements > 0)
            vertices += std::size_t(point.measurements);
        else
            measured.pop_back();
    }
    mesh.vertices.reserve(mesh.vertices.size() + vertices);
    for (const NvmPoint &point : measured) {
        for (int m = 0; m < point.measurements; ++m)
            mesh.vertices.push_back(point.vertex);
    }
}

}

void parseNvm(std::string_view text, const QString &argument, const PhotoLookup &lookup,
              const ModelRead &modelRead, std::vector<Dataset> &datasets)
{
    nvm::LineCursor lines(text);
    lines.next(); // the format header, possibly with calibration values
    lines.next();
    while (!lines.atEnd()) {
        const int cameraCount = nvm::toInt(lines.next());
        if (cameraCount == 0)
            break;
        Dataset &dataset = datasets.emplace_back();
        dataset.plyName = argument + QStringLiteral("_%1.ply").arg(datasets.size() - 1);
        readCameras(lines, boundedCount(cameraCount, lines.remainingBytes()), lookup, dataset);
        lines.next();
        const int pointCount = nvm::toInt(lines.next());
        readPoints(lines, boundedCount(pointCount, lines.remainingBytes()), dataset.mesh);
        for (int i = 0; i < 3; ++i)
            lines.next();
        modelRead(dataset);
    }
}

bool readNvm(const QString &path, const PhotoLocator &photos, std::vector<Dataset> &datasets, QStringList &problems,
             QStringList &missingPhotos)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems << QStringLiteral("cannot open the NVM file \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // Mapped when it can be, so that a large reconstruction is not copied.
    QByteArray copy;
    std::string_view text;
    if (const uchar *mapped = file.size() > 0 ? file.map(0, file.size()) : nullptr) {
        text = std::string_view(reinterpret_cast<const char *>(mapped), std::size_t(file.size()));
    } else {
        copy = file.readAll();
        text = std::string_view(copy.constData(), std::size_t(copy.size()));
    }

    const auto lookup = [&](const QString &name) {
        const Photo photo = photos.find(name);
        if (const QString problem = photoProblem(name, photo); !problem.isEmpty())
            missingPhotos << problem;
        return photo;
    };
    parseNvm(
        text, path, lookup,
        [&](const Dataset &dataset) { writePointCloud(dataset, problems); }, datasets);
    return true;
}
