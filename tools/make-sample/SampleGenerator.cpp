/*
 * Produces the whole sample dataset from a seed: mesh, marked photos with thumbnails, minimap, NVM
 * reconstruction, two indexes and two tessary builds. run goes through these steps in order and
 * stops at the first that fails, leaving the files already written in place. The photo loop feeds
 * the later steps, as each rendered picture is saved and its depth buffer then used to measure the
 * sparse points. The static helpers take their data as arguments, so PhotoSetGenerator can share
 * the same folder layout, map and index.
 */
#include "SampleGenerator.h"

#include "DdsChainWriter.h"
#include "IndexWriter.h"
#include "InputModelWriter.h"
#include "NvmWriter.h"
#include "ObservedPoints.h"
#include "PhotoMark.h"
#include "SampleGeoFrame.h"
#include "SamplePlace.h"
#include "SoftwareRenderer.h"
#include "TessaryBuilder.h"

#include <QDir>

#include <cmath>

namespace {

// Components run from 0 to 1. The index takes them as they are, while the renderers get them
// scaled to bytes, so 0.62 becomes 158.
constexpr double sky[3] = {0.62, 0.74, 0.86};
// How many of the first ground photos also get a DDS copy.
constexpr size_t ddsPhotos = 3;
// The minimap looks down from this high, far enough for buildings to lean little.
constexpr double mapHeight = 400.0;
constexpr int mapSize = 512;
// Half the side of the ground the map shows.
constexpr double mapReach = SamplePlace::halfExtent + 2;

}

