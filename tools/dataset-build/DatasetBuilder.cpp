/*
 * Turns a reconstruction and its photographs into a dataset folder of pictures, thumbnails, a
 * model file and an index. run() reads and checks the input before touching the output, lets
 * several threads make the pictures, derives one common frame from the usable cameras and their
 * GPS positions, and then writes model, index and manifest. The steps share m_photos, which has
 * one entry per image in the reconstruction's order and gathers source, task, result and shot as
 * they proceed. Stamps and recipes compared with the manifest of an earlier build let finished
 * pictures and the model be reused.
 */
#include "DatasetBuilder.h"

#include "PhotoDepth.h"
#include "ModelPlacement.h"
#include "PhotoGroups.h"
#include "ReconstructionReader.h"
#include "ViewerShot.h"

#include <IndexWriter.h>
#include <InputModelReader.h>
#include <PhotoLocator.h>
#include <TessaryBuilder.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// 17 significant digits are enough to tell any two different doubles apart, so a recipe's text
// changes whenever one of its values does.
QString number(double v) { return QString::number(v, 'g', 17); }

// Where a photograph of the reconstruction goes, relative to photos/ and
// thumbs/: its own relative name, unless that would lead out of the folder.
QString safeRelativeName(const QString &name, int index)
{
    // cleanPath() folds inner steps upwards to the front, "a/../../b" into "../b", so testing the
    // beginning is enough. "../cam/x.jpg" at index 7 becomes "outside/7_x.jpg"; the index
    // separates equal file names from different folders.
    const QString clean = QDir::cleanPath(name);
    if (QDir::isAbsolutePath(clean) || clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"))
        || clean.isEmpty() || clean == QLatin1String("."))
        return QStringLiteral("outside/%1_%2").arg(index).arg(QFileInfo(clean).fileName());
    return clean;
}

QString withoutSuffix(const QString &path)
{
    const QFileInfo info(path);
    // path() gives "." for a bare file name, which would otherwise put "./" in front. Just the
    // last suffix goes: "cam1/a.b.png" becomes "cam1/a.b".
    const QString folder = info.path() == QLatin1String(".") ? QString() : info.path() + u'/';
    return folder + info.completeBaseName();
}

// Spells out the values that shape an undistorted picture: the camera's model, size and
// parameters, and the focal length and size of the result. The text goes into the manifest entry,
// where a changed lens shows as a changed recipe. Without a lens there is nothing to resample and
// a fixed text does.
QString recipeOf(const ReconCamera &camera, const std::optional<Lens> &lens, const PinholePicture &picture)
{
    if (!lens)
        return QStringLiteral("as is");
    QStringList parts{QString::number(camera.model), QString::number(camera.width), QString::number(camera.height)};
    for (double p : camera.params)
        parts << number(p);
    parts << number(picture.focal) << QString::number(picture.width) << QString::number(picture.height);
    return parts.join(u' ');
}

QString matrixText(const korm::Matrix44d &m)
{
    QStringList parts;
    for (int i = 0; i < 16; ++i)
        parts << number(m[i]);
    return parts.join(u' ');
}

}

DatasetBuilder::DatasetBuilder(const BuildOptions &options, Progress &progress)
    : m_options(options), m_progress(progress)
{
}

// Usable once prepareOutput() has set m_outdir.
QString DatasetBuilder::outputPath(const QString &relative) const { return QDir(m_outdir).filePath(relative); }

