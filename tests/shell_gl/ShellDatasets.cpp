/*
 * Builds the files of a test dataset in a fixed order: the model first, in one of two formats,
 * then through writeIndex() the two pictures and the index that names them all. The model and the
 * pictures take their colour from one constant, and both cameras in the index share one text. The
 * first step that fails ends the work with an empty path; files already written stay in the
 * folder.
 */
#include "ShellDatasets.h"

#include "TestFiles.h"

#include <TessaryBuilder.h>

#include <QDir>
#include <QImage>

namespace ShellDatasets {
namespace {

// The camera sits at z = 5 looking down -z at a square around the origin.
const char *const camera = R"(TranslationVector="0 0 -5 1" RotationMatrix="1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1" )"
                           R"(FocalMm="35" ViewportPx="640 480" CenterPx="320 240" PixelSizeMm="0.0369 0.0369" )"
                           R"(LensDistortion="0 0")";
// Fits the square into the camera's 480 rows: 35 mm over 0.0369 mm is about 948 pixels of focal
// length, so 1.2 at distance 5 reaches about 228 pixels from the centre, just under 240.
constexpr float halfSide = 1.2f;

QByteArray indexText(const QString &model)
{
    const QByteArray cam(camera);
    // Colour parts are written as fractions of one: 51 of 255 becomes "0.2".
    const QByteArray rgb = QByteArray::number(background.redF(), 'g', 4) + ' ' +
                           QByteArray::number(background.greenF(), 'g', 4) + ' ' +
                           QByteArray::number(background.blueF(), 'g', 4);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<scene upDir=\"0 1 0\" forwardDir=\"0 0 -1\">\n"
           " <model filename=\"" + model.toUtf8() + "\"/>\n"
           " <camera>\n  <StartCam " + cam + "/>\n </camera>\n"
           " <background rgb=\"" + rgb + "\"/>\n"
           " <lighting enabled=\"false\"/>\n"
           " <collection thumbnailBar=\"bottom\" shotColor=\"1 1 0\">\n"
           "  <shot id=\"0\" sem=\"0\" colormap=\"./photo.jpg\" thumbnail=\"./thumb.jpg\" projectable=\"true\""
           " depth=\"5\" longitude=\"E 8d 56m 11.8s\" latitude=\"N 38d 57m 36.0s\" altitude=\"10.0 m\""
           " time=\"2012:03:04 10:00:00\">\n"
           "   <KormCamera " + cam + "/>\n  </shot>\n"
           " </collection>\n"
           "</scene>\n";
}

bool writePhotos(const QString &folder)
{
    // The same 4:3 shape as the camera's 640 x 480 viewport. The file names below must match the
    // ones in indexText().
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(modelColour);
    return photo.save(folder + "/photo.jpg", "JPEG", 95) && photo.scaled(32, 24).save(folder + "/thumb.jpg", "JPEG");
}

}

QString writeIndex(const QString &folder, const QString &indexName, const QString &model, QString &error)
{
    const QString index = QDir(folder).filePath(indexName);
    if (!writePhotos(folder) || !TestFiles::writeFile(index, indexText(model))) {
        error = "cannot write the dataset in " + folder;
        return {};
    }
    return index;
}

QString writePlyDataset(const QString &folder, QString &error)
{
    QByteArray ply = "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
                     "property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 2\n"
                     "property list uchar int vertex_indices\nend_header\n";
    const QByteArray colour = ' ' + QByteArray::number(modelColour.red()) + ' ' +
                              QByteArray::number(modelColour.green()) + ' ' + QByteArray::number(modelColour.blue());
    // Counter-clockwise as the camera sees them, so both triangles below face it. The first corner
    // gives the line "-1.2 -1.2 0 255 0 0".
    for (const auto &[x, y] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        ply += QByteArray::number(x * halfSide) + ' ' + QByteArray::number(y * halfSide) + " 0" + colour + '\n';
    ply += "3 0 1 2\n3 0 2 3\n";
    if (!TestFiles::writeFile(folder + "/square.ply", ply)) {
        error = "cannot write the model in " + folder;
        return {};
    }
    return writeIndex(folder, "ply.qdx", "./square.ply", error);
}

QString writeTessaryDataset(const QString &folder, QString &error)
{
    // A grid, so that the model has a few patches to stream.
    constexpr int w = 40;
    tessary::InputModel square;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            // Dividing by w - 1 puts the last column exactly on the edge: x = 0 gives -1.2 and x =
            // 39 gives 1.2.
            square.positions.push_back({(2.0f * float(x) / float(w - 1) - 1.0f) * halfSide,
                                        (2.0f * float(y) / float(w - 1) - 1.0f) * halfSide, 0});
            square.colours.push_back({quint8(modelColour.red()), quint8(modelColour.green()),
                                      quint8(modelColour.blue()), 255});
        }
    for (int y = 0; y + 1 < w; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            // Relies on the vertices having been pushed row by row: the one above vertex 0 is 40.
            const quint32 v = quint32(y * w + x);
            // The cell at 0 becomes 0 1 40 and 1 41 40, both counter-clockwise towards the camera.
            square.faces.insert(square.faces.end(),
                                {v, v + 1, v + quint32(w), v + 1, v + quint32(w) + 1, v + quint32(w)});
        }
    tessary::BuildOptions options;
    // The grid has 1600 vertices and 3042 triangles, each several times this size.
    options.patchSize = 256;
    tessary::BuildSummary summary;
    if (!tessary::buildTessary(square, folder + "/square.tessary", options, summary, error))
        return {};
    return writeIndex(folder, "tessary.qdx", "./square.tessary", error);
}

}
