// The work on one photograph: a hard link and a thumbnail from a scaled
// decode when it is used as it is, an undistorted copy that replaces an
// earlier link without writing through it, and the reasons for skipping.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <PhotoJob.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Two paths with the same inode on one file system are one file, which is how the test tells a
// hard link from a copy. 0 means that the path could not be examined.
ino_t inode(const QString &path)
{
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_ino : 0;
}

}

class TestPhotoJob : public QObject {
    Q_OBJECT

private slots:
    void linksAndReplacesWithoutTouchingTheSource()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("photo.jpg"));
        QImage picture(1200, 900, QImage::Format_RGB32);
        picture.fill(qRgb(200, 40, 90));
        QVERIFY(picture.save(source, "JPEG", 95));
        // Kept to prove later that the second task did not change the source.
        const QByteArray original = TestFiles::fileBytes(source);

        PhotoTask task;
        task.source = source;
        task.cameraWidth = 1200;
        task.cameraHeight = 900;
        task.photoPath = dir.filePath(QStringLiteral("out/photos/photo.jpg"));
        task.thumbnailPath = dir.filePath(QStringLiteral("out/thumbs/photo.jpg"));
        // Without a lens the photograph needs no correction, so the task links it instead of
        // encoding it again.
        PhotoResult result = runPhotoTask(task);
        QVERIFY2(result.ok, qPrintable(result.problem));
        QVERIFY(!result.undistorted);
        QCOMPARE(inode(task.photoPath), inode(source));
        const QImage thumbnail(task.thumbnailPath);
        // The longer side becomes 256 and the other follows: 900 * 256 / 1200 = 192.
        QCOMPARE(thumbnail.size(), QSize(256, 192));
        // JPEG is lossy, so the red value of 200 may be off by a few steps.
        QVERIFY(qAbs(qRed(thumbnail.pixel(100, 100)) - 200) < 6);

        // The camera turns out distorted: the copy replaces the link, the source stays as it was.
        task.lens = Lens(int(LensModel::SimpleRadial), {1000, 600, 450, -0.05});
        // The output size depends on the lens and the camera's size, so it is worked out anew
        // after the lens is set.
        task.picture = undistortedPicture(*task.lens, 1200, 900);
        result = runPhotoTask(task);
        QVERIFY2(result.ok && result.undistorted, qPrintable(result.problem));
        // The path still held a link to the source. Opening it for writing would have overwritten
        // the source as well, so a new file has to take its place.
        QVERIFY(inode(task.photoPath) != inode(source));
        QCOMPARE(TestFiles::fileBytes(source), original);
        QCOMPARE(QImage(task.photoPath).size(), QSize(task.picture.width, task.picture.height));
    }

    void skipsWithAReason_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("camera");
        QTest::addColumn<QString>("reason");
        // The file is named photo.jpg but holds PNG data, so the check must look at the content
        // and not at the extension.
        QTest::newRow("not a JPEG") << "PNG" << QSize(40, 30) << "is not a JPEG picture";
        QTest::newRow("another size") << "JPEG" << QSize(80, 60) << "is 40 x 30 pixels, its camera 80 x 60";
    }

    void skipsWithAReason()
    {
        QFETCH(QString, format);
        QFETCH(QSize, camera);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        PhotoTask task;
        task.source = dir.filePath(QStringLiteral("photo.jpg"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        QVERIFY(picture.save(task.source, qPrintable(format)));
        task.cameraWidth = camera.width();
        task.cameraHeight = camera.height();
        task.photoPath = dir.filePath(QStringLiteral("out/photo.jpg"));
        task.thumbnailPath = dir.filePath(QStringLiteral("out/thumb.jpg"));
        const PhotoResult result = runPhotoTask(task);
        QVERIFY(!result.ok);
        QVERIFY2(result.problem.contains(reason), qPrintable(result.problem));
        // A skipped photograph leaves neither output behind, not even one of the two.
        QVERIFY(!QFile::exists(task.photoPath) && !QFile::exists(task.thumbnailPath));
    }
};

TORVEX_REGISTER_TEST(TestPhotoJob);
#include "tst_PhotoJob.moc"