// Decides whether the output folder may be written to and creates it if needed. The later steps
// build their paths on the m_outdir set here.
bool DatasetBuilder::prepareOutput(QString &error)
{
    const QFileInfo info(m_options.outdir);
    if (info.exists() && !info.isDir()) {
        error = QStringLiteral("the output %1 is not a folder").arg(m_options.outdir);
        return false;
    }
    // Read before the emptiness test, because a folder holding an earlier build may be written
    // into without --force.
    const bool earlierBuild = m_previous.read(m_options.outdir);
    // Hidden and system entries count as well, so a folder that merely looks empty is refused.
    if (info.exists() && !earlierBuild && !m_options.force
        && !QDir(m_options.outdir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty()) {
        error = QStringLiteral("the output folder %1 is not empty and holds no earlier build; use --force to write into it")
                    .arg(m_options.outdir);
        return false;
    }
    if (!QDir().mkpath(m_options.outdir) || !QFileInfo(m_options.outdir).isWritable()) {
        error = QStringLiteral("cannot write into the output folder %1").arg(m_options.outdir);
        return false;
    }
    m_outdir = QFileInfo(m_options.outdir).absoluteFilePath();
    // Written first, so that an interrupted build is still recognised as one.
    if (!earlierBuild && !m_manifest.write(m_outdir, error))
        return false;
    return true;
}

bool DatasetBuilder::readInput(QString &error)
{
    // An empty option is fine and leaves the search to the locator; a wrong one is refused here
    // rather than showing up as a missing file for each photograph.
    if (!m_options.images.isEmpty() && !QFileInfo(m_options.images).isDir()) {
        error = QStringLiteral("the images folder %1 is not a folder").arg(m_options.images);
        return false;
    }
    // The locator looks beside the file it is given: for a model folder, in the folder itself.
    const QString anchor = QFileInfo(m_options.reconstruction).isDir()
        ? QDir(m_options.reconstruction).filePath(QStringLiteral("cameras"))
        : m_options.reconstruction;
    const PhotoLocator locator(anchor, m_options.images);
    ReconstructionSource source;
    source.path = m_options.reconstruction;
    source.nvmModel = m_options.nvmModel;
    // The callback refers to the local locator, so source must not be kept beyond this method.
    source.photoSize = [&](const QString &name) { return locator.find(name).size; };
    if (!readReconstruction(source, m_reconstruction, m_summary.reconstructionKind, error))
        return false;
    m_summary.images = int(m_reconstruction.images.size());
    m_summary.points = int(m_reconstruction.points.size());

    // Sized once, as pointers into m_photos are taken later. Each entry also points into
    // m_reconstruction.images, so that vector must not grow or be reordered from here on.
    m_photos.resize(m_reconstruction.images.size());
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        Photo &photo = m_photos[i];
        photo.image = &m_reconstruction.images[i];
        // The global Photo is what the locator returns; the unqualified name is the builder's own
        // type.
        const ::Photo found = locator.find(photo.image->name);
        // An unusable photograph does not fail the build. Its task.source stays empty, which keeps
        // it out of planPhotos() and runPhotos(), and run() reports the problem.
        if (const QString problem = photoProblem(photo.image->name, found); !problem.isEmpty())
            photo.result.problem = problem;
        else
            photo.task.source = QFileInfo(pathIn(found.folder, photo.image->name)).absoluteFilePath();
    }
    return true;
}

bool DatasetBuilder::checkCameras(QString &error) const
{
    // Goes through the images and not the camera list, so an unsupported camera that no image uses
    // does no harm. The pointer is used untested because the readers refuse images with an unknown
    // camera.
    for (const ReconImage &image : m_reconstruction.images) {
        const ReconCamera *camera = m_reconstruction.camera(image.camera);
        if (!lensSupported(camera->model)) {
            error = QStringLiteral("camera %1 of %2 uses the %3 model, which is not supported (supported: SIMPLE_PINHOLE, "
                                   "PINHOLE, SIMPLE_RADIAL, RADIAL, OPENCV, FULL_OPENCV, OPENCV_FISHEYE)")
                        .arg(camera->id)
                        .arg(image.name, lensModelName(camera->model));
            return false;
        }
    }
    return true;
}

