// The brindle program itself: command line, exit status, messages, which files
// each mode writes, where photographs are found, and a project that opens in
// the viewer's project import.
#include "ConverterTesting.h"
#include "TestRegistry.h"

#include <dataset/lumifoldIndexRead.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ConverterTest;

namespace {

// What one run of the program left behind. A status of -1 means it did not start, did not finish
// in time or crashed, and so matches none of the exit codes 0, 1 and 2 that the tests expect.
struct Run {
    int status = -1;
    QByteArray out, err;
};

Run brindle(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    // The folder is set for the child process alone. Relative arguments, the folders named in
    // messages and the camera files of photographs not found all depend on it.
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(BRINDLE_PATH), arguments);
    Run run;
    // Waits up to 60000 ms, one minute. If that fails, the defaults are returned and the
    // destructor of QProcess kills a child that is still running.
    if (!process.waitForFinished(60000))
        return run;
    // After a crash exitCode has no meaning, so the exit status is looked at first.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray usageText = "Usage brindle [m|x|a] nvmfile [--images DIR]\nm: to plexa project\nx: to separate xml "
                             "cameras\na: both\n--images DIR: look for the photographs in DIR first\n";

// One camera whose photograph is name, and no points.
QByteArray oneCamera(const QString &name)
{
    // The camera line holds the name, a tab, the focal length 1000, the unit quaternion 1 0 0 0,
    // the centre 0 0 0 and two zeros. The next 0 is the number of points, and the last one ends
    // the list of models.
    return "NVM_V3\n\n1\n" + name.toUtf8() + "\t1000 1 0 0 0 0 0 0 0 0\n\n0\n\n\n\n0\n";
}

// Makes the folders of path and a picture there.
bool makePictureWithFolders(const QString &path, int width, int height)
{
    // The folders come first, as a picture cannot be saved into a missing one; mkpath also
    // succeeds when they already exist.
    return QDir().mkpath(QFileInfo(path).path()) && makePicture(path, width, height);
}

QString canonical(const QString &path)
{
    // Resolves links and ".." so that two spellings of one file compare equal. For a file that
    // does not exist the result is empty, so two missing files would compare equal as well: use it
    // only where the picture was made.
    return QFileInfo(path).canonicalFilePath();
}

// Two cameras of one model; the first photograph exists (made by the test).
// The second one is missing.
const QByteArray twoCameras = "NVM_V3\n\n2\nIMG_1.jpg\t1000 0.9238795 0.3826834 0 0 1 2 3 0.1 0\n"
                              "IMG_2.JPG 850.5 0.5 0.5 0.5 0.5 -4 5.5 6 0 0\n\n2\n"
                              "1 2 3 300 -1 7 2 0 5 1.5 2.5 1 6 3.5 4.5\n4 5 6 10 20 30 1 1 2 3 4\n\n0\n\n";
// Holds for a run from the NVM file's own folder. The current directory and that folder are then
// the same and are named once, as ".", followed by the three images folders relative to the NVM
// file.
const QByteArray secondMissing = "brindle: photograph \"IMG_2.JPG\" not found; folders tried: \".\", \"images\", "
                                 "\"../images\", \"../../images\"\n";

}

// Each run gets a temporary folder of its own, so the slots share no files. The checks look from
// outside at status, output and files; where a project is read back, the viewer's own reader does
// it.
class tst_brindle : public QObject {
    Q_OBJECT

private slots:
    void usage_data();
    void usage();
    void modes_data();
    void modes();
    void projectsBeforeCameraFiles();
    void nvmCannotBeOpened();
    void failedOutputsAreReported();
    void projectOpensInTheViewer();
    void photoLayouts_data();
    void photoLayouts();
    void unreadablePhotograph();
    void badImagesFolder_data();
    void badImagesFolder();
};

