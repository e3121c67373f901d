/*
 * Reads one model of an NVM text into a reconstruction. The text is first split into camera and
 * point lines per model, so that a model can be chosen by its camera count before its lines are
 * parsed. Cameras are then added before points, because measurements name images by their position
 * in the camera list. That position is used directly as an index into the reconstruction's images,
 * which must therefore be empty at the start.
 */
#include "NvmModels.h"

#include "LensModel.h"
#include "PointIds.h"
#include "ViewerShot.h"

#include <NvmCamera.h>
#include <NvmPoint.h>
#include <NvmText.h>

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

struct ModelLines {
    std::vector<std::string_view> cameras;
    std::vector<std::string_view> points;
};

// Counts are believed only as far as one line per remaining byte.
int boundedCount(int count, std::size_t remainingBytes)
{
    // A negative count becomes 0, and a count of 1000000 with 200 bytes left becomes 200.
    return int(std::min<std::size_t>(std::size_t(std::max(count, 0)), remainingBytes));
}

// The lines of each model, in the order and with the counts the converter reads them.
std::vector<ModelLines> modelLines(std::string_view text)
{
    std::vector<ModelLines> models;
    nvm::LineCursor lines(text);
    lines.next(); // the format header
    lines.next();
    while (!lines.atEnd()) {
        const int cameras = boundedCount(nvm::toInt(lines.next()), lines.remainingBytes());
        // A camera count of zero or below ends the list of models, so what follows it is not read.
        if (cameras == 0)
            break;
        ModelLines &model = models.emplace_back();
        for (int i = 0; i < cameras && !lines.atEnd(); ++i)
            model.cameras.push_back(lines.next());
        lines.next();
        const int points = boundedCount(nvm::toInt(lines.next()), lines.remainingBytes());
        for (int i = 0; i < points && !lines.atEnd(); ++i)
            model.points.push_back(lines.next());
        // Steps over the three lines between a model's points and the next camera count; skipping
        // a different number would read that count from the wrong line.
        for (int i = 0; i < 3; ++i)
            lines.next();
    }
    return models;
}

// The images a point line's measurements name: image, feature, x, y each.
void addObservations(std::string_view line, int point, Reconstruction &reconstruction)
{
    // The line is gone through twice: this pass yields the number of measurements, and the pieces
    // below step over position, colour and that count to reach them.
    NvmPoint parsed;
    parsed.read(line);
    nvm::BlankPieces pieces(line);
    for (int i = 0; i < 6; ++i)
        pieces.real();
    pieces.integer();
    for (int m = 0; m < parsed.measurements; ++m) {
        const int image = pieces.integer();
        // The remaining fields are consumed even when the image index is out of range, or the next
        // measurement would start in the wrong place.
        pieces.integer();
        pieces.real();
        pieces.real();
        if (image >= 0 && image < int(reconstruction.images.size()))
            reconstruction.images[std::size_t(image)].points.push_back(point);
    }
}

ReconImage imageOf(const NvmCamera &camera, std::int64_t id)
{
    ReconImage image;
    image.id = id;
    // Image and camera share an id, since each camera line carries its own focal length.
    image.camera = id;
    image.name = QFile::decodeName(QByteArray(camera.name.data(), qsizetype(camera.name.size())));
    image.q = {camera.w, camera.x, camera.y, camera.z};
    // t = -R c: the file gives the camera centre.
    const korm::Matrix44d r = quaternionMatrix(image.q);
    // With no rotation, a centre of (1, 2, 3) gives t = (-1, -2, -3), which puts the centre at the
    // camera frame's origin.
    for (int i = 0; i < 3; ++i)
        image.t[i] = -(r(i, 0) * camera.center.x + r(i, 1) * camera.center.y + r(i, 2) * camera.center.z);
    return image;
}

}

bool parseNvmModel(std::string_view text, int model, const PhotoSize &photoSize, Reconstruction &reconstruction,
                   QString &error)
{
    const std::vector<ModelLines> models = modelLines(text);
    if (models.empty()) {
        error = QStringLiteral("the NVM file holds no model");
        return false;
    }
    if (model < 0) {
        // The strict comparison keeps the first of equals: camera counts 5, 9, 9 choose model 1.
        model = 0;
        for (std::size_t i = 1; i < models.size(); ++i)
            if (models[i].cameras.size() > models[std::size_t(model)].cameras.size())
                model = int(i);
    } else if (model >= int(models.size())) {
        error = QStringLiteral("the NVM file holds %1 models, numbered 0 to %2").arg(models.size()).arg(models.size() - 1);
        return false;
    }
    const ModelLines &lines = models[std::size_t(model)];
    for (std::string_view line : lines.cameras) {
        const NvmCamera parsed = NvmCamera::parse(line);
        ReconImage image = imageOf(parsed, std::int64_t(reconstruction.images.size()));
        const QSize size = photoSize(image.name);
        ReconCamera camera;
        camera.id = image.camera;
        camera.model = int(LensModel::SimplePinhole);
        camera.width = size.width();
        camera.height = size.height();
        // Dividing by 2.0 keeps the half of an odd size: 4001 x 3000 gives (2000.5, 1500). An
        // unknown size of 0 x 0 gives (0, 0).
        camera.params = {parsed.focal, size.width() / 2.0, size.height() / 2.0};
        reconstruction.addCamera(std::move(camera));
        reconstruction.images.push_back(std::move(image));
    }
    reconstruction.points.reserve(lines.points.size());
    for (std::string_view line : lines.points) {
        NvmPoint parsed;
        parsed.read(line);
        ReconPoint point;
        for (int c = 0; c < 3; ++c) {
            point.position[c] = parsed.vertex.position[c];
            point.colour[std::size_t(c)] = parsed.vertex.color[std::size_t(c)];
        }
        // Must precede the push_back: the current size is the index this point is about to take.
        addObservations(line, int(reconstruction.points.size()), reconstruction);
        reconstruction.points.push_back(point);
    }
    // Runs after the last point, when the images' lists are complete. They were filled in
    // ascending point order, and a point measured twice in one image is listed twice.
    for (ReconImage &image : reconstruction.images)
        PointIds::finish(image.points);
    return true;
}