bool SampleGenerator::savePicture(const QImage &image, const QString &path, QString &error)
{
    if (!image.save(path, "JPEG", 90)) {
        error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}

namespace {

// The oblique flight was calibrated in its own frame: turned 30 degrees about
// the vertical, at half scale and shifted.
korm::Matrix44d obliqueFrame()
{
    // The matrix leads from the flight's frame to the model's, so a flight at half scale needs a
    // factor of 2 here. The flight's origin lands at (12.5, -3, 7.25) in the model.
    const double angle = 30.0 * 3.141592653589793 / 180.0, scale = 2.0;
    korm::Matrix44d m;
    m(0, 0) = scale * std::cos(angle);
    m(0, 2) = scale * std::sin(angle);
    m(2, 0) = -scale * std::sin(angle);
    m(2, 2) = scale * std::cos(angle);
    m(1, 1) = scale;
    m(0, 3) = 12.5;
    m(1, 3) = -3.0;
    m(2, 3) = 7.25;
    return m;
}

}

// Picks the photos of one collection and keeps their order. The cameras stay in the model's frame,
// as writeIndex converts them when a shot frame is set; name, colours and frame are left to the
// caller.
IndexCollection SampleGenerator::collectionOf(const std::vector<SamplePhoto> &photos, int which,
                                              const QString &thumbnailSuffix)
{
    IndexCollection collection;
    for (const SamplePhoto &photo : photos) {
        if (photo.collection != which)
            continue;
        const korm::Point3d &at = photo.camera.viewpoint;
        // The values follow the field order of IndexShot. Several neighbours are strings, so two
        // swapped ones would still compile.
        collection.shots.push_back({QStringLiteral("./") + photoPath(photo),
                                    QStringLiteral("./") + thumbnailPath(photo, thumbnailSuffix), photo.depth,
                                    SampleGeoFrame::longitudeText(at), SampleGeoFrame::latitudeText(at),
                                    SampleGeoFrame::altitudeText(at), photo.time, photo.camera});
    }
    return collection;
}

// The small sample has 12 photos of 320 x 240 instead of the default 52 of 1024 x 768, with the
// same 4:3 shape.
SampleCameraCounts SampleGenerator::cameraCounts(bool small)
{
    SampleCameraCounts counts;
    if (small) {
        counts.ground = 8;
        counts.oblique = 4;
        counts.width = 320;
        counts.height = 240;
    }
    return counts;
}

SampleGenerator::SampleGenerator(const SampleOptions &options)
    : m_options(options), m_cameras(options.seed, cameraCounts(options.small))
{
}

// Has to run before anything is written, since the check would otherwise find the sample's own
// files. A missing folder is accepted and created by mkpath along with its parents.
bool SampleGenerator::makeFolder(const QDir &out, QString &error)
{
    // Every name the sample writes is a common one (sample.ply, photos/…): a
    // folder that already holds something may hold a user's own files.
    if (out.exists() && !out.isEmpty()) {
        error = QStringLiteral("the folder %1 is not empty").arg(out.path());
        return false;
    }
    if (!out.mkpath(QStringLiteral("photos")) || !out.mkpath(QStringLiteral("thumbs"))) {
        error = QStringLiteral("cannot create the folder %1").arg(out.path());
        return false;
    }
    return true;
}

// The minimap: straight down over the square, north at the top.
bool SampleGenerator::writeMap(const tessary::InputModel &mesh, const QDir &out, QString &error)
{
    const QRgb background = qRgb(int(sky[0] * 255), int(sky[1] * 255), int(sky[2] * 255));
    // Chosen so that ground at mapReach from the centre falls on the picture's edge: its offset is
    // mapFocal * mapReach / mapHeight, which is 256 pixels, half of mapSize. The corners that
    // placeIndex writes use the same mapReach and so fit the picture.
    const double mapFocal = mapHeight * (mapSize / 2) / mapReach;
    SoftwareRenderer mapRenderer(mapSize, mapSize, background);
    mapRenderer.render(mesh, SampleCameras::lookDown({0, 0, 0}, mapHeight, mapFocal, mapSize, mapSize));
    return savePicture(mapRenderer.image(), out.filePath(QStringLiteral("map.jpg")), error);
}

SampleIndex SampleGenerator::placeIndex(const QString &model, const std::vector<SamplePhoto> &photos,
                                        const QString &thumbnailSuffix)
{
    SampleIndex index;
    index.model = model;
    index.transform = SampleGeoFrame::modelTransform();
    index.metricOffset = SampleGeoFrame::metricOffset();
    index.mapName = QStringLiteral("./map.jpg");
    // North-west and south-east corners of the map picture.
    index.mapTopCorner = SampleGeoFrame::toDegrees({-mapReach, 0, -mapReach});
    index.mapBottomCorner = SampleGeoFrame::toDegrees({mapReach, 0, mapReach});
    // The list of photos must not be empty, because front() has no valid result on an empty
    // vector.
    index.startCamera = photos.front().camera;
    std::copy(std::begin(sky), std::end(sky), index.background);
    IndexCollection ground = collectionOf(photos, 0, thumbnailSuffix);
    ground.name = QStringLiteral("Ground level");
    // Colours start as white, so lowering blue alone gives the ground shots a yellow tint;
    // lowering red below makes the oblique ones cyan.
    ground.shotColor[2] = 0.4;
    IndexCollection oblique = collectionOf(photos, 1, thumbnailSuffix);
    oblique.name = QStringLiteral("Oblique flight");
    oblique.topBar = true;
    oblique.shotColor[0] = 0.4;
    // With the frame set, writeIndex stores these cameras in the flight's own coordinates and
    // writes the frame beside them.
    oblique.shotFrame = obliqueFrame();
    index.collections = {ground, oblique};
    return index;
}

bool SampleGenerator::run(const QString &folder, QString &error)
{
    const QDir out(folder);
    if (!makeFolder(out, error))
        return false;
    const SamplePlace place(m_options.seed, cellSize());
    const tessary::InputModel &mesh = place.mesh();
    const QString plyPath = out.filePath(QStringLiteral("sample.ply"));
    if (!tessary::writeInputModel(mesh, plyPath)) {
        error = QStringLiteral("cannot write %1").arg(plyPath);
        return false;
    }

    const std::vector<SamplePhoto> &photos = m_cameras.photos();
    // These are the counts the constructor gave to m_cameras, so the renderer's size matches the
    // viewport and centre of the cameras it draws.
    const SampleCameraCounts counts = cameraCounts(m_options.small);
    ObservedPoints observed(mesh, m_options.small ? 3000 : 40000, m_options.seed);
    const QRgb background = qRgb(int(sky[0] * 255), int(sky[1] * 255), int(sky[2] * 255));
    SoftwareRenderer renderer(counts.width, counts.height, background);
    std::vector<NvmPhoto> nvmPhotos;
    for (size_t i = 0; i < photos.size(); ++i) {
        const SamplePhoto &photo = photos[i];
        renderer.render(mesh, photo.camera);
        const QImage picture = PhotoMark::marked(renderer.image());
        // Scaled from the marked picture, so the thumbnail carries the mark too. The default size
        // gives 256 x 192, the small one 80 x 60.
        const QImage thumbnail =
            picture.scaled(counts.width / 4, counts.height / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!savePicture(picture, out.filePath(photoPath(photo)), error)
            || !savePicture(thumbnail, out.filePath(thumbnailPath(photo)), error))
            return false;
        const QString ddsPath = out.filePath(QStringLiteral("photos/") + photo.name + QStringLiteral(".dds"));
        // Ground photos come first in the list, so the lowest positions are ground photos. The
        // position is tested first, and later photos skip the encoding altogether.
        if (i < ddsPhotos && !writeDxt1Chain(picture, ddsPath, error))
            return false;
        // Must come before the next render, which replaces the depth buffer read here. The number
        // i is also the photo's place in nvmPhotos, which gains one entry per pass, so the
        // measurements point at the right photo in the NVM file.
        observed.observe(int(i), renderer, photo.camera);
        nvmPhotos.push_back({photoPath(photo), photo.camera});
    }

    if (!writeMap(mesh, out, error))
        return false;

    if (!writeNvm(out.filePath(QStringLiteral("sample.nvm")), nvmPhotos, observed.points(), error))
        return false;

    SampleIndex index = placeIndex(QStringLiteral("./sample.ply"), photos, QStringLiteral(".jpg"));
    if (!writeIndex(index, out.filePath(QStringLiteral("sample.qdx")), error))
        return false;
    // The second index differs from the first in its model alone. It names a file that is built
    // only further down, so a failure there leaves this index without its model.
    index.model = QStringLiteral("./sample.tessary");
    if (!writeIndex(index, out.filePath(QStringLiteral("sample-tessary.qdx")), error))
        return false;

    tessary::BuildSummary summary;
    tessary::BuildOptions options;
    if (!tessary::buildTessary(mesh, out.filePath(QStringLiteral("sample.tessary")), options, summary, error))
        return false;
    // The second build reuses the mesh and the other options, so the two tessary files differ in
    // their compression setting alone.
    options.compress = true;
    return tessary::buildTessary(mesh, out.filePath(QStringLiteral("sample-compressed.tessary")), options, summary,
                                 error);
}