void tst_brindle::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList();
    QTest::newRow("one") << QStringList{"a"};
    QTest::newRow("three") << QStringList{"a", "scene.nvm", "more"};
    // Three arguments are too few once the option is named, and four are accepted only with
    // "--images" spelled exactly and in third place, as the two rows after this one show.
    QTest::newRow("images without its folder") << QStringList{"a", "scene.nvm", "--images"};
    QTest::newRow("four, no images option") << QStringList{"a", "scene.nvm", "--image", "."};
    QTest::newRow("images option first") << QStringList{"--images", ".", "a", "scene.nvm"};
    QTest::newRow("five") << QStringList{"a", "scene.nvm", "--images", ".", "more"};
}

void tst_brindle::usage()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    // A valid NVM file lies ready on purpose: if the arguments were accepted by mistake, the run
    // would leave output files behind and the listing at the end would differ.
    QVERIFY(writeFile(dir.filePath(QStringLiteral("scene.nvm")), twoCameras));
    const Run run = brindle(arguments, dir.path());
    // Wrong arguments print the help on standard output and end with status 0, not with an error.
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, usageText);
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(filesIn(dir.path()), QStringList{"scene.nvm"});
}

void tst_brindle::modes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("written");

    // The cloud is expected in every row, even for mode letters the program does not know.
    const QStringList clouds{"scene.nvm", "scene.nvm_0.ply"};
    const QStringList project{"scene.nvm0.plexa"};
    // IMG_1.jpg is the picture the test makes, not an output. IMG_2.xml is expected although its
    // photograph is missing, because a camera file is written for that camera too.
    const QStringList cameras{"IMG_1.jpg", "IMG_1.xml", "IMG_2.xml"};
    QTest::newRow("m") << "m" << clouds + project + QStringList{"IMG_1.jpg"};
    QTest::newRow("x") << "x" << clouds + cameras;
    QTest::newRow("a") << "a" << clouds + project + cameras;
    QTest::newRow("q") << "q" << clouds + QStringList{"IMG_1.jpg"};
    // The mode is compared as a whole and by case: neither "M" nor "ma" counts as "m", and both
    // give just the cloud.
    QTest::newRow("upper case M") << "M" << clouds + QStringList{"IMG_1.jpg"};
    QTest::newRow("ma") << "ma" << clouds + QStringList{"IMG_1.jpg"};
}

void tst_brindle::modes()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, written);

    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("scene.nvm")), twoCameras));
    QVERIFY(makePicture(dir.filePath(QStringLiteral("IMG_1.jpg")), 64, 48));
    const Run run = brindle({mode, QStringLiteral("scene.nvm")}, dir.path());
    QCOMPARE(run.err, secondMissing);
    // Status 2 means that the outputs were written but a photograph was missing.
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    // The rows join their lists by kind of output, whereas filesIn returns names in sorted order.
    written.sort();
    QCOMPARE(filesIn(dir.path()), written);
    // The header takes 276 bytes and three vertices 48, together 324. That is one vertex more than
    // the two points listed in twoCameras.
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("scene.nvm_0.ply"))).size(), 276 + 3 * 16);
}

void tst_brindle::projectsBeforeCameraFiles()
{
    // Each dataset's photograph is named so that its camera file is the other
    // dataset's project: only if every project is written before any camera
    // file do both end up holding a camera.
    QTemporaryDir dir;
    // With ".jpg" exchanged for ".xml", the first model's camera file becomes s.xml1.plexa, which
    // is the project of the second model, and the second model's becomes s.xml0.plexa. This works
    // only because the NVM file is called s.xml.
    const QByteArray text = "NVM_V3\n\n1\ns.jpg1.plexa\t1 1 0 0 0 0 0 0 0 0\n\n0\n\n\n\n"
                            "1\ns.jpg0.plexa\t1 1 0 0 0 0 0 0 0 0\n\n0\n\n\n\n0\n";
    QVERIFY(writeFile(dir.filePath(QStringLiteral("s.xml")), text));
    const Run run = brindle({QStringLiteral("a"), QStringLiteral("s.xml")}, dir.path());
    QCOMPARE(run.err.count('\n'), 2); // the photographs are not there
    QCOMPARE(run.status, 2);
    QVERIFY(fileBytes(dir.filePath(QStringLiteral("s.xml0.plexa"))).startsWith("<PlexaRaster label=\"s.jpg\">"));
    // This is the check that catches writing model by model: the second model's project would then
    // replace the first model's camera file.
    QVERIFY(fileBytes(dir.filePath(QStringLiteral("s.xml1.plexa"))).startsWith("<PlexaRaster label=\"s.jpg\">"));
}

