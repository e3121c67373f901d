// The sparse model readers: the same model in text and binary form reads to
// the same reconstruction, and every damaged file stops with a one-line
// reason naming the file, never a crash.
#include "ColmapFixture.h"
#include "TestFiles.h"
#include "TestRegistry.h"

#include <LensModel.h>
#include <ReconstructionReader.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only the path is set, so the other settings of the source keep their defaults. nvmModels() calls
// readReconstruction() directly because it also sets the photo size callback and the model number.
bool read(const QString &path, Reconstruction &r, QString &kind, QString &error)
{
    ReconstructionSource source;
    source.path = path;
    return readReconstruction(source, r, kind, error);
}

}

class TestReconstructionReader : public QObject {
    Q_OBJECT

private slots:
    void readsBothForms_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::newRow("text") << false;
        QTest::newRow("binary") << true;
    }

    void readsBothForms()
    {
        QFETCH(bool, binary);
        QTemporaryDir dir;
        const fixture::Model model = fixture::sampleModel();
        binary ? fixture::writeBinary(model, dir.path()) : fixture::writeText(model, dir.path());
        Reconstruction r;
        QString kind, error;
        QVERIFY2(read(dir.path(), r, kind, error), qPrintable(error));
        QCOMPARE(kind, binary ? QStringLiteral("sparse model (binary)") : QStringLiteral("sparse model (text)"));
        QCOMPARE(r.cameras().size(), model.cameras.size());
        for (const fixture::Camera &c : model.cameras) {
            // This pointer hides the helper read() for the rest of the loop body. Cameras are
            // looked up by id, so their order does not matter here, whereas points and images
            // below are matched by index and must keep the fixture's order.
            const ReconCamera *read = r.camera(c.id);
            QVERIFY(read);
            QCOMPARE(lensModelName(read->model), c.model);
            QCOMPARE(read->width, std::int64_t(c.width));
            QCOMPARE(read->params, c.params);
        }
        QCOMPARE(r.points.size(), model.points.size());
        QCOMPARE(r.points[5].position.x, model.points[5].position.x);
        QCOMPARE(int(r.points[5].colour[1]), model.points[5].colour[1]);
        QCOMPARE(r.images.size(), model.images.size());
        for (std::size_t i = 0; i < model.images.size(); ++i) {
            QCOMPARE(r.images[i].name, model.images[i].name);
            QCOMPARE(r.images[i].camera, std::int64_t(model.images[i].camera));
            QCOMPARE(r.images[i].t.z, model.images[i].t.z);
            QCOMPARE(r.images[i].q[2], model.images[i].q[2]);
            // The measurement of no point is left out.
            QCOMPARE(r.images[i].points, model.images[i].points);
        }
    }

    // A cut of 0 or more wins over the text, so rows with a cut leave the text empty. With -1 the
    // text replaces the file, and an empty text then makes a file of zero bytes.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cut");        // keep this many bytes, or -1
        QTest::addColumn<QByteArray>("text"); // or replace the file by this
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown model") << "cameras.txt" << -1 << QByteArray("1 WIDE_ANGLE 100 100 1 2 3\n")
                                       << "cameras.txt line 1: unknown camera model WIDE_ANGLE";
        QTest::newRow("too few parameters") << "cameras.txt" << -1 << QByteArray("# c\n1 PINHOLE 100 100 1 2 3\n")
                                            << "cameras.txt line 2: PINHOLE takes 4 numeric parameters";
        QTest::newRow("bad number") << "cameras.txt" << -1 << QByteArray("1 SIMPLE_PINHOLE 100 100 1 2 x\n")
                                    << "cameras.txt line 1: SIMPLE_PINHOLE takes 3";
        QTest::newRow("huge size") << "cameras.txt" << -1 << QByteArray("1 SIMPLE_PINHOLE 100 9999999 1 2 3\n")
                                   << "image size out of range";
        QTest::newRow("camera twice") << "cameras.txt" << -1
                                      << QByteArray("1 SIMPLE_PINHOLE 10 10 1 2 3\n1 SIMPLE_PINHOLE 10 10 1 2 3\n")
                                      << "camera 1 listed twice";
        // The fields are id 1, quaternion 1 0 0 0, translation 0 0 0, camera 42 and the name. The
        // empty second line is the image's list of observations, which takes a line even when
        // there are none.
        QTest::newRow("image of no camera") << "images.txt" << -1 << QByteArray("1 1 0 0 0 0 0 0 42 a.jpg\n\n")
                                            << "images.txt line 1: image 1 names camera 42";
        QTest::newRow("image without name") << "images.txt" << -1 << QByteArray("1 1 0 0 0 0 0 0 1\n\n")
                                            << "images.txt line 1: expected IMAGE_ID";
        QTest::newRow("observation cut") << "images.txt" << -1 << QByteArray("1 1 0 0 0 0 0 0 1 a.jpg\n1 2\n")
                                         << "images.txt line 2: expected X Y POINT3D_ID";
        QTest::newRow("colour over 255") << "points3D.txt" << -1 << QByteArray("1 0 0 0 256 0 0 0.1\n")
                                         << "points3D.txt line 1";
        // COLMAP's camera file starts with an 8-byte count, then a 4-byte id, a 4-byte model and
        // 8-byte width and height. The first height therefore fills bytes 24 to 31, and a file of
        // 30 bytes ends inside it.
        QTest::newRow("binary cameras cut") << "cameras.bin" << 30 << QByteArray() << "cameras.bin";
        QTest::newRow("binary images cut") << "images.bin" << 100 << QByteArray() << "images.bin";
        // The 8-byte count and the first point's id, position, colour, error and track length (8 +
        // 24 + 3 + 8 + 8) make 59 bytes, so this cut falls two bytes after them.
        QTest::newRow("binary points cut") << "points3D.bin" << 61 << QByteArray() << "points3D.bin";
        // Read as little-endian this count is 2^63 - 1 with no record behind it, so it has to be
        // held against the file size before anything is allocated from it.
        QTest::newRow("binary count too large") << "cameras.bin" << -1 << QByteArray("\xff\xff\xff\xff\xff\xff\xff\x7f", 8)
                                                << "cameras.bin: the record count does not fit the file";
        QTest::newRow("binary empty") << "images.bin" << -1 << QByteArray() << "images.bin";
    }

    void damagedFiles()
    {
        QFETCH(QString, file);
        QFETCH(int, cut);
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const fixture::Model model = fixture::sampleModel();
        // The form must follow the extension, so that the file replaced below belongs to an
        // otherwise whole model and the reason can only come from that file.
        file.endsWith(QLatin1String(".bin")) ? fixture::writeBinary(model, dir.path()) : fixture::writeText(model, dir.path());
        const QString path = dir.filePath(file);
        // left() returns everything when the file is shorter than the cut, so the fixture's files
        // must stay longer than the cuts in the table, or those rows would damage nothing.
        TestFiles::writeFile(path, cut >= 0 ? TestFiles::fileBytes(path).left(cut) : text);
        Reconstruction r;
        QString kind, error;
        QVERIFY(!read(dir.path(), r, kind, error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(u'\n'));
    }

    void missingReconstruction()
    {
        QTemporaryDir dir;
        Reconstruction r;
        QString kind, error;
        QVERIFY(!read(dir.filePath(QStringLiteral("nothing")), r, kind, error));
        QVERIFY(error.contains(QStringLiteral("does not exist")));
        QVERIFY(!read(dir.path(), r, kind, error));
        QVERIFY2(error.contains(QStringLiteral("holds no sparse model")), qPrintable(error));
    }

    // Several models in one NVM file: the largest by default, another by number.
    void nvmModels()
    {
        QTemporaryDir dir;
        // Two models follow the header, and the last 0 ends the list. After a point's position and
        // colour come the number of its measurements and four values for each: photograph,
        // feature, x, y. In the second model point 0 is measured in photographs 0 and 1, and point
        // 1 in photograph 1 alone, which gives the lists {0} and {0, 1} expected below.
        const QByteArray nvm = "NVM_V3\n\n"
                               "1\na.jpg\t100 1 0 0 0 0 0 0 0 0\n\n1\n1 2 3 10 20 30 1 0 0 5 6\n\n\n\n"
                               "2\nb.jpg\t200 1 0 0 0 0 0 5 0 0\nc.jpg\t200 1 0 0 0 1 0 5 0 0\n\n"
                               "2\n0 0 10 1 2 3 2 0 0 1 1 1 0 2 2\n0 0 20 1 2 3 1 1 0 3 3\n\n\n\n0\n";
        TestFiles::writeFile(dir.filePath(QStringLiteral("scene.nvm")), nvm);
        ReconstructionSource source;
        source.path = dir.filePath(QStringLiteral("scene.nvm"));
        // The NVM text holds no image sizes, so they are supplied here. Half of 64 x 48 gives the
        // centre 32, 24 that follows the focal length 200 in the parameters below.
        source.photoSize = [](const QString &) { return QSize(64, 48); };
        Reconstruction r;
        QString kind, error;
        QVERIFY2(readReconstruction(source, r, kind, error), qPrintable(error));
        QCOMPARE(r.images.size(), std::size_t(2));
        QCOMPARE(r.images[1].name, QStringLiteral("c.jpg"));
        QCOMPARE(r.images[0].points, std::vector<int>({0}));
        QCOMPARE(r.images[1].points, std::vector<int>({0, 1}));
        QCOMPARE(r.camera(r.images[0].camera)->params, std::vector<double>({200, 32, 24}));
        // The centre (1, 0, 5) of an unturned camera: t = -c.
        QCOMPARE(r.images[1].t.x, -1.0);
        QCOMPARE(r.images[1].t.z, -5.0);

        Reconstruction first;
        // Models are numbered from 0: 0 is the one with a single photograph, and 2 is already past
        // the end of the two.
        source.nvmModel = 0;
        QVERIFY(readReconstruction(source, first, kind, error));
        QCOMPARE(first.images.size(), std::size_t(1));
        source.nvmModel = 2;
        Reconstruction none;
        QVERIFY(!readReconstruction(source, none, kind, error));
        QVERIFY2(error.contains(QStringLiteral("holds 2 models")), qPrintable(error));
    }
};

TORVEX_REGISTER_TEST(TestReconstructionReader);
#include "tst_ReconstructionReader.moc"
