// dataset-build run as a user runs it, on a small reconstruction of the
// sample place with one camera of every lens model, photographs with and
// without EXIF time and GPS, one photograph missing and one corrupt. The
// dataset is read back through the viewer's own index reader and checked
// against the fixture's own projections and positions.
#include "ColmapFixture.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <dataset/PhotoMetadata.h>
#include <dataset/TimeFilter.h>
#include <dataset/lumifoldIndexRead.h>
#include <photos/overlays/MapPosition.h>
#include <scene/PhotoGeoSearch.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using TestFiles::fileBytes;

namespace {

// One degree of latitude comes to about 111319.49 metres. makeInput divides by it to turn the
// fixture's metres into degrees.
constexpr double metresPerDegree = 3600 * 30.922080775909325;
// The geographic point where knownEnu's metres are zero. agreesWithGps needs the same latitude to
// turn the viewer's metric x back into east metres.
constexpr double originLatitude = 46.1, originLongitude = 8.95, originAltitude = 214;
// Metres per model unit in the simulated GPS. Since it is not 1, the program has to find the scale
// itself.
constexpr double gpsScale = 1.5;

// What one run of the program left behind. An exit of -1 means that there was no normal end: not
// started, timed out or crashed.
struct Run {
    int exit = -1;
    QString out, err;
};

// Runs the program to its end and blocks meanwhile. Both output channels are kept apart, because
// the tests expect errors on one and the report on the other.
Run runProgram(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(DATASET_BUILD_PATH), arguments);
    Run run;
    // False both when the program could not start and when two minutes have passed. The Run then
    // goes back with exit -1 and empty texts, so a comparison with a real exit code fails.
    if (!process.waitForFinished(120000))
        return run;
    // After a crash exitCode() means nothing, so it is replaced by -1 and cannot pass for one of
    // the program's own codes.
    run.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The place's east-north-up metres of a fixture point: the sample frame (x
// east, y up, z south) turned 30 degrees about up, scaled and moved.
korm::Point3d knownEnu(const korm::Point3d &p)
{
    const double a = 30 * 3.141592653589793 / 180;
    // The sample's z points south, so north is its negative.
    const double e = p.x, n = -p.z, u = p.y;
    // Turn first, then scale, then shift. The point (2, 0, 0) has e = 2 and n = 0, which gives
    // about 12.6 east, -18.5 north and 5 up.
    return {gpsScale * (std::cos(a) * e - std::sin(a) * n) + 10, gpsScale * (std::sin(a) * e + std::cos(a) * n) - 20,
            gpsScale * u + 5};
}

// Small deterministic noise in metres.
double noise(int i, int axis) { return 0.2 * std::sin(i * 12.9898 + axis * 78.233); }

// Paths and expected content of one generated reconstruction. The model on disk lists two images
// more than fixture does, see the end of makeInput.
struct Input {
    QString model;  // the sparse model folder
    QString images;
    fixture::Model fixture;
};

// The photographs, their EXIF, a missing one and a corrupt one. GPS on the
// first nine images (the fourth of them 60 m off), time on all but two.
Input makeInput(const QString &root, bool binary)
{
    Input input;
    input.fixture = fixture::sampleModel();
    input.images = root + QStringLiteral("/images");
    input.model = root + QStringLiteral("/sparse/0");
    fixture::savePhotographs(input.fixture, input.images);
    for (std::size_t i = 0; i < input.fixture.images.size(); ++i) {
        const fixture::Image &image = input.fixture.images[i];
        // The index spreads the times over three days and ten hours. Image 0 gets 2025:06:02
        // 10:00:00, the earliest, and image 8 gets day 2 + 8 % 3 = 4 and hour 18, the latest.
        // Images 3 and 10 keep an empty text.
        const QString time = i == 3 || i == 10 ? QString() : QStringLiteral("2025:06:0%1 1%2:00:00").arg(2 + i % 3).arg(i % 10);
        // The latitude stays NaN from the tenth image on; these are the photographs the tests
        // expect to have no GPS.
        double latitude = std::nan(""), longitude = 0, altitude = 0;
        if (i < 9) {
            // GPS is derived from the true camera centre, so the fit has a known answer. The noise
            // stays within 0.2 m per axis, while the 60 m east on image 3 makes it a clear outlier
            // for the fit to reject.
            korm::Point3d enu = knownEnu(fixture::centreOf(image));
            for (int k = 0; k < 3; ++k)
                enu[k] += noise(int(i), k) + (i == 3 && k == 0 ? 60 : 0);
            latitude = originLatitude + enu.y / metresPerDegree;
            // A degree of longitude shrinks with the cosine of the latitude: at 46.1 degrees it is
            // about 77.2 km instead of 111.3 km.
            longitude = originLongitude + enu.x / (metresPerDegree * std::cos(originLatitude * 3.141592653589793 / 180));
            altitude = originAltitude + enu.z;
        }
        // This has to follow savePhotographs, which creates the files, and come before the corrupt
        // copy is cut from the first of them.
        fixture::writeExif(input.images + u'/' + image.name, time, latitude, longitude, altitude);
    }
    // A photograph that is not there, and one cut short.
    fixture::Image missing = input.fixture.images[0];
    missing.id = 100;
    missing.name = QStringLiteral("street/missing.jpg");
    // The copy keeps the camera and pose of image 0, but no observations, so the added images
    // bring no points of their own. The corrupt one is copied from this and inherits that.
    missing.points.clear();
    fixture::Image corrupt = missing;
    corrupt.id = 101;
    corrupt.name = QStringLiteral("square/corrupt.jpg");
    const QByteArray whole = fileBytes(input.images + u'/' + input.fixture.images[0].name);
    // Half of a finished JPEG still begins like a proper one, so the damage shows up only when the
    // data ends too early.
    TestFiles::writeFile(input.images + QStringLiteral("/square/corrupt.jpg"), whole.left(whole.size() / 2));
    input.fixture.images.push_back(missing);
    input.fixture.images.push_back(corrupt);
    binary ? fixture::writeBinary(input.fixture, input.model) : fixture::writeText(input.fixture, input.model);
    // The two extra images were needed only while the model was written. Dropping them leaves the
    // 14 that must reach the dataset, so that tests can loop over fixture.images and expect to
    // find each one.
    input.fixture.images.resize(input.fixture.images.size() - 2);
    return input;
}

// Opens an index with the viewer's reader and collects its complaints. The connection keeps a
// reference to reports, so the list must outlive the returned reader; callers declare it first. A
// failed read still returns a reader, with "not read" added to the list.
std::unique_ptr<lumifoldIndexRead> readIndex(const QString &path, QStringList &reports)
{
    auto reader = std::make_unique<lumifoldIndexRead>();
    QObject::connect(reader.get(), &lumifoldIndexRead::error,
                     [&reports](const QString &title, const QString &message) { reports << title + ": " + message; });
    const QByteArray bytes = fileBytes(path);
    if (!reader->readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), path))
        reports << QStringLiteral("not read");
    return reader;
}