void tst_brindle::nvmCannotBeOpened()
{
    QTemporaryDir dir;
    // A folder bearing the NVM file's name exists but cannot be read as a file, so a mere test for
    // existence would not be enough.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.nvm")));
    for (const QString &nvm : {QStringLiteral("missing.nvm"), QStringLiteral("folder.nvm")}) {
        const Run run = brindle({QStringLiteral("a"), nvm}, dir.path());
        // Greater than 0 rules out success and also the -1 that brindle() returns for a crash or a
        // timeout.
        QVERIFY(run.status > 0);
        QVERIFY2(run.err.startsWith("brindle: cannot open the NVM file \"" + nvm.toUtf8() + "\": "), run.err);
        QCOMPARE(run.out, QByteArray());
    }
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void tst_brindle::failedOutputsAreReported()
{
    // The cloud's name is taken by a folder and the second camera's folder is
    // missing: both are reported, everything else is still written. Outputs not
    // written decide the status over the photograph not found.
    QTemporaryDir dir;
    QByteArray text = twoCameras;
    text.replace("IMG_2.JPG", "gone/IMG_2.JPG");
    QVERIFY(writeFile(dir.filePath(QStringLiteral("scene.nvm")), text));
    // With a folder of that name in the way, the cloud cannot be created, whatever rights the test
    // runs with.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("scene.nvm_0.ply")));
    const Run run = brindle({QStringLiteral("a"), QStringLiteral("scene.nvm")}, dir.path());
    // Two photographs are missing as well, which alone would give 2; a failed output takes
    // precedence and gives 1.
    QCOMPARE(run.status, 1);
    const QList<QByteArray> lines = run.err.split('\n');
    // Four messages, each ending in a line break, split into five parts, the last one empty.
    // Photographs are reported first, then the cloud, then the camera file.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(lines[0].startsWith("brindle: photograph \"IMG_1.jpg\" not found"), lines[0]);
    QVERIFY2(lines[1].startsWith("brindle: photograph \"gone/IMG_2.JPG\" not found"), lines[1]);
    QCOMPARE(lines[2], QByteArray("brindle: cannot create the point cloud \"scene.nvm_0.ply\""));
    QVERIFY2(lines[3].startsWith("brindle: cannot create \"gone/IMG_2.xml\": "), lines[3]);
    // The project is written even though its cloud failed. The extra parentheses keep the commas
    // inside the braces from being taken as separate macro arguments.
    QCOMPARE(filesIn(dir.path()), (QStringList{"IMG_1.xml", "scene.nvm", "scene.nvm0.plexa"}));
}

void tst_brindle::projectOpensInTheViewer()
{
    // Run from the folder above the NVM file: the photographs are found next to
    // it, and the project refers to the cloud beside itself.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
    const QString nvm = dir.filePath(QStringLiteral("data/scene.nvm"));
    QVERIFY(writeFile(nvm, twoCameras));
    QVERIFY(makePicture(dir.filePath(QStringLiteral("data/IMG_1.jpg")), 64, 48));
    const Run run = brindle({QStringLiteral("a"), QStringLiteral("data/scene.nvm")}, dir.path());
    // Folders are shown relative to the current directory. After "." come the NVM file's folder
    // "data", then data/images, data/../images shortened to "images", and data/../../images
    // shortened to "../images".
    QCOMPARE(run.err, QByteArray("brindle: photograph \"IMG_2.JPG\" not found; folders tried: \".\", \"data\", "
                                 "\"data/images\", \"images\", \"../images\"\n"));
    QCOMPARE(run.status, 2);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("data/IMG_1.xml"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("IMG_2.xml")))); // not found: the current directory

    std::vector<Dataset> expected;
    QStringList problems, missingPhotos;
    // Reads the same NVM file inside the test, giving the cameras in double precision as the
    // reference for what the viewer gets back from the written project.
    QVERIFY(readNvm(nvm, PhotoLocator(nvm), expected, problems, missingPhotos));
    QCOMPARE(missingPhotos.size(), 1);
    QCOMPARE(expected.at(0).shots.at(0).ViewportPx, korm::Point2i(64, 48));

    const QString projectPath = dir.filePath(QStringLiteral("data/scene.nvm0.plexa"));
    const QByteArray bytes = fileBytes(projectPath);
    lumifoldIndexRead index;
    QVERIFY(index.readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), projectPath));
    // The project names its cloud relative to itself, so this path comes out right only if the
    // reader is given the project's path along with its bytes.
    QCOMPARE(index.modelPath, dir.filePath(QStringLiteral("data/scene.nvm_0.ply")));
    QVERIFY(QFile::exists(index.modelPath));
    const ImageCollection &c = index.collection(0);
    QCOMPARE(c.imagePath(0), dir.filePath(QStringLiteral("data/IMG_1.jpg")));
    // The camera without a photograph stays in the project as well.
    QCOMPARE(c.shotCount(), 2);
    for (int i = 0; i < 2; ++i) {
        const korm::Shotd &want = expected[0].shots[std::size_t(i)];
        const korm::Shotf &got = c.shot(i);
        // The viewer keeps its shots in float and the reference is in double, and the values have
        // also passed through text, so the 16 matrix entries are compared with a tolerance.
        for (int k = 0; k < 16; ++k)
            QVERIFY2(std::abs(got.rotation[k] - want.rotation[k]) < 1e-5, qPrintable(QString::number(k)));
        for (int k = 0; k < 3; ++k)
            QVERIFY(near(got.viewpoint[k], want.viewpoint[k], 1e-5));
        QVERIFY(near(got.FocalMm, want.FocalMm, 1e-6));
        QCOMPARE(got.ViewportPx, want.ViewportPx);
        // Compared without a tolerance, which works only while the centre is a number that float
        // can hold exactly.
        QCOMPARE(double(got.CenterPx.x), want.CenterPx.x);
        QCOMPARE(double(got.PixelSizeMm.y), 1.0);
    }
}

