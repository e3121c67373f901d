// The generated sample dataset as its consumers see it: the index through the
// viewer's own reader, the NVM file through the real converter, and the same
// bytes again for the same seed.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <IndexWriter.h>
#include <PhotoMark.h>
#include <SampleGenerator.h>
#include <SampleGeoFrame.h>

#include <dataset/PhotoMetadata.h>
#include <dataset/lumifoldIndexRead.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using TestFiles::fileBytes;

namespace {

// The dataset that the tests share is made with this seed; sameSeedSameBytes() repeats it and also
// tries the next one.
constexpr quint64 testSeed = 7;

// Reads an index or project the way the viewer does; reports go to `reports`.
std::unique_ptr<lumifoldIndexRead> readIndex(const QString &path, bool &ok, QStringList &reports)
{
    auto reader = std::make_unique<lumifoldIndexRead>();
    // Connected before the read, so that reports made during it are caught. The lambda keeps a
    // reference to `reports`, which therefore has to outlive the reader; the callers declare the
    // list first.
    QObject::connect(reader.get(), &lumifoldIndexRead::error,
                     [&reports](const QString &title, const QString &message) { reports << title + ": " + message; });
    const QByteArray bytes = fileBytes(path);
    ok = reader->readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), path);
    return reader;
}

// Equal to the given number of significant digits (absolute below 1, where
// rotation entries near 0 have no meaningful relative error).
bool sameTo(double a, double b, double digits)
{
    // Half a unit in the last wanted digit, scaled by the larger value but at least by 1. With 7
    // digits, values near 200 may differ by 0.5 * 10^-6 * 200 = 0.0001, and a rotation entry of
    // 0.001 by 0.0000005.
    return std::fabs(a - b) <= 0.5 * std::pow(10.0, 1 - digits) * std::max({std::fabs(a), std::fabs(b), 1.0});
}

// Returns an empty string when the cameras agree, otherwise the first difference in words, which
// the tests print. The camera read back holds floats and the made one doubles, hence the
// comparison by significant digits.
QString sameCamera(const korm::Shotf &read, const korm::Shotd &made, double digits)
{
    for (int k = 0; k < 3; ++k)
        if (!sameTo(read.viewpoint[k], made.viewpoint[k], digits))
            return QStringLiteral("viewpoint %1: %2 against %3").arg(k).arg(read.viewpoint[k]).arg(made.viewpoint[k]);
    for (int i = 0; i < 16; ++i)
        if (!sameTo(read.rotation[i], made.rotation[i], digits))
            return QStringLiteral("rotation %1: %2 against %3").arg(i).arg(read.rotation[i]).arg(made.rotation[i]);
    // Only the focal length gets a tolerance. The viewport must match exactly, the centre exactly
    // once narrowed to float, and the pixel size must be 1, whatever the made camera says.
    if (!sameTo(read.FocalMm, made.FocalMm, digits) || read.ViewportPx.x != made.ViewportPx.x
        || read.ViewportPx.y != made.ViewportPx.y || read.CenterPx.x != float(made.CenterPx.x)
        || read.CenterPx.y != float(made.CenterPx.y) || read.PixelSizeMm.x != 1 || read.PixelSizeMm.y != 1)
        return QStringLiteral("intrinsics differ");
    return {};
}

// The largest difference of the three channels.
int colourDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Copies the photographs of one collection in the generator's order, so that entry i can be
// compared with shot i of the same collection in the index.
std::vector<SamplePhoto> photosOf(const SampleGenerator &generator, int collection)
{
    std::vector<SamplePhoto> photos;
    for (const SamplePhoto &p : generator.cameras().photos())
        if (p.collection == collection)
            photos.push_back(p);
    return photos;
}

}

// initTestCase() writes one small dataset into a temporary folder, and most tests only read it:
// they load a file the way its consumer would and compare the result with the cameras the
// generator still holds. The converter test also adds its own output files to that folder. The
// tests on repeatability and on refused folders work in folders of their own, so the shared files
// stay as generated.
class tst_SampleDataset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void indexReadsBackInTheViewer();
    void framedCollectionComesBackInTheModelFrame();
    void timesSpanFourDays();
    void positionTextsMatchTheCameras();
    void converterRecoversTheCameras();
    void picturesAndModelsAreWritten();
    void sameSeedSameBytes();
    void refusedFolderKeepsItsFiles_data();
    void refusedFolderKeepsItsFiles();

private:
    QTemporaryDir m_dir;
    // Kept after its run as the reference: its cameras are what the values read back are measured
    // against.
    std::unique_ptr<SampleGenerator> m_generator;
};