// The pixel (x right, y down) where the viewer's camera puts a model point.
bool viewerPixel(const korm::Shotf &shot, const korm::Point3d &p, double &x, double &y)
{
    // The point in camera axes: the offset from the viewpoint, turned by the shot's rotation.
    double q[3];
    for (int r = 0; r < 3; ++r)
        q[r] = shot.rotation(r, 0) * (p.x - shot.viewpoint.x) + shot.rotation(r, 1) * (p.y - shot.viewpoint.y)
            + shot.rotation(r, 2) * (p.z - shot.viewpoint.z);
    // This camera looks along -z, so a depth of zero or more lies beside or behind it and has no
    // pixel. x and y are then left untouched.
    if (q[2] >= 0)
        return false;
    // The principal point is the middle of the viewport, and the focal length is used directly in
    // pixels. With a width of 160, a focal length of 100 and q = (1, 0.5, -5), x is 80 + 100 / 5 =
    // 100.
    x = shot.ViewportPx.x / 2.0 + shot.FocalMm * q[0] / -q[2];
    // The sign differs from x because camera y points up and pixel y down.
    y = shot.ViewportPx.y / 2.0 - shot.FocalMm * q[1] / -q[2];
    return true;
}

// Where a fixture image lies in the dataset: collection and shot index.
bool findShot(const lumifoldIndexRead &index, const QString &name, int &collection, int &shot)
{
    // The output parameters serve as loop counters, so they hold the match on return. After a
    // failure collection equals the count and must not be used as an index.
    for (collection = 0; collection < index.collectionCount(); ++collection) {
        const ImageCollection &c = index.collection(collection);
        // Shots and images are numbered separately, and shotPosition leads from one to the other.
        // Only the end of the path is compared, without the source folder, so the fixture's file
        // names have to differ in their endings.
        for (shot = 0; shot < c.shotCount(); ++shot)
            if (c.imageAt(c.shotPosition(shot)).endsWith(QFileInfo(name).completeBaseName() + QStringLiteral(".jpg")))
                return true;
    }
    return false;
}

}