void tst_brindle::photoLayouts_data()
{
    // Paths are under one root; the NVM file names one photograph.
    QTest::addColumn<QString>("name"); // as written in the NVM file
    QTest::addColumn<QString>("nvm");
    QTest::addColumn<QString>("workingFolder");
    QTest::addColumn<QStringList>("arguments"); // after the mode
    QTest::addColumn<QString>("photo"); // where the picture is; empty: nowhere
    QTest::addColumn<QString>("decoy"); // a picture of another size, later in the search
    QTest::addColumn<QString>("fileName"); // the project's raster file name

    const QString img = QStringLiteral("IMG_1.jpg");
    // The decoy sits one place later in the search order than the photograph. If the order
    // changed, the smaller picture would be taken and its size would give it away.
    QTest::newRow("beside the NVM") << img << "p/scene.nvm" << "p" << QStringList{"scene.nvm"} << "p/IMG_1.jpg"
                                    << "p/images/IMG_1.jpg" << img;
    QTest::newRow("NVM named from above") << img << "p/scene.nvm" << "." << QStringList{"p/scene.nvm"} << "p/IMG_1.jpg"
                                          << "p/images/IMG_1.jpg" << img;
    QTest::newRow("images beside the NVM") << img << "p/scene.nvm" << "p" << QStringList{"scene.nvm"}
                                           << "p/images/IMG_1.jpg" << "images/IMG_1.jpg" << "images/IMG_1.jpg";
    // The photograph is in ../images as seen from p/sparse, the decoy in ../../images, so the
    // nearer folder has to win.
    QTest::newRow("../images") << img << "p/sparse/model.nvm" << "p" << QStringList{"sparse/model.nvm"}
                               << "p/images/IMG_1.jpg" << "images/IMG_1.jpg" << "../images/IMG_1.jpg";
    QTest::newRow("sparse/0 with ../../images") << img << "p/sparse/0/model.nvm" << "p/sparse/0" << QStringList{"model.nvm"}
                                                << "p/images/IMG_1.jpg" << "" << "../../images/IMG_1.jpg";
    // The current directory is searched before the NVM file's own folder, where the decoy lies.
    // From p/sparse/0 three steps up reach the root, hence ../../../shots.
    QTest::newRow("current directory") << img << "p/sparse/0/model.nvm" << "shots"
                                       << QStringList{"../p/sparse/0/model.nvm"} << "shots/IMG_1.jpg"
                                       << "p/sparse/0/IMG_1.jpg" << "../../../shots/IMG_1.jpg";
    // The folder after --images is relative to the current directory p, so ../pictures is beside
    // p. It goes before every other place, even a picture lying next to the NVM file.
    QTest::newRow("--images first") << img << "p/model.nvm" << "p" << QStringList{"model.nvm", "--images", "../pictures"}
                                    << "pictures/IMG_1.jpg" << "p/IMG_1.jpg" << "../pictures/IMG_1.jpg";
    // The sub-folder in the name is looked for below each searched folder and kept in the
    // project's path.
    QTest::newRow("name with a sub-folder") << "cam1/IMG_1.jpg" << "p/sparse/0/model.nvm" << "p/sparse/0"
                                            << QStringList{"model.nvm"} << "p/images/cam1/IMG_1.jpg" << ""
                                            << "../../images/cam1/IMG_1.jpg";
    QTest::newRow("missing") << img << "p/sparse/0/model.nvm" << "p/sparse/0" << QStringList{"model.nvm"} << ""
                             << "" << img;
}