void tst_SampleDataset::initTestCase()
{
    QVERIFY(m_dir.isValid());
    SampleOptions options;
    options.seed = testSeed;
    // The counts and sizes expected below, such as 8 and 4 shots and photos of 320 x 240, belong
    // to the small dataset.
    options.small = true;
    m_generator = std::make_unique<SampleGenerator>(options);
    QString error;
    QVERIFY2(m_generator->run(m_dir.path(), error), qPrintable(error));
}

void tst_SampleDataset::indexReadsBackInTheViewer()
{
    // Both index files describe the same photographs and must pass the same checks; the end of
    // this test looks at the model file the second one names.
    for (const QString &name : {QStringLiteral("sample.qdx"), QStringLiteral("sample-tessary.qdx")}) {
        bool ok = false;
        QStringList reports;
        const auto index = readIndex(m_dir.filePath(name), ok, reports);
        QVERIFY(ok);
        // Reading can succeed and still report a problem, so the reports are checked apart from
        // `ok`.
        QCOMPARE(reports, QStringList());
        QVERIFY2(QFileInfo(index->modelPath).isFile(), qPrintable(index->modelPath));
        QVERIFY(QFileInfo(index->mapImagePath()).isFile());
        QCOMPARE(index->collectionCount(), 2);
        QCOMPARE(index->collection(0).name(), QStringLiteral("Ground level"));
        QCOMPARE(index->collection(0).thumbnailBarPosition(), 0);
        QCOMPARE(index->collection(1).thumbnailBarPosition(), 1);
        QCOMPARE(index->collection(0).shotCount(), 8);
        QCOMPARE(index->collection(1).shotCount(), 4);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < index->collection(c).imageCount(); ++i)
                QVERIFY(QFileInfo(index->collection(c).imagePath(i)).isFile()
                        && QFileInfo(index->collection(c).thumbnailPath(i)).isFile());
        QCOMPARE(index->modelTransform(), SampleGeoFrame::modelTransform());
        // The offset needs nine digits, more than the cameras, which come back as floats and are
        // held to six or seven.
        for (int k = 0; k < 3; ++k)
            QVERIFY(sameTo(index->metricOffset()[k], SampleGeoFrame::metricOffset()[k], 9));
        // The viewer has to start at the first ground photograph exactly as it was read; the next
        // check ties that camera to the one the generator made.
        QCOMPARE(index->startCamera, index->collection(0).shot(0));
        const QString difference = sameCamera(index->startCamera, m_generator->cameras().photos().front().camera, 7);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    bool ok = false;
    QStringList reports;
    QVERIFY(readIndex(m_dir.filePath(QStringLiteral("sample-tessary.qdx")), ok, reports)->modelPath.endsWith(
        QLatin1String("/sample.tessary")));
}

void tst_SampleDataset::framedCollectionComesBackInTheModelFrame()
{
    bool ok = false;
    QStringList reports;
    const auto index = readIndex(m_dir.filePath(QStringLiteral("sample.qdx")), ok, reports);
    QVERIFY(ok);
    // Makes sure the file really uses a shot frame. Without this the comparison below would pass
    // just as well for cameras written directly in the model's frame.
    QVERIFY(fileBytes(m_dir.filePath(QStringLiteral("sample.qdx"))).contains("shotFrame=\""));
    const std::vector<SamplePhoto> oblique = photosOf(*m_generator, 1);
    // Equal counts first, so that shot(i) stays in range in the loop.
    QCOMPARE(index->collection(1).shotCount(), int(oblique.size()));
    for (int i = 0; i < int(oblique.size()); ++i) {
        // Six digits, one fewer than for the start camera, as these cameras also go through the
        // change of frame.
        const QString difference = sameCamera(index->collection(1).shot(i), oblique[size_t(i)].camera, 6);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("photo %1: ").arg(i) + difference));
    }
}

void tst_SampleDataset::timesSpanFourDays()
{
    bool ok = false;
    QStringList reports;
    const auto index = readIndex(m_dir.filePath(QStringLiteral("sample.qdx")), ok, reports);
    for (int c = 0; c < 2; ++c) {
        QSet<QDate> days;
        // Starts invalid in each collection, so the first photograph has nothing to follow. After
        // that every time must be strictly later than the one before.
        QDateTime previous;
        for (const QString &text : index->collection(c).times()) {
            const QDateTime time = parsePhotoTime(text);
            QVERIFY2(time.isValid(), qPrintable(text));
            QVERIFY2(!previous.isValid() || previous < time, qPrintable(text));
            previous = time;
            days.insert(time.date());
        }
        // Counted in each collection separately. The second has only four photographs, so each of
        // them must fall on a day of its own.
        QCOMPARE(days.size(), 4);
    }
}

