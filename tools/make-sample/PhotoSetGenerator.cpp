#include "PhotoSetGenerator.h"

#include "Dxt1Encoder.h"
#include "IndexWriter.h"
#include "InputModelWriter.h"
#include "PhotoMark.h"
#include "SampleGenerator.h"
#include "SamplePlace.h"

#include <QColor>
#include <QPainter>
#include <QFile>

#include <algorithm>

namespace {

// The coarse grid of the test sample: a mesh of a few thousand triangles.
constexpr double cellSize = 1.5;

// Digits of three by five cells, a row of three bits each, top row first.
constexpr quint16 digitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void paintNumber(QImage &image, int number)
{
    const QByteArray digits = QByteArray::number(number);
    // A digit and its gap take four cells; the number fills the width, at most a third of the height.
    const int cell = std::max(1, std::min(image.width() / (4 * int(digits.size()) + 1), image.height() / 15));
    const int left = (image.width() - cell * (4 * int(digits.size()) - 1)) / 2;
    const int top = (image.height() - cell * 5) / 2;
    QPainter painter(&image);
    for (int d = 0; d < digits.size(); ++d)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (digitRows[digits[d] - '0'][row] & (4 >> column))
                    painter.fillRect(left + (4 * d + column) * cell, top + row * cell, cell, cell, Qt::black);
}

// The folder was empty: a plain file will do, without a save file's flush to disk per thumbnail.
bool writeFile(const QByteArray &bytes, const QString &path, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

}

SampleCameraCounts PhotoSetGenerator::cameraCounts(int count)
{
    SampleCameraCounts counts;
    counts.oblique = std::max(1, count / 4);
    counts.ground = count - counts.oblique;
    counts.width = pictureWidth;
    counts.height = pictureHeight;
    return counts;
}

PhotoSetGenerator::PhotoSetGenerator(quint64 seed, int count) : m_seed(seed), m_cameras(seed, cameraCounts(count))
{
}

QImage PhotoSetGenerator::picture(int number)
{
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    // Neighbouring numbers get far-apart hues.
    image.fill(QColor::fromHsv(number * 47 % 360, 110, 235));
    paintNumber(image, number);
    return PhotoMark::marked(image);
}

bool PhotoSetGenerator::run(const QString &folder, QString &error)
{
    const QDir out(folder);
    if (!SampleGenerator::makeFolder(out, error))
        return false;
    const SamplePlace place(m_seed, cellSize);
    const QString plyPath = out.filePath(QStringLiteral("sample.ply"));
    if (!tessary::writeInputModel(place.mesh(), plyPath)) {
        error = QStringLiteral("cannot write %1").arg(plyPath);
        return false;
    }
    const QString thumbnailSuffix = QStringLiteral(".dds");
    const std::vector<SamplePhoto> &photos = m_cameras.photos();
    for (size_t i = 0; i < photos.size(); ++i) {
        const QImage image = picture(int(i));
        const QImage thumbnail =
            image.scaled(thumbnailWidth, thumbnailHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!SampleGenerator::savePicture(image, out.filePath(SampleGenerator::photoPath(photos[i])), error)
            || !writeFile(encodeDxt1Chain(thumbnail),
                          out.filePath(SampleGenerator::thumbnailPath(photos[i], thumbnailSuffix)), error))
            return false;
    }
    return SampleGenerator::writeMap(place.mesh(), out, error)
           && writeIndex(SampleGenerator::placeIndex(QStringLiteral("./sample.ply"), photos, thumbnailSuffix),
                         out.filePath(QStringLiteral("sample.qdx")), error);
}