void tst_brindle::photoLayouts()
{
    QFETCH(QString, name);
    QFETCH(QString, nvm);
    QFETCH(QString, workingFolder);
    QFETCH(QStringList, arguments);
    QFETCH(QString, photo);
    QFETCH(QString, decoy);
    QFETCH(QString, fileName);

    // Deep enough that ../../images from any NVM file stays inside the temporary folder.
    QTemporaryDir dir;
    // For p/scene.nvm, ../../images is r/images, still below the temporary folder. Without the two
    // extra levels a stray images folder outside could be searched.
    const QDir root(dir.filePath(QStringLiteral("r/s")));
    QVERIFY(root.mkpath(QFileInfo(nvm).path()) && root.mkpath(workingFolder));
    QVERIFY(writeFile(root.filePath(nvm), oneCamera(name)));
    if (!photo.isEmpty())
        QVERIFY(makePictureWithFolders(root.filePath(photo), 64, 48));
    // The decoy measures 32 by 24 and the real picture 64 by 48, so the viewport read back further
    // down shows which of them was used.
    if (!decoy.isEmpty())
        QVERIFY(makePictureWithFolders(root.filePath(decoy), 32, 24));

    const QDir working(root.filePath(workingFolder));
    const Run run = brindle(QStringList{QStringLiteral("a")} + arguments, working.path());
    // Only the "missing" row gets here, and the folder list below fits its layout. Another row
    // without a photograph, run from elsewhere, would need a list of its own.
    if (photo.isEmpty()) {
        QCOMPARE(run.err, QByteArray("brindle: photograph \"IMG_1.jpg\" not found; folders tried: \".\", \"images\", "
                                     "\"../images\", \"../../images\"\n"));
        QCOMPARE(run.status, 2);
    } else {
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
    }

    // The project is named after the NVM file with the model's number, here 0, and ".plexa"
    // appended.
    const QString projectPath = root.filePath(nvm + QStringLiteral("0.plexa"));
    const QByteArray bytes = fileBytes(projectPath);
    QVERIFY2(bytes.contains("<Plane semantic=\"\" fileName=\"" + fileName.toUtf8() + "\"/>"), bytes);
    lumifoldIndexRead index;
    QVERIFY(index.readIndex(TestFiles::ownedCopy(bytes), int(bytes.size()), projectPath));
    const ImageCollection &c = index.collection(0);
    QCOMPARE(c.shotCount(), 1);
    // The camera file belongs beside the photograph if one was found, otherwise under the current
    // directory. The replacement covers the whole path, so no folder in it may contain ".jpg".
    const QString cameraFile = QString(photo.isEmpty() ? working.filePath(name) : root.filePath(photo))
                                   .replace(QStringLiteral(".jpg"), QStringLiteral(".xml"));
    QVERIFY2(QFileInfo(cameraFile).isFile(), qPrintable(cameraFile));
    if (photo.isEmpty()) {
        // Without a picture there is no size to read, so the viewport is 0 by 0.
        QCOMPARE(c.shot(0).ViewportPx, korm::Point2i(0, 0));
        QVERIFY(!QFileInfo::exists(c.imagePath(0)));
    } else {
        QCOMPARE(c.shot(0).ViewportPx, korm::Point2i(64, 48));
        // The path built from the project may still contain "..", so both sides are resolved
        // before they are compared.
        QCOMPARE(canonical(c.imagePath(0)), canonical(root.filePath(photo)));
    }
}