void tst_SampleDataset::positionTextsMatchTheCameras()
{
    bool ok = false;
    QStringList reports;
    const auto index = readIndex(m_dir.filePath(QStringLiteral("sample.qdx")), ok, reports);
    for (int c = 0; c < 2; ++c) {
        const std::vector<SamplePhoto> photos = photosOf(*m_generator, c);
        for (int i = 0; i < int(photos.size()); ++i) {
            // The same place reached in two ways: from the longitude and latitude texts in the
            // index, and from the camera the generator made, taken through the model's transform.
            // An error in the texts, the offset or the transform pulls the two apart, and no axis
            // may differ by 0.05 or more.
            const korm::Point3d fromTexts = photoMetricPosition(index->collection(c), i, index->metricOffset());
            const korm::Point3d fromCamera = modelToMetric(photos[size_t(i)].camera.viewpoint, index->modelTransform());
            for (int k = 0; k < 3; ++k)
                QVERIFY2(std::fabs(fromTexts[k] - fromCamera[k]) < 0.05,
                         qPrintable(index->collection(c).longitude(i) + u' ' + index->collection(c).latitude(i)));
        }
    }
    // The reading side agrees on the hemispheres: the place is north and east.
    QVERIFY(index->collection(0).longitude(0).startsWith(u'E'));
    QVERIFY(index->collection(0).latitude(0).startsWith(u'N'));
}

void tst_SampleDataset::converterRecoversTheCameras()
{
    QProcess brindle;
    // The NVM file is given by its bare name, so the converter has to run inside the dataset's
    // folder.
    brindle.setWorkingDirectory(m_dir.path());
    brindle.start(QStringLiteral(BRINDLE_PATH), {QStringLiteral("m"), QStringLiteral("sample.nvm")});
    // False after 60 seconds, and also when the program could not be started at all.
    QVERIFY(brindle.waitForFinished(60000));
    // A warning on the error stream counts as a failure even when the exit code is 0.
    QCOMPARE(brindle.readAllStandardError(), QByteArray());
    QCOMPARE(brindle.exitCode(), 0);

    bool ok = false;
    QStringList reports;
    const auto project = readIndex(m_dir.filePath(QStringLiteral("sample.nvm0.plexa")), ok, reports);
    QVERIFY(ok);
    // The converter puts the photographs of both collections into one, which must keep the
    // generator's order because the loop below pairs them by position.
    QCOMPARE(project->collectionCount(), 1);
    const std::vector<SamplePhoto> &photos = m_generator->cameras().photos();
    QCOMPARE(project->collection(0).shotCount(), int(photos.size()));
    for (int i = 0; i < int(photos.size()); ++i) {
        const QString difference = sameCamera(project->collection(0).shot(i), photos[size_t(i)].camera, 6);
        QVERIFY2(difference.isEmpty(), qPrintable(photos[size_t(i)].name + u' ' + difference));
        // The converter writes the NVM's bare names; the import finds them beside the project.
        const QString &image = project->collection(0).imagePath(i);
        QVERIFY2(QFileInfo(image).isFile(), qPrintable(image));
    }
    // Every point was measured at least twice, so the cloud (a vertex per
    // measurement) holds at least twice as many vertices as there are points.
    const QByteArray nvm = fileBytes(m_dir.filePath(QStringLiteral("sample.nvm")));
    const QList<QByteArray> lines = nvm.split('\n');
    const int points = lines.at(3 + int(photos.size()) + 1).toInt();
    QVERIFY(points > 100);
    const QByteArray cloud = fileBytes(m_dir.filePath(QStringLiteral("sample.nvm_0.ply")));
    // 15 is the length of "element vertex ", so `at` points to the first digit of the count, which
    // runs to the end of the line.
    const qsizetype at = cloud.indexOf("element vertex ") + 15;
    QVERIFY(cloud.mid(at, cloud.indexOf('\n', at) - at).toInt() >= 2 * points);
}