// Fills in the task and manifest entry of each photograph that was found, and marks those whose
// earlier output can stand. Needs m_outdir and m_previous, hence its place after prepareOutput().
void DatasetBuilder::planPhotos()
{
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        Photo &photo = m_photos[i];
        if (photo.task.source.isEmpty())
            continue;
        const ReconCamera &camera = *m_reconstruction.camera(photo.image->camera);
        PhotoTask &task = photo.task;
        task.cameraWidth = int(camera.width);
        task.cameraHeight = int(camera.height);
        const Lens lens(camera.model, camera.params);
        // A pinhole with its centre in the middle needs no resampling: the picture keeps its size
        // and the lens's focal length. task.lens stays unset then, and that is what the file name
        // and recipe below go by.
        if (!lens.isCentredPinhole(double(camera.width), double(camera.height))) {
            task.lens = lens;
            task.picture = undistortedPicture(lens, task.cameraWidth, task.cameraHeight);
        } else {
            task.picture = {lens.fx(), task.cameraWidth, task.cameraHeight};
        }
        const QString relative = safeRelativeName(photo.image->name, int(i));
        // An undistorted picture is written anew as JPEG, others keep their name. "cam1/a.png"
        // gives "photos/cam1/a.jpg" with a lens and "photos/cam1/a.png" without; the thumbnail is
        // "thumbs/cam1/a.jpg" in both cases.
        photo.entry.photo = QStringLiteral("photos/") + (task.lens ? withoutSuffix(relative) + QStringLiteral(".jpg") : relative);
        photo.entry.thumbnail = QStringLiteral("thumbs/") + withoutSuffix(relative) + QStringLiteral(".jpg");
        task.photoPath = outputPath(photo.entry.photo);
        task.thumbnailPath = outputPath(photo.entry.thumbnail);
        // Stamp and recipe have to be in the entry before reusablePhoto() is asked, since it is
        // given that entry to go by.
        photo.entry.source = SourceStamp::of(task.source);
        photo.entry.recipe = recipeOf(camera, task.lens, task.picture);
        if (const PhotoEntry *earlier = m_previous.reusablePhoto(photo.image->name, photo.entry, m_outdir)) {
            photo.reused = true;
            photo.result.ok = true;
            // No task will run for this photograph, so what it would have found out is taken from
            // the manifest; the frame and the index need the time and position.
            photo.result.exif = earlier->exif;
            photo.result.undistorted = earlier->undistorted;
        }
    }
}