// The tests share one dataset, built once in initTestCase before the others run. Most only read
// it; secondRunReuses builds into the same folder again and requires the index to stay byte for
// byte the same, so the tests after it still see the first result.
class TestDatasetBuild : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Input m_input;
    QString m_out;
    // Exit code and report of the first build, kept so that several tests can check its text
    // without building again.
    Run m_first;

private slots:
    void initTestCase()
    {
        m_input = makeInput(m_dir.path(), true);
        m_out = m_dir.filePath(QStringLiteral("dataset"));
        // Two jobs here and one in sameBytesWhatever, which compares the two results.
        m_first = runProgram({m_input.model, m_out, QStringLiteral("--collections"), QStringLiteral("folder"),
                              QStringLiteral("--jobs"), QStringLiteral("2")});
    }

    void reportsSkippedPhotographs()
    {
        // Exit 2 marks a finished build that had to skip photographs. A complete one ends with 0,
        // as in staysInsideItsFolder, and a refused one with 1.
        QCOMPARE(m_first.exit, 2);
        // The counts follow from makeInput: 14 images remain without the missing and the corrupt
        // one, images 3 and 10 lack a time, and the first nine have GPS.
        QVERIFY2(m_first.out.contains(QStringLiteral("photographs: 14 registered, 2 skipped, 12 undistorted, "
                                                      "12 with EXIF time, 9 with GPS")),
                 qPrintable(m_first.out));
        QVERIFY(m_first.out.contains(QStringLiteral("skipped street/missing.jpg: photograph \"street/missing.jpg\" not found")));
        QVERIFY2(m_first.out.contains(QStringLiteral("corrupt or truncated")), qPrintable(m_first.out));
        QVERIFY(m_first.out.contains(QStringLiteral("time range: 2025:06:02 10:00:00 to 2025:06:04 18:00:00")));
    }

    void opensWithoutWarnings()
    {
        QStringList reports;
        const auto index = readIndex(m_out + QStringLiteral("/dataset.qdx"), reports);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
        QCOMPARE(index->collectionCount(), 2);
        QCOMPARE(index->collection(0).name(), QStringLiteral("square"));
        QCOMPARE(index->collection(1).thumbnailBarPosition(), 1);
        QCOMPARE(index->collection(0).shotCount() + index->collection(1).shotCount(), 14);
        for (int c = 0; c < 2; ++c) {
            const ImageCollection &collection = index->collection(c);
            // Photographs this small make thumbnails of their own size.
            for (int i = 0; i < collection.imageCount(); ++i) {
                const QImage photo(collection.imageAt(i)), thumbnail(collection.thumbnailAt(i));
                QVERIFY(!photo.isNull());
                QCOMPARE(thumbnail.size(), photo.size());
            }
        }
    }

    // Every point lands, through the written camera, within half a pixel of
    // its spot on the written photograph, for every lens model.
    void projectsExactly()
    {
        QStringList reports;
        const auto index = readIndex(m_out + QStringLiteral("/dataset.qdx"), reports);
        const fixture::Model &model = m_input.fixture;
        // The dataset's frame from two cameras: the shots move by one similarity.
        int c0, s0, c1, s1;
        QVERIFY(findShot(*index, model.images[0].name, c0, s0) && findShot(*index, model.images[13].name, c1, s1));
        const korm::Shotf &a = index->collection(c0).shot(s0), &b = index->collection(c1).shot(s1);
        const korm::Point3d ca = fixture::centreOf(model.images[0]), cb = fixture::centreOf(model.images[13]);
        const korm::Point3d wa(a.viewpoint.x, a.viewpoint.y, a.viewpoint.z), wb(b.viewpoint.x, b.viewpoint.y, b.viewpoint.z);
        // A similarity scales all distances alike, so the distance between two cameras in both
        // frames gives its scale.
        const double scale = korm::norm(wb - wa) / korm::norm(cb - ca);
        // World to camera in the fixture (y down, +z) and in the dataset (y up, -z): the turn between the frames.
        double r0[3][3];
        {
            const auto &q = model.images[0].q;
            const double w = q[0], x = q[1], y = q[2], z = q[3];
            // Rotation matrix of a unit quaternion with w first, taking world axes to the
            // fixture's camera axes.
            const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                    {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                    {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
            // turn = R_dataset^T * flip * R_fixture
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    // Swapping the indices of a.rotation transposes it, which inverts a rotation.
                    // The factor 1, -1, -1 flips y and z between the two camera conventions. The
                    // product goes from fixture world to fixture camera, to dataset camera, to
                    // dataset world.
                    for (int k = 0; k < 3; ++k)
                        sum += a.rotation(k, r) * (k == 0 ? 1 : -1) * m[k][c];
                    r0[r][c] = sum;
                }
        }
        // Turns and scales about the first camera's centre, so that centre lands on its viewpoint
        // by construction.
        const auto toDataset = [&](const korm::Point3d &p) {
            const korm::Point3d d = p - ca;
            korm::Point3d out;
            for (int r = 0; r < 3; ++r)
                out[r] = wa[r] + scale * (r0[r][0] * d.x + r0[r][1] * d.y + r0[r][2] * d.z);
            return out;
        };
        // The second camera supplied only a distance, so its direction is an independent check of
        // the turn. Without it, a wrong frame would show up later as misplaced spots in every
        // photograph.
        QVERIFY(std::fabs(korm::norm(toDataset(cb) - wb)) < 1e-3 * korm::norm(wb - wa));

        int checked = 0;
        for (const fixture::Image &image : model.images) {
            int c, s;
            QVERIFY(findShot(*index, image.name, c, s));
            const korm::Shotf &shot = index->collection(c).shot(s);
            const QImage photo(index->collection(c).imageAt(index->collection(c).shotPosition(s)));
            // viewerPixel takes the middle of the viewport as principal point, so a picture of
            // another size would shift every projection.
            QCOMPARE(photo.size(), QSize(shot.ViewportPx.x, shot.ViewportPx.y));
            for (int point : image.points) {
                double x = 0, y = 0, sx = 0, sy = 0;
                QVERIFY(viewerPixel(shot, toDataset(model.points[std::size_t(point)].position), x, y));
                // The search starts at the projected pixel, so a projection that is far off fails
                // here, and a smaller error fails at the distance check below.
                QVERIFY2(fixture::spotCentre(photo, x, y, sx, sy),
                         qPrintable(QStringLiteral("%1: no spot near %2 %3").arg(image.name).arg(x).arg(y)));
                QVERIFY2(std::hypot(sx - x, sy - y) <= 0.5,
                         qPrintable(QStringLiteral("%1 (%2): spot at %3 %4, projected to %5 %6")
                                        .arg(image.name, model.cameras[std::size_t(image.camera - 1)].model)
                                        .arg(sx).arg(sy).arg(x).arg(y)));
                ++checked;
            }
        }
        // Six points in each of 14 images make 84. The count keeps the test from passing when
        // images carry no points and the inner loop never runs.
        QCOMPARE(checked, 14 * 6);
    }

    // The viewer's metric frame puts the fitted cameras where their GPS says.
    void agreesWithGps()
    {
        // Nine photographs carry GPS and image 3, set 60 m off, is thrown out, which leaves eight.
        QVERIFY2(m_first.out.contains(QStringLiteral("geo fit on 8 photographs")), qPrintable(m_first.out));
        QVERIFY(m_first.out.contains(QStringLiteral("1 rejected")));
        QStringList reports;
        const auto index = readIndex(m_out + QStringLiteral("/dataset.qdx"), reports);
        int compared = 0;
        for (int i = 0; i < 9; ++i) {
            if (i == 3)
                continue;
            int c, s;
            QVERIFY(findShot(*index, m_input.fixture.images[std::size_t(i)].name, c, s));
            const ImageCollection &collection = index->collection(c);
            const korm::Shotf &shot = collection.shot(s);
            // The two positions reach metric space by different ways: the camera through the model
            // transform in the index, the GPS through the photograph's texts. They agree only if
            // the written transform is right.
            const korm::Point3d camera = modelToMetric({shot.viewpoint.x, shot.viewpoint.y, shot.viewpoint.z},
                                                       index->modelTransform());
            const korm::Point3d gps = photoMetricPosition(collection, collection.shotPosition(s), index->metricOffset());
            // Metric x is east metres over the cosine of the latitude.
            const double east = (camera.x - gps.x) * std::cos(originLatitude * 3.141592653589793 / 180);
            // The noise alone can reach 0.2 m on an axis, or 0.28 m across the ground. The limit
            // of 0.6 m leaves room for the fit's own error, yet is far below the 60 m of the
            // outlier.
            QVERIFY2(std::hypot(east, camera.y - gps.y) < 0.6 && std::fabs(camera.z - gps.z) < 0.6,
                     qPrintable(QStringLiteral("%1: %2 %3 %4 against %5 %6 %7").arg(i).arg(camera.x).arg(camera.y)
                                    .arg(camera.z).arg(gps.x).arg(gps.y).arg(gps.z)));
            ++compared;
        }
        QCOMPARE(compared, 8);
    }

    // What the viewer makes of the texts: GO_TO_GEO_POSITION with a photograph's
    // own GPS goes to it, the minimap's GPS dots lie on its camera dots, and
    // the time filter spans the EXIF dates.
    void viewerUsesTheTexts()
    {
        QStringList reports;
        const auto index = readIndex(m_out + QStringLiteral("/dataset.qdx"), reports);
        int found = 0, withGps = 0;
        for (int c = 0; c < index->collectionCount(); ++c) {
            const ImageCollection &collection = index->collection(c);
            QVector<PhotoInfo> infos;
            for (int s = 0; s < collection.shotCount(); ++s) {
                const int at = collection.shotPosition(s);
                // Filled in shot order, so the index that nearestPhotoByLongLat returns can be
                // compared with the shot number.
                infos.push_back({collection.time(at), collection.longitude(at), collection.latitude(at), collection.altitude(at)});
            }
            for (int s = 0; s < collection.shotCount(); ++s) {
                const int at = collection.shotPosition(s);
                // A longitude text of zero degrees stands for no GPS here; the fixture's real ones
                // lie near 8.95 degrees east.
                if (collection.longitude(at).startsWith(QLatin1String("E  0d")))
                    continue;
                const Dms lon = parseDms(collection.longitude(at)), lat = parseDms(collection.latitude(at));
                const double longitude = dmsToDegrees(lon.degrees, lon.minutes, lon.seconds);
                const double latitude = dmsToDegrees(lat.degrees, lat.minutes, lat.seconds);
                QCOMPARE(nearestPhotoByLongLat(infos, {longitude, latitude}, -1), s);
                ++found;
            }
            const auto cameras = mapPositions(collection, index->modelTransform(), index->metricOffset(), true);
            const auto gps = mapPositions(collection, index->modelTransform(), index->metricOffset(), false);
            QCOMPARE(cameras.size(), std::size_t(collection.shotCount()));
            // The minimap takes GPS for dated photographs; those with GPS sit on their cameras.
            for (std::size_t i = 0; i < gps.size(); ++i) {
                const int at = collection.shotPosition(int(i));
                // Image 3 has GPS but no time, so it is left out here, and its 60 m offset never
                // meets the limit below.
                if (collection.time(at) == QLatin1String("0.0") || collection.longitude(at).startsWith(QLatin1String("E  0d")))
                    continue;
                QVERIFY(korm::norm(gps[i].position - cameras[i].position) < 1.2);
                ++withGps;
            }
            const TimeFilter filter(collection.times(), collection.imageCount(), 100);
            QVERIFY(filter.earliest() >= 0);
            // Comparing the texts as strings gives the order in time as long as they run from the
            // year down to the second with leading zeros.
            QVERIFY(collection.time(filter.earliest()) <= collection.time(filter.latest()));
        }
        // All nine with GPS count, the outlier too: its own text still leads back to it.
        QCOMPARE(found, 9);
        QCOMPARE(withGps, 8); // the one without a time is placed by its camera
    }

    // Within a collection the sem values run 0, 1, 2 along the images, and dated photographs come
    // in ascending order before those whose time is "0.0". One undated photograph sets untimed,
    // after which any dated one fails.
    void timesAndOrder()
    {
        QStringList reports;
        const auto index = readIndex(m_out + QStringLiteral("/dataset.qdx"), reports);
        for (int c = 0; c < index->collectionCount(); ++c) {
            const ImageCollection &collection = index->collection(c);
            QString previous;
            bool untimed = false;
            for (int i = 0; i < collection.imageCount(); ++i) {
                QCOMPARE(collection.sem(i), i);
                const QString time = collection.time(i);
                if (time == QLatin1String("0.0")) {
                    untimed = true;
                    continue;
                }
                QVERIFY2(!untimed && time >= previous, "photographs with a time come first, by time");
                previous = time;
            }
        }
    }

    void secondRunReuses()
    {
        // Read before the second run, which writes to the same folder.
        const QByteArray index = fileBytes(m_out + QStringLiteral("/dataset.qdx"));
        const Run second = runProgram({m_input.model, m_out, QStringLiteral("--collections"), QStringLiteral("folder")});
        // Still 2, as the missing and the corrupt photograph are skipped again.
        QCOMPARE(second.exit, 2);
        QVERIFY2(second.out.contains(QStringLiteral("14 reused")), qPrintable(second.out));
        QVERIFY(second.out.contains(QStringLiteral("model: model.tessary, reused")));
        QCOMPARE(fileBytes(m_out + QStringLiteral("/dataset.qdx")), index);
    }

    // One thread or two: the same bytes; and the text form gives the same dataset.
    void sameBytesWhatever()
    {
        QTemporaryDir dir;
        // makeInput has no randomness, so this input differs from the first only in its folder and
        // in the text form of the model.
        const Input text = makeInput(dir.path(), false);
        const QString out = dir.filePath(QStringLiteral("one"));
        const Run run = runProgram({text.model, out, QStringLiteral("--collections"), QStringLiteral("folder"),
                                    QStringLiteral("--jobs"), QStringLiteral("1")});
        QCOMPARE(run.exit, 2);
        for (const QString &file : {QStringLiteral("dataset.qdx"), QStringLiteral("photos/street/ground_05.jpg"),
                                    QStringLiteral("thumbs/square/ground_12.jpg"), QStringLiteral("model.tessary")})
            QVERIFY2(fileBytes(out + u'/' + file) == fileBytes(m_out + u'/' + file), qPrintable(file));
    }

    void stopsWithOneLine_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("output"); // relative to the test folder
        QTest::addColumn<QString>("message");
        // The images folder holds the source photographs, which a build must not mix with its
        // output.
        QTest::newRow("non-empty folder") << QStringList() << "images"
                                          << "is not empty and holds no earlier build; use --force";
        // The sample has seven cameras, so grouping by camera gives seven collections.
        QTest::newRow("three collections") << QStringList{"--collections", "camera"} << "cameras"
                                           << "the photographs fall into 7 collections, the viewer shows two at most: "
                                              "\"camera 1\", \"camera 2\"";
        QTest::newRow("unknown start") << QStringList{"--start", "nowhere.jpg"} << "start"
                                       << "--start: the reconstruction has no photograph nowhere.jpg";
        QTest::newRow("bad option") << QStringList{"--jobs", "0"} << "jobs" << "--jobs takes a whole number of at least 1";
        QTest::newRow("output is a file") << QStringList() << "sparse/0/cameras.bin" << "is not a folder";
    }

    void stopsWithOneLine()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, output);
        QFETCH(QString, message);
        const QString out = m_dir.filePath(output);
        // The listing covers only the top level of the test folder. Together with the comparison
        // at the end it shows that a refused run creates no output folder there.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const Run run = runProgram(QStringList{m_input.model, out} + extra);
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // Exactly one newline: the message is a single line, without a usage text or a second
        // error after it.
        QCOMPARE(run.err.count(u'\n'), 1);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A photograph named from outside the images folder lands inside OUTDIR;
    // --force writes beside a file of the user's without touching it; the map
    // is copied in with its corners.
    void staysInsideItsFolder()
    {
        QTemporaryDir dir;
        fixture::Model model = fixture::sampleModel();
        model.cameras.resize(1);
        model.images.resize(2);
        // Only the first camera is left, so the second image has to refer to it. The points stay
        // complete, which keeps the images' indices into them valid.
        model.images[1].camera = 1;
        model.images[1].name = QStringLiteral("../outside.jpg");
        fixture::savePhotographs(model, dir.filePath(QStringLiteral("images")));
        fixture::writeText(model, dir.filePath(QStringLiteral("sparse/0")));
        const QString out = dir.filePath(QStringLiteral("out"));
        // The folder and the user's file exist before the run, so without --force it would be
        // refused as not empty.
        QDir().mkpath(out);
        TestFiles::writeFile(out + QStringLiteral("/mine.txt"), "the user's");
        QImage(64, 32, QImage::Format_RGB32).save(dir.filePath(QStringLiteral("map.png")));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // The four corner numbers are longitude and latitude of the top corner, then of the bottom
        // corner, as the comparisons with the index below show.
        const Run run = runProgram({dir.filePath(QStringLiteral("sparse/0")), out, QStringLiteral("--force"), QStringLiteral("--map"),
                                    dir.filePath(QStringLiteral("map.png")), QStringLiteral("--map-corners"), QStringLiteral("8.9"),
                                    QStringLiteral("46.2"), QStringLiteral("9.0"), QStringLiteral("46.1")});
        QVERIFY2(run.exit == 0, qPrintable(run.out + run.err));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(fileBytes(out + QStringLiteral("/mine.txt")), QByteArray("the user's"));
        // The leading "../" is gone, and the photograph lies in a folder below photos.
        QVERIFY(QFileInfo(out + QStringLiteral("/photos/outside/1_outside.jpg")).isFile());
        QStringList reports;
        const auto index = readIndex(out + QStringLiteral("/dataset.qdx"), reports);
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
        QCOMPARE(index->mapImagePath(), out + QStringLiteral("/map.png"));
        QCOMPARE(index->mapTopCorner(), korm::Point3d(8.9, 46.2, 0));
        QCOMPARE(index->mapBottomCorner(), korm::Point3d(9.0, 46.1, 0));
        QCOMPARE(index->collection(0).imageCount(), 2);
    }

    void refusesUnsupportedModels()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("model")));
        TestFiles::writeFile(dir.filePath(QStringLiteral("model/cameras.txt")), "1 FOV 100 100 90 90 50 50 0.9\n");
        // An image takes two lines in this format, the second for its observations, so the blank
        // line is part of the entry. No a.jpg is created: the run must stop at the lens model, not
        // merely skip a missing photograph.
        TestFiles::writeFile(dir.filePath(QStringLiteral("model/images.txt")), "1 1 0 0 0 0 0 0 1 a.jpg\n\n");
        TestFiles::writeFile(dir.filePath(QStringLiteral("model/points3D.txt")), "");
        const Run run = runProgram({dir.filePath(QStringLiteral("model")), dir.filePath(QStringLiteral("out"))});
        QCOMPARE(run.exit, 1);
        QVERIFY2(run.err.contains(QStringLiteral("camera 1 of a.jpg uses the FOV model, which is not supported")),
                 qPrintable(run.err));
    }
};

TORVEX_REGISTER_TEST(TestDatasetBuild);
#include "tst_DatasetBuild.moc"