void tst_brindle::unreadablePhotograph()
{
    // Found but no picture: reported, and its camera still refers to where it is.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("p/images")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p/scene.nvm")), oneCamera(QStringLiteral("IMG_1.jpg"))));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("p/images/IMG_1.jpg")), "not a picture"));
    const Run run = brindle({QStringLiteral("m"), QStringLiteral("scene.nvm")}, dir.filePath(QStringLiteral("p")));
    // The search ends at the first file of that name, readable or not: the list stops at "images"
    // and the folders after it are not tried.
    QCOMPARE(run.err, QByteArray("brindle: photograph \"images/IMG_1.jpg\" cannot be read as a picture; folders tried: "
                                 "\".\", \"images\"\n"));
    QCOMPARE(run.status, 2);
    const QByteArray project = fileBytes(dir.filePath(QStringLiteral("p/scene.nvm0.plexa")));
    // The size stays 0 by 0 as for a missing photograph, but the file name points to where the
    // file was found.
    QVERIFY(project.contains("ViewportPx=\"0 0\""));
    QVERIFY(project.contains("fileName=\"images/IMG_1.jpg\""));
}

void tst_brindle::badImagesFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("missing") << "nowhere" << QByteArray("brindle: the images folder \"nowhere\" does not exist\n");
    QTest::newRow("a file") << "scene.nvm" << QByteArray("brindle: the images folder \"scene.nvm\" is not a folder\n");
    // The empty string is still passed as a fourth argument, so this is a bad folder and not a
    // call for the usage text.
    QTest::newRow("empty") << "" << QByteArray("brindle: the images folder \"\" does not exist\n");
}

void tst_brindle::badImagesFolder()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("scene.nvm")), twoCameras));
    const Run run = brindle({QStringLiteral("a"), QStringLiteral("scene.nvm"), QStringLiteral("--images"), folder},
                            dir.path());
    // Both photographs are missing here too, yet the folder message is the only one: the run ends
    // before it reports any photograph.
    QCOMPARE(run.err, err);
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    // A bad folder stops the run before any output, so not even the cloud is there.
    QCOMPARE(filesIn(dir.path()), QStringList{"scene.nvm"});
}

TORVEX_REGISTER_TEST(tst_brindle);

#include "tst_brindle.moc"