// Runs the planned tasks on worker threads while the calling thread reports progress, and returns
// when all of them have ended.
void DatasetBuilder::runPhotos()
{
    // Indices into m_photos of the photographs that were found and are not reused.
    std::vector<std::size_t> work;
    for (std::size_t i = 0; i < m_photos.size(); ++i)
        if (!m_photos[i].task.source.isEmpty() && !m_photos[i].reused)
            work.push_back(i);
    m_progress.start(QStringLiteral("photographs"), int(work.size()));
    std::atomic<std::size_t> next{0}, done{0};
    // hardware_concurrency() may return 0 when the number is unknown; max keeps at least one
    // worker.
    const int jobs = m_options.jobs > 0 ? m_options.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // No more threads than tasks. With no work none is started, and the waiting loop below ends at
    // once.
    for (int t = 0; t < std::min<int>(jobs, int(work.size())); ++t)
        threads.emplace_back([&] {
            // The atomic next++ gives each index to exactly one worker, so no two threads write
            // the same Photo and no lock is needed.
            for (std::size_t k = next++; k < work.size(); k = next++) {
                Photo &photo = m_photos[work[k]];
                photo.result = runPhotoTask(photo.task);
                // Raised after the result is stored, so the progress shown counts finished tasks.
                ++done;
            }
        });
    while (done < work.size()) {
        m_progress.update(int(done));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Needed although all tasks are done by now: destroying a std::thread that was not joined
    // terminates the program.
    for (std::thread &t : threads)
        t.join();
    m_progress.finish(QStringLiteral("%1 reused from the earlier build").arg(m_photos.size() - work.size()));
}

// Moves the cameras of the usable photographs into the frame of the model. Comes after
// chooseFrame() and before writeIndex(), which reads shot and depth.
void DatasetBuilder::placePhotos(const DatasetFrame &frame)
{
    const std::vector<double> depths = medianDepths(m_reconstruction);
    for (std::size_t i = 0; i < m_photos.size(); ++i) {
        Photo &photo = m_photos[i];
        if (!photo.result.ok)
            continue;
        // Uses the focal length and size of the picture as written, which differ from the camera's
        // own once it has been undistorted.
        photo.shot = viewerShot(*photo.image, photo.task.picture.focal, photo.task.picture.width, photo.task.picture.height);
        photo.shot.applySimilarity(frame.toModel);
        // depths runs parallel to the images. A depth is a length, so rotation and shift leave it
        // alone and the scale is enough: 4 at a scale of 2.5 becomes 10.
        photo.depth = depths[i] * frame.scale;
    }
}

bool DatasetBuilder::buildModel(const DatasetFrame &frame, QString &error)
{
    ModelEntry entry;
    entry.file = QStringLiteral("model.tessary");
    const QStringList inputs = m_options.mesh.isEmpty() ? reconstructionFiles(m_options.reconstruction)
                                                        : QStringList{m_options.mesh};
    for (const QString &input : inputs)
        entry.inputs << SourceStamp::of(input);
    // The frame's matrix is part of the recipe because positions are stored already transformed.
    // If other photographs lead to another frame, the recipe differs even though the input files
    // are the same.
    entry.recipe = QStringLiteral("%1 %2").arg(m_options.mesh.isEmpty() ? QStringLiteral("points") : QStringLiteral("mesh"),
                                               matrixText(frame.toModel));
    // One file can hold several models, so the file's stamp alone would not show which one was
    // chosen.
    if (m_options.nvmModel >= 0)
        entry.recipe += QStringLiteral(" model %1").arg(m_options.nvmModel);
    // Set before the early return for reuse, since writeIndex() and the manifest need the entry in
    // either case.
    m_modelFile = entry.file;
    m_manifest.setModel(entry);
    if (m_previous.reusableModel(entry, m_outdir)) {
        m_summary.model = QStringLiteral("%1, reused from the earlier build").arg(entry.file);
        return true;
    }
    m_progress.start(QStringLiteral("model"), 1);
    tessary::InputModel model;
    if (m_options.mesh.isEmpty()) {
        if (m_reconstruction.points.empty()) {
            error = QStringLiteral("the reconstruction has no points to show; give a model with --mesh");
            return false;
        }
        model.positions.reserve(m_reconstruction.points.size());
        model.colours.reserve(m_reconstruction.points.size());
        for (const ReconPoint &p : m_reconstruction.points) {
            model.positions.emplace_back(float(p.position.x), float(p.position.y), float(p.position.z));
            // Points carry no alpha; 255 makes them opaque.
            model.colours.push_back({p.colour[0], p.colour[1], p.colour[2], 255});
        }
    } else {
        QString warning;
        if (!tessary::readInputModel(m_options.mesh, model, error, warning)) {
            // The reader's reason is worked into the new text before error is overwritten with it.
            error = QStringLiteral("cannot read the mesh %1: %2").arg(m_options.mesh, error);
            return false;
        }
    }
    // The same matrix as in placePhotos(), which is what keeps model and cameras aligned.
    transformModel(model, frame.toModel);
    tessary::BuildOptions options;
    options.compress = true;
    tessary::BuildSummary built;
    if (!tessary::buildTessary(model, outputPath(entry.file), options, built, error))
        return false;
    m_summary.model = QStringLiteral("%1, %2 %3, %4 patches, %5 bytes")
                          .arg(entry.file)
                          .arg(model.isPointCloud() ? model.positions.size() : model.faceCount())
                          .arg(model.isPointCloud() ? QStringLiteral("points") : QStringLiteral("triangles"))
                          .arg(built.patches)
                          .arg(built.bytes);
    m_progress.finish(m_summary.model);
    return true;
}

// Sorts the usable photographs, gathers them into collections and writes the index that ties
// pictures, cameras, model and map together. Relies on m_modelFile from buildModel() and the shots
// from placePhotos().
bool DatasetBuilder::writeIndex(const DatasetFrame &frame, QString &error)
{
    std::vector<const Photo *> registered;
    for (const Photo &photo : m_photos)
        if (photo.result.ok)
            registered.push_back(&photo);
    // Capture order: photographs with a time first, by time, then by name.
    std::stable_sort(registered.begin(), registered.end(), [](const Photo *a, const Photo *b) {
        // Times are compared as text, so their format must sort the way time does. When just a has
        // a time, the first test returns true and a comes first; when just b has one, it returns
        // false.
        const QString &ta = a->result.exif.time, &tb = b->result.exif.time;
        if (ta.isEmpty() != tb.isEmpty())
            return tb.isEmpty();
        if (ta != tb)
            return ta < tb;
        return a->image->name < b->image->name;
    });

    SampleIndex index;
    index.model = QStringLiteral("./") + m_modelFile;
    index.transform = frame.modelTransform;
    index.metricOffset = frame.metricOffset;
    if (!m_options.map.isEmpty()) {
        // The copy gets a fixed name and keeps the suffix in lower case: "Town.PNG" becomes
        // "map.png".
        const QString name = QStringLiteral("map.") + QFileInfo(m_options.map).suffix().toLower();
        const QString target = outputPath(name);
        // QFile::copy() does not overwrite, so the copy of an earlier build has to go first.
        QFile::remove(target);
        if (!QFile::copy(m_options.map, target)) {
            error = QStringLiteral("cannot copy the map %1 into the output folder").arg(m_options.map);
            return false;
        }
        index.mapName = QStringLiteral("./") + name;
        // Corners are stored as longitude, latitude and a height of 0.
        index.mapTopCorner = {m_options.mapCorners[0], m_options.mapCorners[1], 0};
        index.mapBottomCorner = {m_options.mapCorners[2], m_options.mapCorners[3], 0};
    }
    // front() needs at least one usable photograph, which run() has made sure of. The first in
    // capture order is the default, and it stays if the one named by --start was skipped. If
    // several match, the last one wins.
    index.startCamera = registered.front()->shot;
    for (const Photo *photo : registered)
        if (photoMatches(*photo->image, m_options.start))
            index.startCamera = photo->shot;

    // keys has one entry per image of the reconstruction, skipped ones included. A group whose
    // photographs were all skipped therefore still gets a collection, with no shots.
    const std::vector<QString> keys = groupKeys(m_reconstruction, m_options.grouping);
    const std::vector<QString> names = groupNames(keys);
    for (std::size_t g = 0; g < names.size(); ++g) {
        IndexCollection &collection = index.collections.emplace_back();
        collection.name = names[g];
        collection.topBar = g == 1;
        if (g == 1)
            collection.shotColor[2] = 0.3; // told apart from the bottom bar's frames
        for (const Photo *photo : registered) {
            // registered is sorted, so its positions do not fit keys; the distance from the first
            // image gives back the image's index.
            if (keys[std::size_t(photo->image - m_reconstruction.images.data())] != names[g])
                continue;
            IndexShot &shot = collection.shots.emplace_back();
            shot.colormap = QStringLiteral("./") + photo->entry.photo;
            shot.thumbnail = QStringLiteral("./") + photo->entry.thumbnail;
            shot.depth = photo->depth;
            shot.camera = photo->shot;
            const PhotoExif &exif = photo->result.exif;
            // Zero values stand in for missing EXIF data, so that every shot has all its fields
            // filled.
            shot.time = exif.time.isEmpty() ? QStringLiteral("0.0") : exif.time;
            shot.longitude = exif.hasPosition ? longitudeText(exif.longitude) : QStringLiteral("E  0d 0m 0.0s");
            shot.latitude = exif.hasPosition ? latitudeText(exif.latitude) : QStringLiteral("N  0d 0m 0.0s");
            shot.altitude = exif.hasAltitude ? altitudeText(exif.altitude) : QStringLiteral("0.0 m");
        }
    }
    for (const Photo *photo : registered) {
        const QString &time = photo->result.exif.time;
        if (time.isEmpty())
            continue;
        // An empty text sorts before all others, so the minimum needs its own test for "not set
        // yet", while max() below works from empty.
        if (m_summary.earliest.isEmpty() || time < m_summary.earliest)
            m_summary.earliest = time;
        m_summary.latest = std::max(m_summary.latest, time);
    }
    // The :: is needed to reach the free function; the plain name would find this method.
    return ::writeIndex(index, outputPath(QStringLiteral("dataset.qdx")), error);
}

BuildStatus DatasetBuilder::run(QString &error)
{
    // Done here, on the calling thread, before runPhotos() starts its workers.
    initialiseExifReading();
    // Everything that can refuse the input is checked before anything is written.
    if (!readInput(error) || !checkCameras(error) || !checkGroups(m_reconstruction, m_options.grouping, error))
        return BuildStatus::Failed;
    // Looks through all images, including those whose file was not found; writeIndex() copes with
    // a start photograph that was skipped.
    if (!m_options.start.isEmpty()
        && std::none_of(m_reconstruction.images.begin(), m_reconstruction.images.end(),
                        [&](const ReconImage &image) { return photoMatches(image, m_options.start); })) {
        error = QStringLiteral("--start: the reconstruction has no photograph %1").arg(m_options.start);
        return BuildStatus::Failed;
    }
    if (!prepareOutput(error))
        return BuildStatus::Failed;
    planPhotos();
    runPhotos();

    // Parallel lists with one entry per usable photograph. One without a position adds an empty
    // gps entry to keep the three in step.
    std::vector<korm::Point3d> centres, ups;
    std::vector<std::optional<GpsPosition>> gps;
    for (Photo &photo : m_photos) {
        if (!photo.result.ok) {
            m_summary.skipped << QStringLiteral("%1: %2").arg(photo.image->name, photo.result.problem);
            continue;
        }
        ++m_summary.registered;
        m_summary.undistorted += photo.result.undistorted ? 1 : 0;
        m_summary.reused += photo.reused ? 1 : 0;
        const PhotoExif &exif = photo.result.exif;
        m_summary.withTime += exif.time.isEmpty() ? 0 : 1;
        m_summary.withGps += exif.hasPosition ? 1 : 0;
        centres.push_back(cameraCentre(*photo.image));
        const korm::Matrix44d r = quaternionMatrix(photo.image->q);
        // The negated second row of the rotation is the camera's up direction, as y points down in
        // the camera. An unrotated camera gives (0, -1, 0).
        ups.emplace_back(-r(1, 0), -r(1, 1), -r(1, 2));
        if (exif.hasPosition)
            gps.push_back(GpsPosition{exif.longitude, exif.latitude,
                                      exif.hasAltitude ? std::optional<double>(exif.altitude) : std::nullopt});
        else
            gps.emplace_back();
        // Just usable photographs are recorded. The entry planned earlier is completed with what
        // the task, or the earlier build, found out.
        m_manifest.setPhoto(photo.image->name, [&] {
            PhotoEntry entry = photo.entry;
            entry.exif = exif;
            entry.undistorted = photo.result.undistorted;
            return entry;
        }());
    }
    // Stops before chooseFrame() gets empty lists and writeIndex() takes the front of one. The
    // fallback text serves a reconstruction without images, where nothing was skipped either.
    if (m_summary.registered == 0) {
        error = QStringLiteral("none of the %1 photographs could be used; the first: %2")
                    .arg(m_photos.size())
                    .arg(m_summary.skipped.value(0, QStringLiteral("the reconstruction has no images")));
        return BuildStatus::Failed;
    }
    // Cannot come sooner, because the GPS positions are known after the photographs have been
    // processed.
    const DatasetFrame frame = chooseFrame(centres, ups, gps);
    m_summary.frame = frame.description;
    placePhotos(frame);
    // The order matters: buildModel() sets the file name the index refers to, and the manifest is
    // written last, so its entries are stored after model and index have succeeded.
    if (!buildModel(frame, error) || !writeIndex(frame, error) || !m_manifest.write(m_outdir, error))
        return BuildStatus::Failed;
    // Skipped photographs leave a complete dataset, but the caller is told by a status of its own.
    return m_summary.skipped.isEmpty() ? BuildStatus::Done : BuildStatus::PhotosSkipped;
}

// Formats what run() gathered in m_summary; frame, model and time range are filled in by its last
// steps, so call it after a completed run.
QString DatasetBuilder::summaryText() const
{
    const BuildSummary &s = m_summary;
    QStringList lines;
    lines << QStringLiteral("reconstruction: %1, %2 images, %3 points").arg(s.reconstructionKind).arg(s.images).arg(s.points);
    lines << QStringLiteral("photographs: %1 registered, %2 skipped, %3 undistorted, %4 with EXIF time, %5 with GPS, %6 reused")
                 .arg(s.registered)
                 .arg(s.skipped.size())
                 .arg(s.undistorted)
                 .arg(s.withTime)
                 .arg(s.withGps)
                 .arg(s.reused);
    for (const QString &skipped : s.skipped)
        lines << QStringLiteral("  skipped %1").arg(skipped);
    lines << QStringLiteral("frame: %1").arg(s.frame);
    lines << QStringLiteral("model: %1").arg(s.model);
    lines << (s.earliest.isEmpty() ? QStringLiteral("time range: no capture times")
                                   : QStringLiteral("time range: %1 to %2").arg(s.earliest, s.latest));
    return lines.join(u'\n') + u'\n';
}
