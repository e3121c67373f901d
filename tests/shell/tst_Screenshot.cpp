// The view's frame as a PNG file: which names are refused, what is written,
// and the names F12 makes.
#include "TestFiles.h"
#include "TestRegistry.h"

#include <shell/Screenshot.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Red grows with x (0 to 180) and green with y (0 to 160), so no two pixels are alike and a
// flipped or shifted picture cannot compare equal.
QImage testFrame()
{
    QImage frame(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb(60 * x, 80 * y, 200));
    return frame;
}

}

// The tests share one temporary folder, prepared in initTestCase and removed with its contents
// when the test object ends. Files stay between tests, so the names have to be chosen with the
// other tests in mind.
class tst_Screenshot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // A folder with a picture's suffix, to show that the suffix alone does not make a name
        // acceptable.
        QVERIFY(QDir(folder.path()).mkdir("shots.png"));
        QVERIFY(TestFiles::writeFile(folder.filePath("old.png"), "not a picture"));
    }

    // Refused before anything is written; an empty reason means the name is taken.
    void refusal_data()
    {
        // %1 in a reason stands for the full path, which is known only once the temporary folder
        // exists.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("new file") << "new.png" << "";
        QTest::newRow("upper-case suffix") << "NEW.PNG" << "";
        QTest::newRow("existing file") << "old.png" << "";
        QTest::newRow("no name") << QString() << "no file is named";
        QTest::newRow("other suffix") << "new.jpg" << "%1 is not a .png file";
        QTest::newRow("no suffix") << "png" << "%1 is not a .png file";
        // This name lacks the suffix too, so the row fixes the order of the checks: folder first,
        // then suffix.
        QTest::newRow("folder") << "." << "%1 is a folder";
        QTest::newRow("folder named like a picture") << "shots.png" << "%1 is a folder";
        QTest::newRow("missing folder") << "missing/new.png" << "the folder of %1 does not exist";
    }
    void refusal()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        // An empty name is passed on as it is; joined to the folder it would no longer be empty.
        const QString path = name.isEmpty() ? name : folder.filePath(name);
        QCOMPARE(Screenshot::refusal(path), reason.contains("%1") ? reason.arg(path) : reason);
        QString error;
        if (!reason.isEmpty()) {
            // save must refuse for the same reason and in the same words as refusal.
            QVERIFY(!Screenshot::save(testFrame(), path, error));
            QCOMPARE(error, Screenshot::refusal(path));
        }
    }

    // The frame as it was, opaque; an existing file is replaced whole.
    void writesThePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("new file") << "frame.png";
        QTest::newRow("replacing a file") << "old.png";
    }
    void writesThePicture()
    {
        QFETCH(QString, name);
        const QString path = folder.filePath(name);
        QString error;
        QVERIFY2(Screenshot::save(testFrame(), path, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        // The format is named, so the file must really hold PNG data and not just carry the
        // suffix.
        const QImage written(path, "PNG");
        QCOMPARE(written.convertToFormat(QImage::Format_RGB32), testFrame());
        QVERIFY(!written.hasAlphaChannel());
        // Nothing is left beside it.
        QCOMPARE(QDir(folder.path()).entryList({"*.png*"}, QDir::Files).filter(name).size(), 1);
    }

    void noFrameIsNotWritten()
    {
        const QString path = folder.filePath("empty.png");
        QString error;
        QVERIFY(!Screenshot::save(QImage(), path, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // F12's names: the time, then a number for the second and later in that second.
    void freshNamesNeverClash()
    {
        const QDateTime when(QDate(2025, 6, 2), QTime(10, 15, 0));
        const QString first = Screenshot::freshName(folder.path(), when);
        QCOMPARE(first, folder.filePath("TORVEX-20250602-101500.png"));
        // freshName only proposes a name. The file has to exist before the next call, or the same
        // name would come back.
        QVERIFY(TestFiles::writeFile(first, "taken"));
        const QString second = Screenshot::freshName(folder.path(), when);
        QCOMPARE(second, folder.filePath("TORVEX-20250602-101500-2.png"));
        QVERIFY(TestFiles::writeFile(second, "taken"));
        QCOMPARE(Screenshot::freshName(folder.path(), when), folder.filePath("TORVEX-20250602-101500-3.png"));
    }

private:
    QTemporaryDir folder;
};

TORVEX_REGISTER_TEST(tst_Screenshot);

#include "tst_Screenshot.moc"