void tst_SampleDataset::picturesAndModelsAreWritten()
{
    const SamplePhoto &first = m_generator->cameras().photos().front();
    const QImage photo(m_dir.filePath(SampleGenerator::photoPath(first)));
    QCOMPARE(photo.size(), QSize(320, 240));
    QCOMPARE(QImage(m_dir.filePath(SampleGenerator::thumbnailPath(first))).size(), QSize(80, 60));
    // DXT1 with the whole chain: 320 x 240 down to 1 x 1 is nine levels.
    const QByteArray dds = fileBytes(m_dir.filePath(QStringLiteral("photos/ground_00.dds")));
    QVERIFY(dds.startsWith("DDS "));
    QCOMPARE(dds.mid(84, 4), QByteArray("DXT1"));
    // Byte 28 is the lowest byte of the header's little-endian level count, enough for any count
    // below 256.
    QCOMPARE(quint8(dds[28]), quint8(9));
    qint64 blocks = 0;
    // Sides halve rounding down, never below 1, and a partly filled block counts as a whole one:
    // 10 x 7 needs 3 x 2 blocks. The nine levels take 4800 + 1200 + 300 + 80 + 20 + 6 + 2 + 1 + 1
    // = 6410 blocks.
    for (int w = 320, h = 240, k = 0; k < 9; ++k, w = std::max(1, w / 2), h = std::max(1, h / 2))
        blocks += qint64((w + 3) / 4) * ((h + 3) / 4);
    // 128 bytes for the magic and header, then 8 for each block: 128 + 8 * 6410 = 51408.
    QCOMPARE(qint64(dds.size()), 128 + 8 * blocks);
    // The photo is not blank: the place fills much of it with more than the sky colour.
    QSet<QRgb> colours;
    // Every eighth pixel both ways gives 40 * 30 = 1200 samples of the photo.
    for (int y = 0; y < photo.height(); y += 8)
        for (int x = 0; x < photo.width(); x += 8)
            colours.insert(photo.pixel(x, y));
    QVERIFY(colours.size() > 100);
    // The corner mark stands in the top left corner only, in the photo and its thumbnail.
    const QImage thumbnail(m_dir.filePath(SampleGenerator::thumbnailPath(first)));
    for (const QImage &picture : {photo, thumbnail}) {
        const int w = picture.width(), h = picture.height();
        // The middle of the bar, away from its edges, where scaling and JPEG blur the colour.
        const QPoint inMark(PhotoMark::leftBar(picture.size()).center());
        QVERIFY(colourDistance(picture.pixel(inMark), PhotoMark::color().rgb()) < 40);
        // The same point mirrored left to right and top to bottom, so a flipped picture fails. The
        // gap between 40 and 100 keeps a blurred mark and a plain background apart.
        for (const QPoint &mirror : {QPoint(w - 1 - inMark.x(), inMark.y()), QPoint(inMark.x(), h - 1 - inMark.y())})
            QVERIFY(colourDistance(picture.pixel(mirror), PhotoMark::color().rgb()) > 100);
    }
    for (const char *name : {"sample.tessary", "sample-compressed.tessary"})
        QVERIFY2(QFileInfo(m_dir.filePath(QLatin1String(name))).size() > 1000, name);
    // Both files have to be more than a stub, and the compressed one has to be the smaller.
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("sample-compressed.tessary"))).size()
            < QFileInfo(m_dir.filePath(QStringLiteral("sample.tessary"))).size());
}

void tst_SampleDataset::sameSeedSameBytes()
{
    // Sets the same options as initTestCase() apart from the seed, since any other difference
    // could change the bytes too.
    const auto generate = [](quint64 seed, const QString &folder) {
        SampleOptions options;
        options.seed = seed;
        options.small = true;
        QString error;
        return SampleGenerator(options).run(folder, error);
    };
    QTemporaryDir again, other;
    QVERIFY(generate(testSeed, again.path()));
    QVERIFY(generate(testSeed + 1, other.path()));
    for (const char *name : {"sample.qdx", "sample.ply", "sample.nvm"}) {
        const QByteArray first = fileBytes(m_dir.filePath(QLatin1String(name)));
        // Two empty arrays would compare equal, so the reference must hold something first.
        QVERIFY(!first.isEmpty());
        QVERIFY2(fileBytes(again.filePath(QLatin1String(name))) == first, name);
        // Another seed has to change each of these files; otherwise equal bytes would say nothing
        // about the seed.
        QVERIFY2(fileBytes(other.filePath(QLatin1String(name))) != first, name);
    }
}

void tst_SampleDataset::refusedFolderKeepsItsFiles_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    // The output folder would have to be made inside a plain file, which no file system allows.
    // The reason is a part of the error text, here the name of the file in the way.
    QTest::newRow("below a plain file") << "plain-file" << "plain-file/out" << "plain-file";
    // The output is the temporary folder itself, already holding a file with the name the
    // generator gives its own index, so going ahead would overwrite it.
    QTest::newRow("holding a user's file") << "sample.qdx" << "." << "not empty";
}

// A folder that cannot be made, or one that already holds files, fails with
// its reason and the files that were there stay as they were.
void tst_SampleDataset::refusedFolderKeepsItsFiles()
{
    QFETCH(QString, existing);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(TestFiles::writeFile(dir.filePath(existing), "mine"));
    SampleOptions options;
    options.small = true;
    QString error;
    QVERIFY(!SampleGenerator(options).run(dir.filePath(output), error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(TestFiles::fileBytes(dir.filePath(existing)), QByteArray("mine"));
    // The user's file must also be the only entry left, so a refused run may not leave behind
    // files or folders of its own.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{existing});
}

TORVEX_REGISTER_TEST(tst_SampleDataset);
#include "tst_SampleDataset.moc"
